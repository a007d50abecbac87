/*
 * Pure layout helpers: scroll limits from the client size, and the message text split into lines
 * for drawing.
 */
#include "synth/app/document_view.h"

#include "platform/text/cp932.h"

#include <algorithm>

namespace synth::app {

ScrollRanges viewerScrollRanges(int clientWidth, int clientHeight) {
    ScrollRanges r;
    // A 600 x 300 client gives vertical 129 - 18 = 111 and horizontal 40 / 8 + 1 = 6.
    r.vertical = std::max(0, kViewerContentLines - clientHeight / kViewerLineHeight);
    r.horizontal = std::max(0, (kViewerContentWidth - clientWidth) / kViewerCharWidth + 1);
    return r;
}

std::vector<std::string> viewerBodyLines(std::string_view text) {
    // Empty text yields one empty line, and a final line end leaves an empty last line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        std::string& line = lines.back();
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else if (ch == '\t') {
            // A line of length 5 gets three spaces; a line of length 8 gets a full eight.
            line.append(8 - line.size() % 8, ' ');
        } else if (platform::text::characterBytes(text, i) == 2) {
            line += ch;
            line += text[++i];
        } else {
            line += ch;
        }
    }
    return lines;
}

}  // namespace synth::app
