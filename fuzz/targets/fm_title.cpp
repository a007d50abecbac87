// The title the synthesiser player's album list shows for a selected song, MIDI or RCP file,
// read from the file's head without loading the song. The first input byte chooses the kind
// of file. What the list shows is the title read from the same bytes in memory, and that title
// is a run of the file's bytes.
#include "fuzz/fuzz_input.h"
#include "platform/text/cp932.h"
#include "synth/app/album_store.h"
#include "synth/message_buffer.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace synth::app;
    fuzz::InputFront front(data, size);
    const int kind = front.take() % 3;
    const auto bytes = front.rest();
    const auto file = fuzz::writeScratchFile(kind == 0 ? "song.fm" : kind == 1 ? "song.mid" : "SONG.RCP", bytes);
    synth::MessageBuffer messages;
    const std::string shown = selectedFileTitle(file.string(), messages);

    const auto title = kind == 0 ? fmTitle(bytes) : kind == 1 ? midTitle(bytes) : rcpTitle(bytes);
    if (!messages.text().empty()) std::abort();  // the file was there to read
    if (shown != (title ? platform::text::toUtf8(*title) : std::string("no title"))) std::abort();
    if (title && !title->empty() &&
        std::search(bytes.begin(), bytes.end(), title->begin(), title->end(),
                    [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }) == bytes.end())
        std::abort();
    return 0;
}
