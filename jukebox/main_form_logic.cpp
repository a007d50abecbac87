/*
 * Helpers for the main window that take settings, saved positions and screen sizes and return
 * texts, sizes and points without touching a window. Placement reads FIXDPOS as a 0..8 cell of a 3
 * x 3 grid, with ADJUSTH and ADJUSTV as margins from the screen edges; the volume window is placed
 * in the same cell relative to the main one.
 */
#include "jukebox/main_form_logic.h"

#include "jukebox/list_line.h"
#include "jukebox/play_order.h"
#include "platform/text/cp932.h"

namespace jukebox {

std::string statusText(std::string_view cp932) {
    return platform::text::toUtf8(withoutNewSongMark(cp932));
}

// Deluxe adds both side pieces: 309 + 2 * 15 = 339.
Size bodyClientSize(int deluxed) {
    return deluxed != 0 ? Size{kPanelWidth + 2 * kSideWidth, kBodyHeight} : Size{kPanelWidth, kBodyHeight};
}

Point placeMainWindow(const Settings& s, Size screen, Size window, int clientHeight, Point current) {
    const int pos = s.FIXDPOS;
    if (pos < 0 || pos >= 9) return current;
    Point p;
    // FIXDPOS 5 is column 1, row 2: centred horizontally, with the client height plus ADJUSTV
    // measured up from the screen's bottom.
    const int column = pos / 3;  // the radio group runs down the columns
    const int row = pos % 3;
    if (column == 0) p.x = s.ADJUSTH;
    else if (column == 1) p.x = screen.width / 2 - window.width / 2;
    else p.x = screen.width - window.width - s.ADJUSTH;
    if (row == 0) p.y = s.ADJUSTV;
    else if (row == 1) p.y = screen.height / 2 - clientHeight / 2;
    else p.y = screen.height - clientHeight - s.ADJUSTV;
    return p;
}

Point placeSavedPosition(const WindowPositions& p, Size screen, Size window) {
    // The bounds use the fixed 321 and 75, not `window`; failing them centres the outer window.
    if (p.MANHPOS >= 0 && p.MANHPOS <= screen.width - 321 && p.MANVPOS >= 0 && p.MANVPOS <= screen.height - 75)
        return {p.MANHPOS, p.MANVPOS};
    return {(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

Point initialMainWindowPlace(const Settings& s, const WindowPositions& p, bool positionFileRead, Size screen,
                             Size window, int clientHeight, Point current) {
    // Fixed placement wins when there was no position file, when POSCTRL is 1, or when either
    // saved coordinate is kNoPosition.
    if (!positionFileRead || s.POSCTRL == 1 || p.MANHPOS == kNoPosition || p.MANVPOS == kNoPosition)
        return placeMainWindow(s, screen, window, clientHeight, current);
    return placeSavedPosition(p, screen, window);
}

Point placeVolWindow(const Settings& s, Size screen, Size mainWindow, int mainClientHeight, Size volWindow,
                     Point current) {
    const int pos = s.FIXDPOS;
    if (pos < 0 || pos >= 9) return current;
    Point p;
    const int column = pos / 3;
    const int row = pos % 3;
    // Rows 0 and 1 put the volume window 10 pixels below the main client area; row 2 puts it 10
    // pixels above, since the main window then sits at the bottom.
    if (column == 0) p.x = mainWindow.width - volWindow.width + s.ADJUSTH;
    else if (column == 1) p.x = screen.width / 2 - volWindow.width / 2;
    else p.x = screen.width - mainWindow.width - s.ADJUSTH;
    if (row == 0) p.y = mainClientHeight + s.ADJUSTV + 10;
    else if (row == 1) p.y = screen.height / 2 + mainClientHeight / 2 + 10;
    else p.y = screen.height - mainClientHeight - s.ADJUSTV - volWindow.height - 10;
    return p;
}

std::optional<AutoStart> autoStartOf(const Settings& s) {
    // PLAYMOD 4 and 5 never auto start; ATSTART 1 gives 1 * 3000 + 1000 = 4000 ms, and 2 gives
    // 7000 ms.
    if ((s.ATSTART != 1 && s.ATSTART != 2) || s.PLAYMOD >= 4) return std::nullopt;
    // 3 s and 6 s are announced; the timer waits a second longer.
    return AutoStart{s.ATSTART * 3000 + 1000, s.ATSTART == 1 ? ".. Auto Start(3sec)" : ".. Auto Start(6sec)"};
}

int nextPlayMode(int mode, PressButton button) {
    // Values outside 0..5 are not clamped: from 7, a left press gives 0 and any other button gives
    // 6.
    if (button == PressButton::Left) return mode >= 5 ? 0 : mode + 1;
    return mode <= 0 ? 5 : mode - 1;
}

int nextOrder(int order, PressButton button) {
    if (button == PressButton::Left) return order >= 2 ? 0 : order + 1;
    return order <= 0 ? 2 : order - 1;
}

// Modes 0..2 share the LIST caption and any mode other than 0..4 gives EASY: mode 3, list 2, order
// 2, cycle 1 and 12 entries give "PROG-2 (RND/LES) 12曲". EASY shows only RND or NOR.
std::string viewCaption(int playMode, int orderListNo, int rndMode, int cycMode, std::size_t n) {
    const std::string cycle = cycMode == 1 ? "LES" : "END";
    const std::string count = ") " + std::to_string(n) + "曲";
    const std::string order(orderName(rndMode));
    switch (playMode) {
    case 0:
    case 1:
    case 2: return "LIST-" + std::to_string(orderListNo) + " (" + order + "/" + cycle + count;
    case 3: return "PROG-" + std::to_string(orderListNo) + " (" + order + "/" + cycle + count;
    case 4: return "ARTIST (" + order + "/" + cycle + count;
    default: return std::string("EASY (") + (rndMode == 2 ? "RND" : "NOR") + "/" + cycle + count;
    }
}

}  // namespace jukebox
