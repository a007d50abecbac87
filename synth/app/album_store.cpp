/*
 * Keeps the album list together with a running count of the pool bytes its CP932 names and paths
 * take, and refuses additions past 256 albums or kPoolBytes through the optional message boxes.
 * Reading the album file parses "[name]" headers and path lines into the same store with the boxes
 * detached, so overflow is counted rather than shown. Before saving, the generated text is read
 * back into a fresh store that starts from the same sample albums, and the two are compared. The
 * dialogs' storability checks run that round trip on small probe stores. Start-up adds the sample
 * albums before the file, so file albums begin at index 2.
 */
#include "synth/app/album_store.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "synth/file2.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <utility>

namespace synth::app {

namespace text = platform::text;

namespace {

// The CP932 form the album file holds a path in: a name in CP932 bytes on disk keeps its bytes,
// a UTF-8 name is converted. None when it has no such form that leads back to the file.
std::optional<std::string> storedPath(std::string_view path) { return text::cp932PathOf(path); }

// Bytes a path takes in the pool: its CP932 form, counted part by part without looking at the
// disk so that a file added and later removed counts the same bytes both times, and a terminator.
std::size_t filePoolBytes(std::string_view path) {
    // Starts at 1 for the terminator, and each slash adds one. For example, "ab/c" with ASCII
    // parts gives 1 + 2 + 1 + 1 = 5.
    std::size_t bytes = 1;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        const std::string_view part = path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        // A part that text::isUtf8 accepts counts as its converted CP932 length; any other part
        // counts its own bytes, as they are taken to be CP932 already.
        bytes += text::isUtf8(part) ? text::toCp932(part).size() : part.size();
        if (slash == std::string_view::npos) return bytes;
        ++bytes;
        from = slash + 1;
    }
}

// Bytes a name takes in the pool: its CP932 form and a terminator.
std::size_t namePoolBytes(std::string_view cp932) { return cp932.size() + 1; }

// The pool bytes an album takes: its name plus every path. Deleting or clearing an album subtracts
// this.
std::size_t albumBytes(const Album& a) {
    return std::accumulate(a.files.begin(), a.files.end(), namePoolBytes(a.nameBytes),
                           [](std::size_t sum, const std::string& f) { return sum + filePoolBytes(f); });
}

constexpr std::string_view kTooManyAlbums = "アルバム数が２５６を超えます\nこれ以上追加することはできません";
constexpr std::string_view kPoolFull = "アルバムの記録領域がいっぱいです\nこれ以上追加することはできません";

}  // namespace

void AlbumStore::refuse(std::string_view why) {
    if (boxes) boxes->show(BoxIcon::None, why, kConfirmCaption);
}

// `less` is what the same change frees, such as a rename's old name. With the pool full at 262144,
// renaming a 10-byte name to another 10-byte name gives 262144 - 10 + 10 and still fits.
bool AlbumStore::fits(std::size_t more, std::size_t less) {
    if (used_ - less + more <= kPoolBytes) return true;
    refuse(kPoolFull);
    return false;
}

bool AlbumStore::album_add(std::string name) {
    std::string bytes = text::toCp932(name);
    return add(std::move(name), std::move(bytes));
}

bool AlbumStore::addAlbumAsStored(std::string nameBytes) {
    std::string name = text::toUtf8(nameBytes);
    return add(std::move(name), std::move(nameBytes));
}

// The count is checked before the bytes, and nothing changes on either refusal. The new album has
// no files and currentFile -1, and it becomes the current album.
bool AlbumStore::add(std::string name, std::string nameBytes) {
    if (count() >= kMaxAlbums) {
        refuse(kTooManyAlbums);
        return false;
    }
    const std::size_t bytes = namePoolBytes(nameBytes);
    if (!fits(bytes)) return false;
    used_ += bytes;
    albums_.push_back(Album{std::move(name), std::move(nameBytes), {}, -1});
    currentAlbum = count() - 1;
    return true;
}

int AlbumStore::album_rename(int index, std::string name) {
    std::string bytes = text::toCp932(name);
    return rename(index, std::move(name), std::move(bytes));
}

