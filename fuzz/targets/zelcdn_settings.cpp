// The lyric player's settings in the registry file: the work folder and the options, fonts and
// colours it reads at start.
#include "fuzz/fuzz_input.h"
#include "lyriccd/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("registry", fuzz::bytesOf(data, size));
    zelcdn::Settings settings(file);
    (void)settings.keyExists();
    const auto workdir = settings.workdir();
    if (workdir) (void)zelcdn::checkWorkdir(*workdir);
    (void)settings.loadOptions(true, {true, true});
    (void)settings.readInt("repeat");
    (void)settings.takeProblem();
    return 0;
}
