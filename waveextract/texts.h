#pragma once
// The program's names and the texts several windows share.

#include <string>
#include <string_view>

namespace waveextract {

inline constexpr std::string_view kAppKey = "VAKUROT";         // settings key, help and playback file prefix
inline constexpr std::string_view kProgramName = "Vakurot";    // executable, settings folder, data folder
inline constexpr std::string_view kTitle = "Vakuro";
inline constexpr std::string_view kVersionText = "Ver 1.63";
inline constexpr std::string_view kFullTitle = "Vakuro 1.63";  // caption of every box that names none

// The splash and About texts: the title " for Windows95", an empty line and the version.
inline std::string TitleBlockText() {
    return std::string(kTitle) + " for Windows95\n\n" + std::string(kVersionText);
}

}  // namespace waveextract