int AlbumStore::renameAlbumAsStored(int index, std::string nameBytes) {
    std::string name = text::toUtf8(nameBytes);
    return rename(index, std::move(name), std::move(nameBytes));
}

// Indexes 0 and 1 are refused with a box before the index is looked up. An index outside the store
// returns 1 without a box, and used_ changes only once fits has passed.
int AlbumStore::rename(int index, std::string name, std::string nameBytes) {
    if (index == 0 || index == 1) {
        refuse("このアルバムはＫＶＸ９５で予約されているので\n名前の変更はできません");
        return 1;
    }
    Album* a = album(index);
    const std::size_t more = namePoolBytes(nameBytes), less = a ? namePoolBytes(a->nameBytes) : 0;
    if (!a || !fits(more, less)) return 1;
    used_ = used_ - less + more;
    a->name = std::move(name);
    a->nameBytes = std::move(nameBytes);
    return 0;
}

int AlbumStore::album_delete(int index) {
    if (index == 0 || index == 1) {
        refuse("このアルバムはＫＶＸ９５で予約されているので\n削除することはできません");
        return 1;
    }
    const Album* a = album(index);
    if (!a) return 1;
    // Without boxes the question counts as No, so an album holding files is kept.
    if (!a->files.empty() &&
        !(boxes && boxes->askYesNo(BoxIcon::None, "アルバム内に演奏ファイルが記録されています\nすべて削除してもいいですか？",
                                   kConfirmCaption, false, true)))
        return 1;
    // Subtracted before the erase, because `a` no longer points at this album after it.
    used_ -= albumBytes(*a);
    albums_.erase(albums_.begin() + index);
    // Deleting the last album moves the current album to the new last one. Deleting an earlier
    // album leaves the index where it was.
    clampCurrentAlbum();
    return 0;
}

// For 3 albums with current 5, the result is 2. With no albums, the first line gives -1 and the
// second gives 0.
void AlbumStore::clampCurrentAlbum() {
    if (currentAlbum >= count()) currentAlbum = count() - 1;
    if (currentAlbum < 0) currentAlbum = 0;
}

// The path is kept as given, while the pool is charged for its CP932 form.
bool AlbumStore::album_add_file(int index, std::string path) {
    Album* a = album(index);
    const std::size_t bytes = filePoolBytes(path);
    if (!a || !fits(bytes)) return false;
    used_ += bytes;
    a->files.push_back(std::move(path));
    a->currentFile = static_cast<int>(a->files.size()) - 1;
    return true;
}

void AlbumStore::album_delete_file(int index, int file) {
    Album* a = album(index);
    if (!a || file < 0 || file >= static_cast<int>(a->files.size())) return;
    used_ -= filePoolBytes(a->files[static_cast<std::size_t>(file)]);
    a->files.erase(a->files.begin() + file);
    // Removing the only file takes currentFile from 0 to -1. Removing an earlier file does not
    // shift the index.
    if (a->currentFile == static_cast<int>(a->files.size())) --a->currentFile;
}

