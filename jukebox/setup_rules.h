#pragma once
// The settings dialog's rules that need no window: the captions of the time-band keys, the
// play-list check, and the folder chooser's answer.

#include "platform/text/cp932_paths.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Message texts (UTF-8).
inline constexpr std::string_view kChooseListMessage = "List0 または List1 を指定してください";
inline constexpr std::string_view kNoListDataMessage = "このリストには登録データがありません";
inline constexpr std::string_view kPathsGoodMessage = "ＭＩＤＩファイルの存在チェックは良好です";
inline constexpr std::string_view kCannotCheckMessage = "指定リストはパスチェックできません";
inline constexpr std::string_view kBadDataCaption = "ＭＩＤＩファイルが存在しないデータ";

// The save key's refusal while a path field holds an edit it cannot store, and why; `field` is
// the field's caption.
std::string unsavablePathMessage(std::string_view field, platform::text::PathRefusal why);
// The save key's refusal of a path longer than the settings file keeps.
std::string pathTooLongForFileMessage(std::string_view field);

// ShowBandCaptions: band n's keys read g(n) + ".." + g(n+1), band 5's g5 + ".." + g0, where
// g0..g5 are the two-character groups of a 12-character TIMBAND, else "??".
std::array<std::string, 6> ShowBandCaptions(std::string_view timband);

// The play-list check of one list file.
struct PathCheck {
    enum class Result { AllPresent, Missing, NoData, Unreadable };
    Result result = Result::Unreadable;
    std::vector<std::string> missing;  // name + " → " + path (UTF-8), in file order
};
PathCheck checkListPaths(const std::filesystem::path& listFile);

// The folder chooser's answer for the folder it stands at (an absolute path): "/" for the
// root, any other folder without its final '/'.
std::string chooserAnswer(std::string_view folder);

}  // namespace jukebox
