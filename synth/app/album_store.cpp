#include "synth/app/album_store.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>

namespace synth::app {

bool AlbumStore::album_add(std::string name) {
    if (count() >= kMaxAlbums) return false;
    albums_.push_back(Album{std::move(name), {}, -1});
    currentAlbum = count() - 1;
    return true;
}

void AlbumStore::album_add_file(int index, std::string path) {
    Album* a = album(index);
    if (!a) return;
    a->files.push_back(std::move(path));
    a->currentFile = static_cast<int>(a->files.size()) - 1;
}

std::optional<std::string> AlbumStore::album_file(int index, int file) const {
    const Album* a = album(index);
    if (!a || file < 0 || file >= static_cast<int>(a->files.size())) return std::nullopt;
    return a->files[static_cast<std::size_t>(file)];
}

std::string AlbumStore::album_name(int index) const {
    const Album* a = album(index);
    return a ? a->name : std::string();
}

namespace {
bool endsInFm(const std::string& name) {
    if (name.size() < 2) return false;
    const char f = name[name.size() - 2], m = name[name.size() - 1];
    return (f == 'f' || f == 'F') && (m == 'm' || m == 'M');
}
}  // namespace

void addSampleAlbum(AlbumStore& store, const std::string& name, const std::filesystem::path& dataFolder,
                    const std::string& subfolder) {
    if (!store.album_add(name)) return;
    const int index = store.count() - 1;
    const auto folder = platform::files::findCaseInsensitive(dataFolder, subfolder);
    if (!folder) return;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(*folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (endsInFm(entry)) store.album_add_file(index, it->path().string());
    }
    Album* a = store.album(index);
    if (a->currentFile > 0) a->currentFile = 0;
}

void buildStartupAlbums(AlbumStore& store, const std::filesystem::path& dataFolder, int rememberedAlbum) {
    addSampleAlbum(store, kSampleAlbumName, dataFolder, "MUSICSAM");
    addSampleAlbum(store, kKorgAlbumName, dataFolder, "KORG");
    store.album_add(kOtherAlbumName);
    store.currentAlbum = rememberedAlbum;
}

std::optional<std::string> peek_fm_title(const std::filesystem::path& path) {
    // Songs are small; a huge file is no song.
    auto bytes = platform::files::readWholeFile(path, std::size_t{16} << 20);
    if (!bytes || bytes->size() < 13) return std::nullopt;
    const std::size_t offset = (*bytes)[11] | static_cast<std::size_t>((*bytes)[12]) << 8;
    if (offset == 0xFFFF || offset >= bytes->size() || (*bytes)[offset] == 0xFF) return std::nullopt;
    const std::size_t length = std::min<std::size_t>((*bytes)[offset], bytes->size() - offset - 1);
    return std::string(reinterpret_cast<const char*>(bytes->data() + offset + 1), length);
}

std::string selectedFileTitle(const std::string& path) {
    if (path.size() < 2 || !endsInFm(path)) return {};
    const auto title = peek_fm_title(path);
    return title ? platform::text::toUtf8(*title) : std::string("no title");
}

}  // namespace synth::app