void AlbumStore::album_clear(int index) {
    if (Album* a = album(index)) {
        // Releases every path but keeps the name's bytes charged.
        used_ -= albumBytes(*a) - namePoolBytes(a->nameBytes);
        a->files.clear();
        a->currentFile = -1;
    }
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

// --- what the album file can hold ---

namespace {
constexpr std::size_t kAlbumLineBytes = 256;  // the reader's longest name or path

// The probe stores below stand in for albums 0 and 1 as the start-up builds them.
AlbumStore probeStore() {
    // Two empty names, one byte each, mirror the sample albums' place. The probe has no boxes, so
    // its refusals are silent.
    AlbumStore probe;
    probe.album_add("");
    probe.album_add("");
    return probe;
}
}  // namespace

bool albumNameBytesStorable(std::string_view cp932) {
    AlbumStore probe = probeStore();
    // The name goes in as album 2, and the probe's text must read back unchanged. Adding fails
    // only when the name overflows the pool.
    return probe.addAlbumAsStored(std::string(cp932)) && !albumFileRefusal(probe);
}

bool albumFileStorable(const AlbumStore& store, int album, std::string_view path) {
    const Album* a = store.album(album);
    if (!a) return false;
    // Only whether it is the album's first path matters to the reader.
    AlbumStore probe = probeStore();
    probe.album_add("a");
    // When the real album already holds paths, a placeholder path comes first so that the tested
    // path sits second. There the reader's blank skipping strips leading spaces.
    if (!a->files.empty()) probe.album_add_file(2, "a");
    return probe.album_add_file(2, std::string(path)) && !albumFileRefusal(probe);
}

std::optional<std::string> albumNameFromEdit(std::string_view loaded, std::string_view utf8) {
    // Only the text before the first CR or LF is kept. editedToCp932 keeps the loaded bytes of the
    // parts left unedited.
    const std::string_view line = utf8.substr(0, utf8.find_first_of("\r\n"));
    const auto cp932 = text::editedToCp932(loaded, line);
    if (!cp932) return std::nullopt;
    return std::string(text::truncate(*cp932, 255));
}

// --- start-up ---

void addSampleAlbum(AlbumStore& store, const std::string& name, const std::filesystem::path& dataFolder,
                    const std::string& subfolder) {
    // If the album is refused, no files are looked for. Otherwise the new album is the last one.
    if (!store.album_add(name)) return;
    const int index = store.count() - 1;
    const auto folder = platform::files::findCaseInsensitive(dataFolder, subfolder);
    if (!folder) return;
    // Iterating with an error code stops at the first failure instead of throwing; the entries
    // after it are not added.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(*folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // A path the pool refuses is left out, with a box if the store has boxes.
        if (platform::files::matchesWildcard("*fm", entry)) store.album_add_file(index, it->path().string());
    }
    Album* a = store.album(index);
    // album_add_file left the last file current; this brings the current file back to the first.
    // An empty album keeps -1.
    if (a->currentFile > 0) a->currentFile = 0;
}

namespace {

// readAlbumText with each path as `fileOf` gives it from the file's CP932 bytes.
bool readAlbumText(std::string_view t, AlbumStore& store, const std::function<std::string(std::string_view)>& fileOf) {
    // A file is no user action: what does not fit is counted here and said once by the caller.
    MessageBoxes* const boxes = std::exchange(store.boxes, nullptr);
    // Becomes false once any add fails, but reading goes on, so everything that fits still goes
    // in.
    bool whole = true;
    const std::size_t n = t.size();
    std::size_t i = 0;
    auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    // Moves i over characters until `stop` holds or the next one would pass the line limit; a
    // '[' or ']' that is a second byte is part of its character.
    auto takeUntil = [&](std::size_t start, auto stop) {
        // Only the first byte of each character is tested against `stop`, because `i` advances by
        // whole characters. For example, at 255 bytes taken, a 2-byte character would make 257 and
        // is not taken. The rest of the line is left for the next pass of the outer loop.
        while (i < n && !stop(t[i])) {
            const std::size_t w = text::characterBytes(t, i);
            if (i - start + w > kAlbumLineBytes) break;
            i += w;
        }
    };
    while (i < n) {
        // Blank lines and spaces are skipped one at a time here, which is why a path after the
        // first in an album loses its leading blanks.
        if (lineEnd(t[i]) || t[i] == ' ') {
            ++i;
            continue;
        }
        if (t[i] == '[') {
            const std::size_t start = ++i;
            takeUntil(start, [&](char c) { return c == ']' || lineEnd(c); });
            const std::string_view name = t.substr(start, i - start);
            // Takes the closing ']', or the line end of a header that lacks one.
            if (i < n && (t[i] == ']' || lineEnd(t[i]))) ++i;
            // The add comes before `&& whole`, so it runs even after an earlier failure.
            whole = store.addAlbumAsStored(std::string(name)) && whole;
        }
        while (i < n && lineEnd(t[i])) ++i;
        const std::size_t start = i;
        takeUntil(start, [&](char c) { return c == '[' || lineEnd(c); });
        if (i < n && t[i] == '[') continue;  // the text before '[' is dropped; a new album starts
        // A path before any header goes to the last album there is. With an empty store that is
        // -1, which album_add_file refuses.
        if (i > start) whole = store.album_add_file(store.count() - 1, fileOf(t.substr(start, i - start))) && whole;
        if (i < n && lineEnd(t[i])) ++i;
    }
    // Restores the boxes that were taken at the start, on every path out of the loop.
    store.boxes = boxes;
    return whole;
}

}  // namespace

