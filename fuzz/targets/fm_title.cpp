// The title the synthesiser player's album list shows for a song file, read from the file's
// head without loading the song.
#include "fuzz/fuzz_input.h"
#include "synth/app/album_store.h"
#include "synth/message_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("song.fm", fuzz::bytesOf(data, size));
    synth::MessageBuffer messages;
    (void)synth::app::selectedFileTitle(file.string(), messages);
    return 0;
}
