// The synthesiser player's album file and the titles its list shows for MIDI and RCP files. The
// first byte chooses the reader: 0 the album file (read, then written and read again), 1 a MIDI
// file's title, 2 an RCP file's title.
#include "fuzz/fuzz_input.h"
#include "synth/app/album_store.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const int reader = front.take() % 3;
    const auto rest = front.rest();
    if (reader == 1) {
        (void)synth::app::midTitle(rest);
    } else if (reader == 2) {
        (void)synth::app::rcpTitle(rest);
    } else {
        // The file holds the albums after the two sample albums, as at start-up.
        const auto withSamples = [] {
            synth::app::AlbumStore store;
            store.album_add("sample 1");
            store.album_add("sample 2");
            return store;
        };
        synth::app::AlbumStore store = withSamples();
        synth::app::readAlbumText(fuzz::textOf(rest.data(), rest.size()), store);
        // What we save must read back the same; what cannot be is never saved.
        if (synth::app::albumFileRefusal(store)) return 0;
        const std::string text = synth::app::albumText(store);
        synth::app::AlbumStore again = withSamples();
        synth::app::readAlbumText(text, again);
        if (synth::app::albumText(again) != text) std::abort();
    }
    return 0;
}
