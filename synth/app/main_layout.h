#pragma once
// The main window's fixed child controls and the two caption sets (album list, file list).
// Places are client pixels of the 600 x 400 scrollable content.

#include <span>
#include <string>
#include <string_view>

namespace synth::app {

enum class ListMode { Albums = 0, Files = 1 };

enum class ControlKind { Label, PathField, List, DefaultButton, Button, TitleLabel };

struct Rect {
    int x, y, width, height;
};

struct MainControl {
    int id;              // control id; labels have their own ids (below) for the windows' object names
    ControlKind kind;
    Rect place;
    std::string_view albumCaption;  // UTF-8
    std::string_view fileCaption;
};

// Ids the window gives its labels (they have none of their own).
inline constexpr int kHeadingLabelId = -1;   // "アルバム" / "演奏ファイル"
inline constexpr int kListLabelId = -2;      // "アルバムリスト" / "ファイルリスト[...]"
inline constexpr int kTitleLabelId = -3;     // title of the selected file

// Control and command ids of the main window.
namespace cmd {
inline constexpr int kPlay = 1;
inline constexpr int kList = 101;
inline constexpr int kPathField = 102;
inline constexpr int kDocument = 103;
inline constexpr int kKeyboard = 104;
inline constexpr int kDelete = 105;
inline constexpr int kOpen = 106;
inline constexpr int kAdd = 107;
inline constexpr int kPlayAlias = 108;
inline constexpr int kRenameOrClear = 109;
inline constexpr int kStop = 110;
inline constexpr int kMmlToFm = 120;
inline constexpr int kMidToFm = 121;
inline constexpr int kFmToWav = 122;
inline constexpr int kRcpToMid = 123;
inline constexpr int kRcpToFm = 124;
inline constexpr int kOption0 = 139;
inline constexpr int kPlaySettings = 140;
inline constexpr int kPcmDirs = 160;
inline constexpr int kMidSettings = 180;
inline constexpr int kWavSettings = 190;
inline constexpr int kModuleMaker = 195;
inline constexpr int kHelp = 300;
inline constexpr int kMmlHelp = 301;
inline constexpr int kAbout = 350;
inline constexpr int kExit = 400;
inline constexpr int kBackOrNews = 601;
}  // namespace cmd

// False for a command whose work is not built yet: its menu item and button are greyed. Some
// buttons do other work in the two list modes, so the answer depends on `mode`.
bool commandBuilt(int id, ListMode mode);

std::span<const MainControl> mainControls();
const MainControl* mainControl(int id);

// The caption a control shows in a list mode. The list label names the album in the file list
// ("ファイルリスト[" + album name + "]"); the path field, the list and the title label have no
// fixed caption (empty).
std::string mainCaption(const MainControl& control, ListMode mode, std::string_view albumName);

inline constexpr int kContentWidth = 600;   // pixels
inline constexpr int kContentHeight = 400;  // 25 lines of 16 pixels

}  // namespace synth::app
