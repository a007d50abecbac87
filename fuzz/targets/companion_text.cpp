// The synthesiser player's companion text: the ".doc" file beside a song, read into the message
// buffer and laid out in lines by the document viewer. The buffer holds the file's head up to
// its first NUL; the viewer's lines hold every byte of it but the blanks, tabs and line ends,
// in order, with tabs expanded to every eighth column.
#include "fuzz/fuzz_input.h"
#include "synth/app/document_view.h"
#include "synth/app/player.h"
#include "synth/message_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::textOf(data, size);
    const auto file = fuzz::writeScratchFile("song.doc", fuzz::bytesOf(data, size));
    const auto text = synth::app::readViewerText(file);
    require(text.has_value());
    std::string_view head = input.substr(0, std::min(input.size(), synth::MessageBuffer::kCapacity));
    head = head.substr(0, head.find('\0'));
    require(*text == head);
    synth::MessageBuffer buffer;
    buffer.set(*text);
    require(buffer.text() == *text && !buffer.truncated());

    const auto lines = synth::app::viewerBodyLines(buffer.text());
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n') continue;  // CR LF ends one line
        if (isLineEnd(head[i])) ++lineEnds;
    }
    require(lines.size() == lineEnds + 1);
    std::string shown, read;
    for (const std::string& line : lines) {
        require(std::none_of(line.begin(), line.end(), [](char c) { return c == '\t' || isLineEnd(c); }));
        std::copy_if(line.begin(), line.end(), std::back_inserter(shown), [](char c) { return c != ' '; });
    }
    std::copy_if(head.begin(), head.end(), std::back_inserter(read),
                 [](char c) { return c != ' ' && c != '\t' && !isLineEnd(c); });
    require(shown == read);
    return 0;
}
