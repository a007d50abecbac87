#pragma once
// The rules of the Options dialog without its widgets: the colour presets and roles, the style
// list, the programme editors' list rules, and what OK and "現在の状態を保存" take from the
// dialog (OptionsChoices; the Deck applies and stores them).

#include "lcdcd/cd_player_state.h"

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qxcd {

// Colour roles: 0 lit segments (SEGON), 1 lamp lit (INDON), 2 lamp unlit (INDOFF), 3 direct
// button lit (DBON), 4 direct button unlit text (DBOFF), 5 title text (TITON), 6 panel (PANEL).
inline constexpr int kColourRoles = 7;
using RoleColours = std::array<Colour, kColourRoles>;
RoleColours roleColours(const Settings& s);
void setRoleColours(Settings& s, const RoleColours& c);

// The presets "Default", "モノトーン", "水色", "青色".
inline constexpr int kColourPresets = 4;
const std::array<RoleColours, kColourPresets>& colourPresets();

// Color_to_RGB: a colour's red, green and blue components.
struct Components {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Components&, const Components&) = default;
};
Components colorToRgb(Colour c);

// C_Style: "入替前のｽﾀｲﾙ" (255) and the 16 arrangements; the entry of a PSTYLE32 value, the
// first entry for a value not in the list.
inline constexpr int kStyleChoices = 17;
int styleChoiceValue(int index);
const char* styleChoiceCaption(int index);  // UTF-8
int styleChoiceIndex(int pstyle);

// A programme being edited: track numbers in order, at most 99.
inline constexpr int kMaxEntries = 99;
// "追加": inserted before line `selected` (0-based), appended when none is selected; false
// when the programme is full.
bool addEntry(std::vector<int>& programme, int track, std::optional<int> selected);
// "全追加": tracks 1..`tracks` in order while there is room, inserted from line `selected` on
// or appended.
void addAllEntries(std::vector<int>& programme, int tracks, std::optional<int> selected);

// A value outside its option group shows and becomes 0.
inline int inRange(int v, int last) { return v >= 0 && v <= last ? v : 0; }

// What the dialog's controls say when OK or the save button is pressed.
struct OptionsChoices {
    std::string discTitle;                 // CP932
    std::vector<std::string> trackTitles;  // CP932, track 1 first
    FontPair fonts;
    // The device id kept with the selected line of the volume list; none selected: nullopt.
    std::optional<std::int32_t> volumeDevice;
    std::string volumeName;
    std::array<std::vector<int>, 2> programmes;
    RoleColours colours{};
    bool endSave = true, indicator = false, qbPrint = false, segOffPr = false, autoPlay = false;
    int playMode = 0, progMode = 0, loadPos = 0;
    int pstyle = 255;
};

// The dialog's choices as the settings in memory show them (the titles and programmes from the
// player state, no volume line selected).
OptionsChoices currentChoices(const CdPlayerState& st, const Settings& s);

// The disc title and the track titles (track 1 first), in CP932.
struct Titles {
    std::string disc;
    std::vector<std::string> tracks;
    friend bool operator==(const Titles&, const Titles&) = default;
};
// A title OK cannot store: which one (0 the disc title, n track n), and why.
struct UnstorableTitle {
    enum class Why {
        NoCp932Form,  // CP932 cannot hold a character typed
        TooLong,      // longer than a read gives back (kMaxValueBytes)
    };
    int title = 0;
    Why why = Why::NoCp932Form;
    friend bool operator==(const UnstorableTitle&, const UnstorableTitle&) = default;
};
// What the title boxes store: `discUtf8` and `trackUtf8` as the boxes read, `loaded` as they were
// filled. A title left as loaded keeps its bytes (one that is no CP932 text shows with stand-ins
// that would not convert back). Else the first title that cannot be stored to read back whole.
std::expected<Titles, UnstorableTitle> storedTitles(const Titles& loaded, const std::string& discUtf8,
                                                    const std::vector<std::string>& trackUtf8);
// What OK says of that title (UTF-8), naming its box.
std::string unstorableTitleMessage(int title, UnstorableTitle::Why why = UnstorableTitle::Why::NoCp932Form);

}  // namespace qxcd
