#pragma once
// The panels below the toolbar: the display style that orders them, their places and the
// window's height, the 20 direct track buttons with their pages and lighting, the tip over a
// button, and the split of a title into the J and E font sets.

#include "lcdcd/cd_player_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxcd {

// Panel ids.
inline constexpr int kModePanel = 1, kDbPanel = 2, kTitlePanel = 3;
// Sizes in twips.
inline constexpr int kToolbarHeight = 390;
inline constexpr int kPanelWidth = 8055;
inline constexpr int kModePanelHeight = 1155;
inline constexpr int kModePanelCut = 870;  // top of the lamp row
inline constexpr int kDbPanelHeight = 315;
inline constexpr int kTitlePanelHeight = 1425;

// Style_to_Layout: the panel ids from the top, 0 for none.
std::array<int, 3> styleToLayout(int style);
// Apply_Style: the style after toggling `panel`.
int applyStyle(int style, int panel);
// Whether the style shows the panel (rank above 0).
bool styleShows(int style, int panel);

// Set_ModePanel_Height: the mode panel's height for INDICATOR.
int modePanelHeight(int indicator, int current);

// Place_Panels: each panel's top (nullopt: hidden) and the height of the window's inside.
struct PanelPlaces {
    std::array<std::optional<int>, 4> top{};  // by panel id 1..3
    int modeHeight = kModePanelHeight;
    int insideHeight = kToolbarHeight;
};
PanelPlaces placePanels(const std::array<int, 3>& order, int indicator, int modeHeightNow);

// The 16 captions of the Options dialog's style list and their values.
struct StyleCaption {
    const char* caption;  // UTF-8
    int value;
};
inline constexpr std::array<StyleCaption, 16> kStyleCaptions{{
    {"無し", 0},         {"Ｍ", 48},          {"Ｍ－Ｄ", 56},      {"Ｍ－Ｔ", 50},
    {"Ｍ－Ｄ－Ｔ", 57},  {"Ｍ－Ｔ－Ｄ", 54},  {"Ｄ", 12},          {"Ｄ－Ｍ", 44},
    {"Ｄ－Ｔ", 14},      {"Ｄ－Ｍ－Ｔ", 45},  {"Ｄ－Ｔ－Ｍ", 30},  {"Ｔ", 3},
    {"Ｔ－Ｍ", 35},      {"Ｔ－Ｄ", 11},      {"Ｔ－Ｍ－Ｄ", 39},  {"Ｔ－Ｄ－Ｍ", 27},
}};

// The direct buttons: 20 slots showing one page of a list.
inline constexpr int kDirectButtons = 20;
struct DirectButton {
    std::string caption;  // the track as two digits
    bool visible = false;
    bool lit = false;
    friend bool operator==(const DirectButton&, const DirectButton&) = default;
};

class DirectButtons {
public:
    // Hidden and captioned "01" .. "20" (start, eject, removal).
    void reset();
    // DB_Captions: page 0 of `list` after a disc load, entry 1 lit.
    void captions(const CdPlayerState& st, int list);
    // DB_Page: the buttons show page `page` of `list`; the current entry's slot lit there.
    void showPage(const CdPlayerState& st, int list, int page);
    // DB_On / DB_Off of a list position, when it is on the page shown.
    void on(const CdPlayerState& st, int pos) { light(st, pos, true); }
    void off(const CdPlayerState& st, int pos) { light(st, pos, false); }
    // The list position of slot k on the page shown.
    int positionOf(const CdPlayerState& st, int slot) const;

    const DirectButton& operator[](int k) const { return buttons_[static_cast<std::size_t>(k)]; }
    // The page selector: shown for lists of more than 20 entries, pages 0 .. lastPage.
    bool selectorShown() const { return selectorShown_; }
    int lastPage() const { return lastPage_; }
    int page() const { return page_; }

private:
    void light(const CdPlayerState& st, int pos, bool on);
    int entries(const CdPlayerState& st) const;

    std::array<DirectButton, kDirectButtons> buttons_{};
    int list_ = 0;
    int page_ = 0;
    int lastPage_ = 0;
    bool selectorShown_ = false;
};

// The tip's left edge: moved left to end at the screen's right edge, and never left of 0.
int tipLeft(int left, int tipWidth, int screenWidth);

// One run of a CP932 title in one font set.
struct FontRun {
    bool doubleByteSet = false;  // J: double-byte characters and half-width katakana
    std::string bytes;           // CP932
    friend bool operator==(const FontRun&, const FontRun&) = default;
};
std::vector<FontRun> splitForFonts(std::string_view cp932);

}  // namespace qxcd
