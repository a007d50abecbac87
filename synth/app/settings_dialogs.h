#pragma once
// The settings dialogs as data: each one edits a scratch copy of the settings block through
// radio groups, check boxes and edit fields, and OK copies the scratch block back whole. The
// windows build their controls from these tables; the rules for reading edit fields live here.

#include "synth/player_settings.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace synth::app {

using IntField = std::int32_t PlayerSettings::*;
using TextField = std::string PlayerSettings::*;

struct RadioButton {
    int id;
    std::string_view text;  // UTF-8
    std::int32_t value;
};

struct RadioGroup {
    std::string_view caption;  // the group box text
    IntField field;
    std::vector<RadioButton> buttons;
};

// A check box that sets its field to 1 when checked and 0 when not.
struct CheckBox {
    int id;
    std::string_view text;
    IntField field;
};

// An edit field holding a number in decimal; OK takes a value inside [low, high] and keeps the
// old setting for anything else.
struct NumberEdit {
    int id;
    std::string_view label;
    IntField field;
    std::int32_t low, high;
};

// An edit field holding a folder pattern (file-system text).
struct TextEdit {
    int id;
    TextField field;
};

struct SettingsDialogSpec {
    int command;                 // the main window's command that opens it
    std::string_view resource;   // "tavimdlg", ...: the object name of the dialog
    std::string_view title;
    int widthUnits, heightUnits;  // dialog units
    std::vector<RadioGroup> groups;
    std::vector<CheckBox> checks;
    std::vector<NumberEdit> numbers;
    std::vector<TextEdit> texts;
    std::vector<std::string_view> notes;  // explanatory static texts
};

inline constexpr int kOkId = 1;      // "設定終了"
inline constexpr int kCancelId = 2;  // "キャンセル"

// The five dialogs of the settings menu, in menu order (140, 160, 195, 180, 190).
std::span<const SettingsDialogSpec> settingsDialogs();
// The dialog a command opens; none for 139 (its resource does not exist) and other ids.
const SettingsDialogSpec* settingsDialogFor(int command);

// OK on a number field: the field's first line, read as a decimal integer, when it lies in
// range; none keeps the old value.
std::optional<std::int32_t> parseNumberField(std::string_view text, std::int32_t low, std::int32_t high);

// Why OK refuses a folder field.
enum class FolderRefusal {
    StandInTyped,   // a stand-in of a name that is no text was typed or edited: no folder is known
    KeptBytePairs,  // a kept lone first byte would pair with the character now right after it
    NoCp932Form,    // typed beside kept stand-ins, a character CP932 cannot hold as it reads
    TooLong,        // the folder's bytes pass its 255-byte field
};
// OK on a folder field filled from the path `loaded` (bytes on disk) and now holding `text`: the
// bytes its first line names (platform::text::editedPath), or why they cannot be stored. The
// limit counts the stored bytes, not the text, where a stand-in shows one byte as three.
std::expected<std::string, FolderRefusal> folderFieldBytes(std::string_view loaded, std::string_view text);
// What OK says of a refused field (UTF-8), below the lines that name the field and show its text.
std::string_view folderRefusalText(FolderRefusal why);

}  // namespace synth::app