bool readAlbumText(std::string_view t, AlbumStore& store) {
    return readAlbumText(t, store, [](std::string_view cp932) { return text::cp932PathOnDisk(cp932); });
}

std::string albumText(const AlbumStore& store) {
    std::string out;
    // Starts at 2: the sample albums are rebuilt at start-up and not written. Each album is its
    // header, its paths, then an empty line, all ended by CR LF.
    for (int k = 2; k < store.count(); ++k) {
        const Album& a = *store.album(k);
        out += "[" + a.nameBytes + "]\r\n";
        // A path with no stored form falls back to a plain conversion; albumFileRefusal refuses
        // such a path before any save.
        for (const std::string& f : a.files) out += storedPath(f).value_or(text::toCp932(f)) + "\r\n";
        out += "\r\n";
    }
    return out;
}

AlbumFileRead loadAlbumFile(const std::filesystem::path& path, AlbumStore& store) {
    // The pool holds 256 KiB; a file much larger than that is no album file of ours.
    const auto bytes = platform::files::readWholeFile(path, std::size_t{4} << 20);
    AlbumFileRead read = AlbumFileRead::Whole;
    if (!bytes)
        read = bytes.error().kind == platform::files::FileError::Kind::NotFound ? AlbumFileRead::Missing
                                                                              : AlbumFileRead::Unreadable;
    else if (!readAlbumText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), store))
        read = AlbumFileRead::Partly;
    // A missing file is not kept, so the next save creates it.
    if (read == AlbumFileRead::Partly || read == AlbumFileRead::Unreadable) {
        store.keepAlbumFile = true;
        if (store.boxes)
            store.boxes->show(BoxIcon::Warning,
                              "アルバムファイル " + text::pathForDisplay(path.native()) +
                                  (read == AlbumFileRead::Partly
                                       ? " のアルバムが入りきらないため、入る分だけを読み込みました"
                                       : " を読み込めません") +
                                  "\n（このファイルは書き換えません）",
                              kConfirmCaption);
    }
    return read;
}

std::optional<std::string> albumFileRefusal(const AlbumStore& store) {
    const auto refusal = [](const std::string& entry) {
        return "アルバムファイルに記録できない名前かパスがあります\n" + text::pathForDisplay(entry);
    };
    // Read the text back after the same sample albums, and compare. A path comes back as the
    // file it was written for, so that a file gone from the disk meanwhile still reads back.
    std::map<std::string, std::string, std::less<>> written;
    for (int k = 2; k < store.count(); ++k)
        for (const std::string& f : store.album(k)->files) {
            const auto stored = storedPath(f);
            if (!stored) return refusal(f);
            written.emplace(*stored, f);
        }
    AlbumStore again;
    // The sample albums are rebuilt with the same names and paths so the pool use and album count
    // match. Overflow during the read-back then happens at the same point as on a real start.
    for (int k = 0; k < std::min(store.count(), 2); ++k) {
        again.addAlbumAsStored(store.album(k)->nameBytes);
        for (const std::string& f : store.album(k)->files) again.album_add_file(k, f);
    }
    readAlbumText(albumText(store), again, [&written](std::string_view cp932) {
        const auto it = written.find(cp932);
        return it != written.end() ? it->second : text::cp932PathOnDisk(cp932);
    });
    for (int k = 2; k < store.count(); ++k) {
        const Album& a = *store.album(k);
        const Album* b = again.album(k);
        if (!b || b->nameBytes != a.nameBytes) return refusal(a.name);
        for (std::size_t f = 0; f < a.files.size(); ++f)
            if (f >= b->files.size() || b->files[f] != a.files[f]) return refusal(a.files[f]);
        // The read-back album gained paths, for example from a line split at the 256-byte limit.
        if (b->files.size() != a.files.size()) return refusal(a.name);
    }
    // Extra albums came from a '[' inside a name or path. They are reported by the last album read
    // back.
    if (again.count() != store.count()) return refusal(again.album_name(again.count() - 1));
    return std::nullopt;
}

