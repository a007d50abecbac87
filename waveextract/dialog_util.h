#pragma once
// The common dialog routines' plain parts: the dialogs' option flags, the choice of the filter
// that fits a file name, and the folder the save dialog remembers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace waveextract::DialogUtil {

// Flags of the Windows common dialogs, as the program sets them.
inline constexpr std::uint32_t kOpenFlags = 7172;       // file and path must exist, read-only box hidden
inline constexpr std::uint32_t kSaveFlags = 41990;      // overwrite prompt, read-only box hidden
inline constexpr std::uint32_t kColorFlags = 1;         // start with the given colour
inline constexpr std::uint32_t kFontFlags = 65793;      // screen fonts, effects, font must exist
inline constexpr std::uint32_t kPrintFlags = 1048588;   // print-to-file box hidden, no pages, no selection

// The FilterIndex (1-based; 0 also means the first pair) of the pair of `filter`
// ("description|pattern|...") whose pattern fits the extension of `fileName`; failing that the
// "All(*.*)" pair, a "*.*|*.*" pair, then the first "*.*". Letter case does not count.
// nullopt, leaving the index as it was, when a text is empty, the name has no '.', or nothing fits.
std::optional<int> FilterIndexFor(std::string_view fileName, std::string_view filter);

// The folder the save dialog opens in: the folder of the name the dialog last held.
class SaveFolder {
public:
    const std::string& folder() const { return folder_; }
    // After every save dialog, chosen or cancelled (native paths).
    void remember(std::string_view fileName);

private:
    std::string folder_;
};

}  // namespace waveextract::DialogUtil
