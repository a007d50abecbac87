// The synthesiser player's album file and the titles its list shows for MIDI and RCP files. The
// first byte chooses the reader: 0 the album file (loaded as at start-up, saved, and the saved
// file loaded again), 1 a MIDI file's title, 2 an RCP file's title.
#include "fuzz/fuzz_input.h"
#include "synth/app/album_store.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

using synth::app::AlbumStore;

// The albums the file holds come after the two sample albums, as at start-up.
AlbumStore withSamples() {
    AlbumStore store;
    store.album_add("sample 1");
    store.album_add("sample 2");
    return store;
}

// The file's albums (a path before any header joins a sample album, which is never written).
bool sameAlbums(const AlbumStore& a, const AlbumStore& b) {
    if (a.count() != b.count()) return false;
    for (int k = 2; k < a.count(); ++k)
        if (a.album(k)->nameBytes != b.album(k)->nameBytes || a.album(k)->files != b.album(k)->files) return false;
    return true;
}

void albumFile(std::span<const std::uint8_t> bytes) {
    namespace fs = std::filesystem;
    const fs::path read = fuzz::writeScratchFile("album.txt", bytes);
    const fs::path saved = fuzz::scratchFolder() / "saved.txt";
    std::error_code ec;
    fs::remove(saved, ec);

    AlbumStore store = withSamples();
    const auto how = synth::app::loadAlbumFile(read, store);
    if (how == synth::app::AlbumFileRead::Missing || how == synth::app::AlbumFileRead::Unreadable) std::abort();
    // A file read partly is kept as it is: saving writes nothing.
    if (store.keepAlbumFile != (how == synth::app::AlbumFileRead::Partly)) std::abort();
    if (store.keepAlbumFile) {
        if (!synth::app::saveAlbumFile(saved, store) || fs::exists(saved)) std::abort();
        store.keepAlbumFile = false;  // what it would write all the same must read back too
    }

    // What cannot read back is never written; what is written reads back the same, and is
    // written again byte for byte.
    const auto written = synth::app::saveAlbumFile(saved, store);
    if (synth::app::albumFileRefusal(store)) {
        if (written || fs::exists(saved)) std::abort();
        return;
    }
    if (!written) std::abort();
    AlbumStore again = withSamples();
    if (synth::app::loadAlbumFile(saved, again) != synth::app::AlbumFileRead::Whole) std::abort();
    if (!sameAlbums(store, again)) std::abort();
    const std::string first = synth::app::albumText(store);
    if (synth::app::albumText(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const int reader = front.take() % 3;
    const auto rest = front.rest();
    if (reader == 1) {
        (void)synth::app::midTitle(rest);
    } else if (reader == 2) {
        (void)synth::app::rcpTitle(rest);
    } else {
        albumFile(rest);
    }
    return 0;
}