std::expected<void, SaveFailure> saveAlbumFile(const std::filesystem::path& path, const AlbumStore& store) {
    // Written as it is, such an entry would come back as other albums and lose the rest.
    if (store.keepAlbumFile) return {};
    const std::string cannot = "Can not open " + text::pathForDisplay(path.native()) + "!";
    if (const auto why = albumFileRefusal(store)) return std::unexpected(SaveFailure{cannot + "\n" + *why, {}});
    if (auto written = platform::files::writeFileAtomic(path, albumText(store)); !written)
        return std::unexpected(SaveFailure{cannot, written.error().message});
    return {};
}

void buildStartupAlbums(AlbumStore& store, const std::filesystem::path& dataFolder,
                        const std::filesystem::path& albumFile, int rememberedAlbum) {
    // The samples come first so that the file's albums start at index 2, which albumText and
    // albumFileRefusal count on.
    addSampleAlbum(store, kSampleAlbumName, dataFolder, "MUSICSAM");
    addSampleAlbum(store, kKorgAlbumName, dataFolder, "KORG");
    const AlbumFileRead read = loadAlbumFile(albumFile, store);
    // A file read only partly adds no default album.
    if (read == AlbumFileRead::Missing || read == AlbumFileRead::Unreadable) store.album_add(kOtherAlbumName);
    store.currentAlbum = rememberedAlbum;
    store.clampCurrentAlbum();
}

// --- titles ---

namespace {

using ByteSpan = std::span<const std::uint8_t>;

std::size_t findBytes(ByteSpan bytes, std::string_view what, std::size_t from) {
    // A start past the end is clamped, so the search finds nothing. Bytes are compared as unsigned
    // values.
    const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())), bytes.end(),
                                what.begin(), what.end(),
                                [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    return it == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(it - bytes.begin());
}

std::string bytesText(ByteSpan bytes, std::size_t at, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), length);
}

// A MIDI variable-length number of at most 4 bytes; none at the end of the data.
std::optional<std::size_t> readVarLength(ByteSpan bytes, std::size_t& pos) {
    std::size_t value = 0;
    for (int k = 0; k < 4; ++k) {
        if (pos >= bytes.size()) return std::nullopt;
        const std::uint8_t b = bytes[pos++];
        // Seven bits per byte, high bit first, and a set top bit means more follow. For example,
        // 0x81 0x00 gives 1 << 7 | 0 = 128. After four bytes with the bit set, the value so far is
        // returned.
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return value;
    }
    return value;
}

std::optional<std::string> peekWith(const std::filesystem::path& path, MessageBuffer& msgbuf,
                                    std::optional<std::string> (*title)(ByteSpan)) {
    FILE2 f;
    if (!fopen2(path, "rb", f, msgbuf)) return std::nullopt;
    // The title functions see f.end bytes of the block, no more.
    auto result = title(ByteSpan(f.block.data(), static_cast<std::size_t>(f.end)));
    fclose2(f);
    return result;
}

}  // namespace

std::optional<std::string> fmTitle(ByteSpan bytes) {
    if (bytes.size() < 13) return std::nullopt;
    // The title offset is little-endian at bytes 11 and 12. For example, 0x20 and 0x01 give 0x120
    // = 288. There, a length byte precedes the text, with 0xFF meaning none.
    const std::size_t offset = bytes[11] | static_cast<std::size_t>(bytes[12]) << 8;
    if (offset == 0xFFFF || offset >= bytes.size() || bytes[offset] == 0xFF) return std::nullopt;
    // The length is cut to the bytes left after the length byte.
    const std::size_t length = std::min<std::size_t>(bytes[offset], bytes.size() - offset - 1);
    return bytesText(bytes, offset + 1, length);
}

