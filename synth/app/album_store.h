#pragma once
// The albums the main window lists: named lists of playable files, each with a current file.
// Albums 0 and 1 are the sample albums, rebuilt from the data folder at every start.
//
// FIXME: only what the shell needs to show and play a file is here (no album file, rename or
// delete); the album dialogs and "album.txt" build on this store.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace synth::app {

struct Album {
    std::string name;                // UTF-8
    std::vector<std::string> files;  // paths, in list order
    int currentFile = -1;            // -1 none
};

class AlbumStore {
public:
    static constexpr int kMaxAlbums = 256;

    // Appends an album and makes it current; false (nothing changes) at 256 albums.
    bool album_add(std::string name);
    // Appends a file to an album; it becomes the album's current file.
    void album_add_file(int album, std::string path);
    // The index-th file; none for -1 or an index past the end.
    std::optional<std::string> album_file(int album, int index) const;
    std::string album_name(int album) const;

    int count() const { return static_cast<int>(albums_.size()); }
    bool valid(int album) const { return album >= 0 && album < count(); }
    const Album* album(int index) const { return valid(index) ? &albums_[static_cast<std::size_t>(index)] : nullptr; }
    Album* album(int index) { return valid(index) ? &albums_[static_cast<std::size_t>(index)] : nullptr; }

    int currentAlbum = 0;  // the settings' field 924; may point past the last album

private:
    std::vector<Album> albums_;
};

inline constexpr const char* kSampleAlbumName = "ＫＶＸ９５のサンプル２７曲";
inline constexpr const char* kKorgAlbumName = "(株)コルグ社提供の３曲";
inline constexpr const char* kOtherAlbumName = "その他のデータ(名前は変更してね)";

// Adds a sample album holding every entry of `dataFolder`/`subfolder` (found ignoring case)
// whose name ends in "fm" in either case, in directory order; its current file is the first.
void addSampleAlbum(AlbumStore& store, const std::string& name, const std::filesystem::path& dataFolder,
                    const std::string& subfolder);

// Start-up's album steps: the two sample albums, then the user's album (until the album file is
// read here, the one album "その他のデータ(名前は変更してね)"), and the remembered current album.
void buildStartupAlbums(AlbumStore& store, const std::filesystem::path& dataFolder, int rememberedAlbum);

// The title of a song file (CP932): the length byte at the u16 title offset (byte 11) and the
// bytes after it, cut at the end of the file; none for offset 0xFFFF, a length byte 0xFF, or a
// file that cannot be read.
std::optional<std::string> peek_fm_title(const std::filesystem::path& path);

// The title label's text for a selected file (UTF-8): the song's title, "no title" when it has
// none, empty for a file that is not a song file.
// FIXME: MIDI and RCP titles come with the album file list.
std::string selectedFileTitle(const std::string& path);

}  // namespace synth::app
