#pragma once
// The document viewer's text and scrolling: the status line at (4, 4), the title line at
// (4, 22) and the message buffer from (4, 40), 16 pixels a line, in a fixed-pitch font 8 pixels
// wide. The content is 640 pixels wide and 129 lines high.

#include <string>
#include <string_view>
#include <vector>

namespace synth::app {

inline constexpr int kViewerContentWidth = 640;  // pixels
inline constexpr int kViewerContentLines = 129;
inline constexpr int kViewerLineHeight = 16;     // pixels, also the vertical scroll unit
inline constexpr int kViewerCharWidth = 8;       // pixels, also the horizontal scroll unit

struct ScrollRanges {
    int horizontal = 0;  // units of 8 pixels
    int vertical = 0;    // lines of 16 pixels
};

// Vertical: 129 minus the whole lines the client shows, never below 0. Horizontal:
// (640 - client width) / 8 + 1 (division towards zero), never below 0.
ScrollRanges viewerScrollRanges(int clientWidth, int clientHeight);

// The message buffer's lines with tabs expanded to every eighth column. Columns count CP932
// bytes (a double-byte character is two columns wide, as the fixed-pitch font draws it).
// Line ends are LF, CR LF or a lone CR.
std::vector<std::string> viewerBodyLines(std::string_view cp932);

}  // namespace synth::app
