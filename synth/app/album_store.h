#pragma once
// The albums the main window lists: named lists of playable files, each with a current file.
// Albums 0 and 1 are the sample albums, rebuilt from the data folder at every start and never
// written; the user's albums live in "album.txt" (CP932 text, CR LF line ends) in the settings
// folder.
//
// Names are kept as UTF-8 to show and as the CP932 bytes the album file holds (a name read from
// it keeps its bytes, also ones no code reads); paths as the file system names them (a name in
// CP932 bytes as its bytes). The album file holds paths in CP932: a path part named in CP932 bytes
// on disk keeps its bytes, and each path leads back to its file (platform/text/cp932_paths). The store's limits
// count them as the file holds them: at most 256 albums and kPoolBytes bytes of CP932 names and
// paths, one terminator each.
// Window thread only.

#include "synth/app/message_boxes.h"
#include "synth/app/save_failure.h"
#include "synth/message_buffer.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace synth::app {

struct Album {
    std::string name;                // UTF-8, as shown
    std::string nameBytes;           // CP932, as the album file holds it
    std::vector<std::string> files;  // paths on disk, in list order
    int currentFile = -1;            // -1 none
};

inline constexpr const char* kConfirmCaption = "確認メッセージ";

class AlbumStore {
public:
    static constexpr int kMaxAlbums = 256;
    static constexpr std::size_t kPoolBytes = 262144;  // CP932 names and paths with a terminator each

    // Where refusals are shown and the delete question is asked; without boxes they are silent
    // and the question is answered No.
    MessageBoxes* boxes = nullptr;

    // Appends an album and makes it current; false (with a box, nothing changed) at 256 albums
    // or when the name does not fit.
    bool album_add(std::string name);
    // The same for a name in the album file's bytes, which it keeps.
    bool addAlbumAsStored(std::string nameBytes);
    // 0 renamed, 1 refused (the sample albums, a name that does not fit).
    int album_rename(int album, std::string name);
    // The same for a name in the album file's bytes, which it keeps.
    int renameAlbumAsStored(int album, std::string nameBytes);
    // 0 deleted, 1 refused (the sample albums, No to the question for an album holding files).
    // The current album stays where it is unless it was the last one.
    int album_delete(int album);
    // Appends a file to an album; it becomes the album's current file. False when it does not fit.
    bool album_add_file(int album, std::string path);
    // Removes a file; a current file left past the end moves down by one.
    void album_delete_file(int album, int index);
    // Removes every file of an album.
    void album_clear(int album);
    // The index-th file; none for -1 or an index past the end.
    std::optional<std::string> album_file(int album, int index) const;
    std::string album_name(int album) const;

    int count() const { return static_cast<int>(albums_.size()); }
    bool valid(int album) const { return album >= 0 && album < count(); }
    const Album* album(int index) const { return valid(index) ? &albums_[static_cast<std::size_t>(index)] : nullptr; }
    Album* album(int index) { return valid(index) ? &albums_[static_cast<std::size_t>(index)] : nullptr; }
    // Bytes the names and paths take in the pool.
    std::size_t usedBytes() const { return used_; }
    // The current album brought back inside the store (the last one when past it).
    void clampCurrentAlbum();

    int currentAlbum = 0;  // the settings' field 924
    // The album file was not read whole: writing it would lose what the store had no room for.
    bool keepAlbumFile = false;

private:
    bool add(std::string name, std::string nameBytes);
    int rename(int album, std::string name, std::string nameBytes);
    bool fits(std::size_t more, std::size_t less = 0);
    void refuse(std::string_view text);

    std::vector<Album> albums_;
    std::size_t used_ = 0;
};

inline constexpr const char* kSampleAlbumName = "ＫＶＸ９５のサンプル２７曲";
inline constexpr const char* kKorgAlbumName = "(株)コルグ社提供の３曲";
inline constexpr const char* kOtherAlbumName = "その他のデータ(名前は変更してね)";
inline constexpr const char* kAlbumFileName = "album.txt";

// The album file's reader takes whole CP932 characters: a double-byte character whose second
// byte is '[' or ']' ("ー", "ゼ", "ゾ" ...) is no bracket. What it cannot give back is refused
// or left out with these texts.
inline constexpr const char* kBadAlbumName =
    "アルバム名に使えない文字が含まれています\n（] と改行、シフトJISにない文字は使えません）";
