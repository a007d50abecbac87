// The wave extractor's stored settings: the section "option", the recent-file list and the
// toolbar layout, read from texts of the settings store. The input is one "section/key=value"
// a line. What comes back stays within its bounds, and what is saved reads back the same.
#include "fuzz/fuzz_input.h"
#include "waveextract/file_recent.h"
#include "waveextract/toolbar_layout.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract;
    const std::string_view text = fuzz::textOf(data, size);
    MemorySettings store;
    // Lines split at '\n'; a last line without one still counts, since `end` then becomes
    // `text.size()` and `start` moves past it, ending the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t slash = line.find('/');
        // '=' is searched for only after the slash, so "a=b/c=d" gives section "a=b", key "c",
        // value "d". A line lacking either mark is skipped.
        const std::size_t equals = line.find('=', slash == std::string_view::npos ? 0 : slash);
        if (slash == std::string_view::npos || equals == std::string_view::npos) continue;
        // For "option/dispmode=2", slash is 6 and equals 15, so the key is 15-6-1 = 8 characters,
        // "dispmode", and the value is "2".
        store.SaveSetting(line.substr(0, slash), line.substr(slash + 1, equals - slash - 1), line.substr(equals + 1));
    }

    const OptionValues options = LoadOptions(store, "/cwd");
    if (options.dispmode < 0 || options.dispmode > 3 || options.dir.empty()) std::abort();

    CFileRecent recent(store);
    recent.setForm("frmmain", {});
    recent.ReadRecent();
    const auto within = [](const CFileRecent& list) {
        // Bounds of any list read: `Count` within 0..`max`, `max` no higher than `kHighestIndex`,
        // and one menu text more than `Count`.
        return list.Count() >= 0 && list.Count() <= list.max() && list.max() <= CFileRecent::kHighestIndex &&
               static_cast<int>(list.menuTexts().size()) == list.Count() + 1;
    };
    if (!within(recent)) std::abort();
    recent.Add("/fuzz/new.wav");
    if (!within(recent) || recent.Value(0) != "/fuzz/new.wav") std::abort();
    // `SaveRecent`'s result goes unchecked; the list read back afresh must still begin with the
    // added path and keep the same `max`.
    recent.SaveRecent();
    CFileRecent again(store);
    again.setForm("frmmain", {});
    again.ReadRecent();
    if (again.Value(0) != "/fuzz/new.wav" || again.max() != recent.max()) std::abort();

    const std::vector<std::string> known{"new", "open", "save", "play"};
    if (const auto slots = ParseToolbarLayout(store.GetSetting("toolbar", "frmmain"), known)) {
        // A layout that parses holds each known key exactly once, and its text parses back to the
        // same slots.
        for (const std::string& key : known)
            if (std::count_if(slots->begin(), slots->end(), [&](const ToolbarSlot& s) { return s.key == key; }) != 1) std::abort();
        if (ParseToolbarLayout(ToolbarLayoutText(*slots), known) != slots) std::abort();
    }
    return 0;
}
