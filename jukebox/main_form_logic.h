#pragma once
// The main window's rules that need no window: the display line's text, the body's size in each
// design, where the main window and the volume window go on the screen, auto start, the play
// mode and order keys, and the play-list window's captions. Pixels throughout.

#include "jukebox/positions.h"
#include "jukebox/settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

// ShowStatus kinds: 0 song title (aqua bold), 1 notice (aqua bold italic), 2 error (yellow bold).
enum class StatusKind { Title = 0, Notice = 1, Error = 2 };

// The display line's text for a CP932 text: a new-song mark (any first three bytes found in
// "!1 !2 !3 ") dropped with the rest cut to 255 bytes; then UTF-8 for the window. An ampersand
// stays one ampersand (the window shows text literally, so it is not doubled).
std::string statusText(std::string_view cp932);

// Design-time body: `Panel1` is 309 x 75, each side piece 15 x 75.
inline constexpr int kPanelWidth = 309;
inline constexpr int kBodyHeight = 75;
inline constexpr int kSideWidth = 15;
inline constexpr std::string_view kNameLabelText = "TONEK96 model100 ";

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Client size of the body: Compact (DELUXED 0) 309 x 75, Deluxe 339 x 75.
Size bodyClientSize(int deluxed);

// PlaceMainWindow: `window` is the outer width and height, `clientHeight` the client's; a
// FIXDPOS of 9 or more keeps `current`.
Point placeMainWindow(const Settings& s, Size screen, Size window, int clientHeight, Point current);
// PlaceSavedPosition: the saved place when 0 <= MANHPOS <= screen width - 321 and
// 0 <= MANVPOS <= screen height - 75, else the screen's centre.
Point placeSavedPosition(const WindowPositions& p, Size screen, Size window);
// Where the window goes at start: fixed placement, or the saved place when one is usable.
// `positionFileRead` is false when there was no position file.
Point initialMainWindowPlace(const Settings& s, const WindowPositions& p, bool positionFileRead, Size screen,
                             Size window, int clientHeight, Point current);
// PlaceVolWindow: from the fixed-placement values, whatever place the main window has.
Point placeVolWindow(const Settings& s, Size screen, Size mainWindow, int mainClientHeight, Size volWindow,
                     Point current);

// Auto start: the timer's interval and its notice, when ATSTART is 1 or 2 and PLAYMOD below 4.
struct AutoStart {
    int intervalMs = 0;      // 4000 or 7000
    std::string notice;      // ".. Auto Start(3sec)" or ".. Auto Start(6sec)"
};
std::optional<AutoStart> autoStartOf(const Settings& s);

// The mode key: a left press steps PLAYMOD up (5 -> 0), any other button down (0 -> 5).
enum class PressButton { Left, Other };
int nextPlayMode(int mode, PressButton button);
// The order key: a click NOR -> NEW -> RND -> NOR, a right press NOR -> RND -> NEW -> NOR.
int nextOrder(int order, PressButton button);

// The play-list window's caption when a song of the order starts (UTF-8); n entries.
std::string viewCaption(int playMode, int orderListNo, int rndMode, int cycMode, std::size_t n);
inline constexpr std::string_view kSinglePlayCaption = "SINGLE PLAY MODE";

}  // namespace jukebox
