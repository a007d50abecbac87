// The lyric player's settings in the registry file: the work folder and the options, fonts and
// colours it reads at start. The defaults written back at start read back as what was read, and
// so do the options, window place, font and colours the player saves.
#include "fuzz/fuzz_input.h"
#include "lyriccd/settings.h"

#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameOptions(const zelcdn::Options& a, const zelcdn::Options& b) {
    return a.repeat == b.repeat && a.dispsong == b.dispsong && a.save == b.save && a.dispvol == b.dispvol &&
           a.exchange == b.exchange && a.keyboard == b.keyboard;
}

bool same(const zelcdn::LoadedSettings& a, const zelcdn::LoadedSettings& b) {
    return sameOptions(a.options, b.options) && a.captionFont == b.captionFont && a.clrch == b.clrch &&
           a.clrbk == b.clrbk && a.clrcust == b.clrcust;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelcdn;
    const VolumeCaps caps{true, true};
    const auto file = fuzz::writeScratchFile("registry", fuzz::bytesOf(data, size));
    Settings settings(file);
    (void)settings.keyExists();
    const auto workdir = settings.workdir();
    if (workdir) (void)checkWorkdir(*workdir);
    const LoadedSettings loaded = settings.loadOptions(true, caps);
    (void)settings.readInt("repeat");
    (void)settings.takeProblem();
    if (settings.unreadable()) return 0;  // never written: nothing to read back

    Settings next(file);
    require(!next.unreadable() && next.workdir() == workdir);
    require(same(next.loadOptions(true, caps), loaded));
    // What the player saves on exit and from its font and colour dialogs.
    require(next.writeInts({{"repeat", loaded.options.repeat},
                            {"dispsong", loaded.options.dispsong},
                            {"dispvol", loaded.options.dispvol},
                            {"exchange", loaded.options.exchange},
                            {"keyboard", loaded.options.keyboard},
                            {"left", -12},
                            {"top", 34}}));
    require(next.writeBinary("fontNT", {loaded.captionFont.bytes.begin(), loaded.captionFont.bytes.end()}));
    require(next.writeColor("clrch", loaded.clrch) && next.writeColor("clrbk", loaded.clrbk) &&
            next.writeCustomColors(loaded.clrcust));
    Settings last(file);
    require(same(last.loadOptions(true, caps), loaded));
    require(last.readInt("left") == -12 && last.readInt("top") == 34 && last.workdir() == workdir);
    return 0;
}
