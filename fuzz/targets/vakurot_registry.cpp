// The wave extractor's registry.txt as the program reads it at start (options, recent files,
// window rectangle, toolbar layout) and writes it at the end. What comes back stays within its
// bounds; a file that reads is saved and reads back as written; one that does not is left
// exactly as it was.
#include "fuzz/fuzz_input.h"
#include "platform/registry/registry.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/file_recent.h"
#include "waveextract/form_placement.h"
#include "waveextract/settings_store.h"
#include "waveextract/toolbar_layout.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool within(const waveextract::CFileRecent& list) {
    return list.Count() >= 0 && list.Count() <= list.max() && list.max() <= waveextract::CFileRecent::kHighestIndex &&
           static_cast<int>(list.menuTexts().size()) == list.Count() + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract;
    const auto file = fuzz::writeScratchFile("registry.txt", fuzz::bytesOf(data, size));
    const bool readable = platform::registry::Registry::load(file).has_value();

    SettingsStore store(file);
    const OptionValues options = LoadOptions(store, "/cwd");
    if (options.dispmode < 0 || options.dispmode > 3 || options.dir.empty()) std::abort();
    CFileRecent recent(store);
    recent.setForm("frmmain", {});
    recent.ReadRecent();
    if (!within(recent)) std::abort();
    using namespace CommonUtil;
    constexpr int kScreenWidth = 15360, kScreenHeight = 11520;
    const FormRect rect = RestoreWindowRect(store.GetSetting("rect", "frmmain"), {120, 240, 4800, 3600}, 2, kScreenWidth,
                                            kScreenHeight);
    const std::vector<std::string> known{"new", "open", "save", "play"};
    const auto toolbar = ParseToolbarLayout(store.GetSetting("toolbar", "frmmain"), known);

    // The end of a run: everything written back.
    recent.Add("/fuzz/new.wav");
    const std::string rectText = *SaveWindowRect(rect, WindowState::Normal);
    bool saved = SaveOptions(store, options);
    saved = recent.SaveRecent() && saved;
    saved = store.SaveSetting("rect", "frmmain", rectText) && saved;
    if (toolbar) saved = store.SaveSetting("toolbar", "frmmain", ToolbarLayoutText(*toolbar)) && saved;
    if (!readable) {
        if (saved || fileBytes(file) != fuzz::textOf(data, size)) std::abort();
        return 0;
    }
    if (!saved) std::abort();

    SettingsStore again(file);
    // The start folder is kept as a recent file is: one with a CP932 form leading back to it
    // comes back as the same path.
    OptionValues rereadOptions = LoadOptions(again, "/cwd");
    if (platform::text::cp932PathOf(options.dir) && rereadOptions.dir != options.dir) std::abort();
    rereadOptions.dir = options.dir;
    if (rereadOptions != options) std::abort();
    CFileRecent reread(again);
    reread.setForm("frmmain", {});
    reread.ReadRecent();
    if (reread.Count() != recent.Count() || reread.max() != recent.max()) std::abort();
    // A recent file is kept in CP932; one that has a CP932 form leading back to it comes back
    // as the same path.
    for (int i = 0; i <= recent.Count(); ++i)
        if (platform::text::cp932PathOf(recent.Value(i)) && reread.Value(i) != recent.Value(i)) std::abort();
    if (reread.Value(0) != "/fuzz/new.wav") std::abort();
    if (again.GetSetting("rect", "frmmain") != rectText) std::abort();
    if (toolbar && ParseToolbarLayout(again.GetSetting("toolbar", "frmmain"), known) != toolbar) std::abort();
    return 0;
}
