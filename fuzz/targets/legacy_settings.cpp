// The lyric player's first start beside an older version's settings file "ZELCD.INI": the file
// is found and read, and its values are copied into a new settings store, which the next start
// must read back whole. The first input byte is the volume device's abilities.
#include "fuzz/fuzz_input.h"
#include "lyriccd/settings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelcdn;
    fuzz::InputFront front(data, size);
    const std::uint8_t device = front.take();
    const VolumeCaps caps{(device & 1) != 0, (device & 2) != 0, (device & 4) != 0 ? 0 : -1};
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeScratchFile(kMarkerFile, front.rest());
    const auto store = folder / "registry";
    std::filesystem::remove(store);

    const auto legacy = legacySettings(folder);
    if (!legacy || !legacy->value(kLegacySection, "init")) return 0;
    // The work directory as the dialog takes it once it checked it.
    std::string workdir = legacy->getString(kLegacySection, "workdir", "");
    if (workdir.size() > 260) workdir.resize(260);
    Settings settings(store);
    if (!settings.migrate(*legacy, workdir, caps)) return 0;

    Settings next(store);
    if (next.unreadable()) std::abort();  // what was written must read back
    // A stored text ends at its first NUL, as in the registry.
    const std::string stored = workdir.substr(0, workdir.find('\0'));
    if (!stored.empty() && next.workdir() != stored) std::abort();
    (void)next.loadOptions(true, caps);
    (void)next.readInt("left");
    (void)next.readInt("songtop");
    return 0;
}