std::optional<std::string> midTitle(ByteSpan bytes) {
    std::size_t pos = findBytes(bytes, "MThd", 0);
    if (pos == std::string_view::npos) return std::nullopt;
    // The track is searched from 14 bytes past the header tag. Adding 8 then skips the "MTrk" tag
    // and the track length.
    pos = findBytes(bytes, "MTrk", pos + 4 + 10);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += 8;
    // Data bytes before any status byte are read as note-ons. System statuses (0xF0 and up) do not
    // replace the running status.
    std::uint8_t running = 0x90;
    while (true) {
        if (!readVarLength(bytes, pos) || pos >= bytes.size()) return std::nullopt;
        std::uint8_t status = bytes[pos];
        if (status & 0x80) {
            ++pos;
            if (status < 0xF0) running = status;
        } else {
            status = running;
        }
        switch (status >> 4) {
        case 0x8:
        case 0x9:
        case 0xA:
        case 0xB:
        // Channel messages are skipped by their data bytes: two for most, one for program change
        // and channel pressure.
        case 0xE: pos += 2; continue;
        case 0xC:
        case 0xD: pos += 1; continue;
        default: break;
        }
        if (status == 0xF0 || status == 0xF7) {
            const auto length = readVarLength(bytes, pos);
            if (!length) return std::nullopt;
            pos += *length;
            continue;
        }
        // Any other system status, or a meta event cut off at the end, ends the search with no
        // title.
        if (status != 0xFF || pos >= bytes.size()) return std::nullopt;
        const std::uint8_t type = bytes[pos++];
        const auto length = readVarLength(bytes, pos);
        // The end-of-track event ends the search, so only the first track's track-name event is
        // used.
        if (!length || type == 0x2F) return std::nullopt;
        if (type == 0x03) {
            if (*length > bytes.size() - pos) return std::nullopt;
            const std::string name = bytesText(bytes, pos, *length);
            return std::string(text::truncate(name, 255));
        }
        pos += *length;
        if (pos > bytes.size()) return std::nullopt;
    }
}

std::optional<std::string> rcpTitle(ByteSpan bytes) {
    std::size_t pos = findBytes(bytes, "RCM-", 0);
    if (pos == std::string_view::npos) return std::nullopt;
    // The 64-byte title field starts 32 bytes after the start of the "RCM-" tag.
    pos += 4 + 28;
    if (pos > bytes.size() || bytes.size() - pos < 64) return std::nullopt;
    std::string title = bytesText(bytes, pos, 64);
    // The title is cut at the first NUL; when there is none, find gives npos and min keeps all 64
    // bytes.
    title.resize(std::min(title.size(), title.find('\0')));
    return std::string(text::truncate(title, 63));
}

std::optional<std::string> peek_fm_title(const std::filesystem::path& path, MessageBuffer& msgbuf) {
    return peekWith(path, msgbuf, fmTitle);
}
std::optional<std::string> peek_mid_title(const std::filesystem::path& path, MessageBuffer& msgbuf) {
    return peekWith(path, msgbuf, midTitle);
}
std::optional<std::string> peek_rcp_title(const std::filesystem::path& path, MessageBuffer& msgbuf) {
    return peekWith(path, msgbuf, rcpTitle);
}

std::string selectedFileTitle(const std::string& path, MessageBuffer& msgbuf) {
    // The type by the name as it reads, in either code, as the sample album finds its songs.
    const std::string name = std::filesystem::path(path).filename().native();
    std::optional<std::string> title;
    // The checks go in order "fm", "mid", "rcp". The title read is CP932 and is converted to UTF-8
    // for the label.
    if (platform::files::matchesWildcard("*fm", name))
        title = peek_fm_title(path, msgbuf);
    else if (platform::files::matchesWildcard("*mid", name))
        title = peek_mid_title(path, msgbuf);
    else if (platform::files::matchesWildcard("*rcp", name))
        title = peek_rcp_title(path, msgbuf);
    else
        return {};
    return title ? text::toUtf8(*title) : std::string("no title");
}

}  // namespace synth::app
