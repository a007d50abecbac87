/*
 * Holds the main window's control table and answers lookups on it. mainControls hands out the
 * whole table, mainControl finds one entry by id, and mainCaption picks an entry's caption for a
 * list mode.
 */
#include "synth/app/main_layout.h"

#include <array>

namespace synth::app {
namespace {

// Labels use the negative ids from the header; every other entry uses its command id. The first
// caption is for the album list, the second for the file list.
constexpr std::array<MainControl, 14> kControls = {{
    {kHeadingLabelId, ControlKind::Label, {2, 2, 120, 16}, "アルバム", "演奏ファイル"},
    {kListLabelId, ControlKind::Label, {2, 44, 430, 16}, "アルバムリスト", "ファイルリスト["},
    {cmd::kPathField, ControlKind::PathField, {20, 20, 430, 22}, "", ""},
    {cmd::kList, ControlKind::List, {20, 62, 430, 322}, "", ""},
    {cmd::kPlay, ControlKind::DefaultButton, {470, 10, 110, 28}, "選択", "演奏"},
    {cmd::kStop, ControlKind::Button, {470, 50, 110, 28}, "演奏中止", "演奏中止"},
    {cmd::kDocument, ControlKind::Button, {470, 100, 110, 28}, "ドキュメント", "ドキュメント"},
    {cmd::kKeyboard, ControlKind::Button, {470, 140, 110, 28}, "鍵盤(ﾃｽﾄ中)", "鍵盤(ﾃｽﾄ中)"},
    {cmd::kAdd, ControlKind::Button, {470, 190, 110, 28}, "ｱﾙﾊﾞﾑ作成", "追加"},
    {cmd::kDelete, ControlKind::Button, {470, 230, 110, 28}, "ｱﾙﾊﾞﾑ削除", "削除"},
    {cmd::kRenameOrClear, ControlKind::Button, {470, 270, 110, 28}, "ｱﾙﾊﾞﾑ名変更", "全削除"},
    {cmd::kHelp, ControlKind::Button, {470, 320, 110, 28}, "ヘルプ", "ヘルプ"},
    {cmd::kBackOrNews, ControlKind::Button, {470, 360, 110, 28}, "最新情報", "ｱﾙﾊﾞﾑに戻る"},
    {kTitleLabelId, ControlKind::TitleLabel, {2, 384, 430, 16}, "", ""},
}};

}  // namespace

// Returns true for every id and mode, so greyCommandsNotBuilt leaves every menu item and button
// enabled.
bool commandBuilt(int /*id*/, ListMode /*mode*/) { return true; }

std::span<const MainControl> mainControls() { return kControls; }

// Linear search; an id not in the table, such as the menu-only cmd::kOpen, gives nullptr.
const MainControl* mainControl(int id) {
    for (const MainControl& c : kControls)
        if (c.id == id) return &c;
    return nullptr;
}

// In the file list only the list label is extended: with album "Jazz" it reads the file caption
// followed by "Jazz]".
std::string mainCaption(const MainControl& control, ListMode mode, std::string_view albumName) {
    if (mode == ListMode::Albums) return std::string(control.albumCaption);
    std::string text(control.fileCaption);
    if (control.id == kListLabelId) {
        text += albumName;
        text += "]";
    }
    return text;
}

}  // namespace synth::app