inline constexpr const char* kFileNotRecorded =
    "このファイルはアルバムに記録できません\nアルバムに加えずに演奏します\n"
    "（[ や改行、シフトJISにない文字を含むパス、256バイトを超えるパス、"
    "アルバムの２番目以降で空白から始まるパスは記録できません）";

// Whether the album file gives the name `cp932` back as it is: at most 256 bytes of whole
// characters (the bytes of ones no code reads included) without a ']' character or a line end.
bool albumNameBytesStorable(std::string_view cp932);
// Whether `path` appended to `album` gives itself back from the album file: a CP932 form (as
// above) of at most 256 bytes without a '[' character or a line end, and leading blanks only as
// the album's first path.
bool albumFileStorable(const AlbumStore& store, int album, std::string_view path);

// The CP932 bytes of an album name as the name dialogs take it, typed over the name's bytes
// `loaded` (none for a new album): the first line, what is left as loaded keeping its bytes, cut
// at 255 bytes on a character boundary. None when the edit holds a character CP932 cannot hold.
std::optional<std::string> albumNameFromEdit(std::string_view loaded, std::string_view utf8);

// Adds a sample album holding every entry of `dataFolder`/`subfolder` (found ignoring case)
// whose name ends in "fm" in either case, in directory order; its current file is the first.
void addSampleAlbum(AlbumStore& store, const std::string& name, const std::filesystem::path& dataFolder,
                    const std::string& subfolder);

// The albums of "album.txt" (its bytes) appended to the store: "[name]" starts an album, the
// lines after it are its paths; a path before any header joins the last album there is. Albums
// and paths the store has no room for are left out without a box; false when there were any.
bool readAlbumText(std::string_view cp932, AlbumStore& store);
// Albums 2 onward as "album.txt" holds them.
std::string albumText(const AlbumStore& store);
enum class AlbumFileRead {
    Whole,       // every album and path is in the store
    Missing,     // there is no album file
    Partly,      // the store had no room for all of it
    Unreadable,  // it exists but could not be read (or is far larger than the store)
};
// Reads the album file into the store. A file read partly or not at all is said once through
// the store's boxes and marked to be kept: saveAlbumFile then leaves it as it is.
AlbumFileRead loadAlbumFile(const std::filesystem::path& path, AlbumStore& store);
// The first album name or path of the file's albums that would not read back as it is (a name
// read from a file with a byte CP932 lacks, a path with leading blanks that the 256-album limit
// moved behind another path), with the reason; none when the file would read back as it is.
std::optional<std::string> albumFileRefusal(const AlbumStore& store);
// Replaces the album file whole; on failure (or when albumFileRefusal refuses) the old file stays
// and the error's text says "Can not open <path>!". A file the store keeps is not written.
std::expected<void, SaveFailure> saveAlbumFile(const std::filesystem::path& path, const AlbumStore& store);

// Start-up's album steps: the two sample albums, the albums of `albumFile` (the one album
// "その他のデータ(名前は変更してね)" when it cannot be read), and the remembered current album,
// clamped to the albums there are.
void buildStartupAlbums(AlbumStore& store, const std::filesystem::path& dataFolder,
                        const std::filesystem::path& albumFile, int rememberedAlbum);

// Titles (CP932) of a song, MIDI or RCP file; none when the file has none or cannot be read
// (an open failure is appended to `msgbuf`).
std::optional<std::string> peek_fm_title(const std::filesystem::path& path, MessageBuffer& msgbuf);
std::optional<std::string> peek_mid_title(const std::filesystem::path& path, MessageBuffer& msgbuf);
std::optional<std::string> peek_rcp_title(const std::filesystem::path& path, MessageBuffer& msgbuf);

// The same over a file's bytes.
std::optional<std::string> fmTitle(std::span<const std::uint8_t> bytes);
std::optional<std::string> midTitle(std::span<const std::uint8_t> bytes);
std::optional<std::string> rcpTitle(std::span<const std::uint8_t> bytes);

// The title label's text for a selected file (UTF-8), chosen by the path's last letters in
// either case ("fm", "mid", "rcp"): the title, "no title" when it has none, empty for any other
// file.
std::string selectedFileTitle(const std::string& path, MessageBuffer& msgbuf);

}  // namespace synth::app
