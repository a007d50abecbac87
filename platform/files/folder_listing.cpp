/*
 * Lists a folder's subfolders and the regular files matching any of the given wildcard patterns,
 * and sorts them: folders first, then by the shown name with case folded, then by the bytes on
 * disk. Each name, and its display reading when it is not UTF-8, is packed into one text buffer
 * that entries address by offset and size. Sort keys live in a second buffer only while read runs.
 * A ".." entry goes first unless the folder is the root, and find looks an entry up by its bytes
 * on disk.
 */
#include "platform/files/folder_listing.h"

#include "platform/text/cp932.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

namespace platform::files {

namespace {

// Lowers capitals of ASCII, Latin-1 (not 0xD7), Greek (not 0x3A2), Cyrillic and full-width Latin.
// For example U+0416 becomes U+0436, and U+0401, in the 0x400–0x40F block, becomes U+0451.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;      // Latin-1
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;   // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                  // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                // full-width Latin
    return c;
}

bool takesEveryFile(const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    // "*.*" is every file on Windows, also one without a dot.
    return std::ranges::any_of(patterns, [](const std::string& p) { return p == "*" || p == "*.*"; });
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Appends `utf8` folded (foldedForSort) to `out`.
void appendFolded(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length: 0xD0 gives 2, 0xE3 gives 3. A stray
        // continuation byte (0x80–0xBF) gives 1.
        const std::size_t width = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (width == 1 || i + width > utf8.size()) {  // not UTF-8: kept as it is
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // 0x7F >> width keeps the lead byte's payload bits. For D0 96 that is 0x10, then (0x10 <<
        // 6) | 0x16 = 0x416.
        char32_t c = b & (0x7F >> width);
        for (std::size_t k = 1; k < width; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        const char32_t f = folded(c);
        // An unchanged character copies its original bytes, so a sequence with bad continuation
        // bytes passes through untouched.
        if (f == c) out.append(utf8.substr(i, width));
        else text::appendUtf8(out, f);
        i += width;
    }
}

}  // namespace

std::string foldedForSort(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendFolded(out, utf8);
    return out;
}

std::expected<FolderListing, FileError> FolderListing::read(const std::string& folder,
                                                            const std::vector<std::string>& patterns) {
    // The unique_ptr closes the folder on every return, the error returns included.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::unexpected(fileError(errno, "open folder", folder));
    const int fd = dirfd(dir.get());
    const bool everyFile = takesEveryFile(patterns);

    FolderListing out;
    // Sort keys live only while sorting.
    struct Key {
        std::uint32_t at;
        std::uint32_t size;
        std::uint32_t entry;
    };
    std::string keys;
    std::vector<Key> order;
    constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max() - 4096;
    for (;;) {
        // errno is cleared so that a null readdir can be told apart: end of listing, or a failed
        // read.
        errno = 0;
        const dirent* d = readdir(dir.get());
        if (!d) {
            if (errno != 0) return std::unexpected(fileError(errno, "read folder", folder));
            break;
        }
        const std::string_view name(d->d_name);
        // This also drops "." and "..". The ".." entry is added after sorting.
        if (name.empty() || name.front() == '.') continue;
        bool isFolder = d->d_type == DT_DIR;
        // DT_UNKNOWN comes from file systems that leave d_type empty. fstatat with flags 0 follows
        // a link, so a link counts as whatever it leads to.
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st;
            if (fstatat(fd, d->d_name, &st, 0) != 0) continue;  // a link that leads nowhere
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            isFolder = S_ISDIR(st.st_mode);
        } else if (d->d_type != DT_DIR && d->d_type != DT_REG) {
            continue;
        }
        // Folders are listed whatever the patterns say.
        if (!isFolder && !everyFile &&
            std::ranges::none_of(patterns, [&](const std::string& p) { return matchesWildcard(p, name); }))
            continue;
        // Offsets and key spans are stored as uint32. This stops the listing before either buffer
        // could outgrow them, allowing four bytes per name byte.
        if (out.text_.size() + 4 * name.size() > kMaxText || keys.size() + 4 * name.size() > kMaxText)
            return std::unexpected(fileError(EOVERFLOW, "list folder", folder));

        Entry e;
        e.folder = isFolder;
        e.name = static_cast<std::uint32_t>(out.text_.size());
        e.nameSize = static_cast<std::uint16_t>(name.size());
        out.text_.append(name);
        // A UTF-8 name serves as its own shown text and is not stored twice.
        if (text::isUtf8(name)) {
            e.shown = e.name;
            e.shownSize = e.nameSize;
        } else {
            const std::string shown = text::nameForDisplay(name);
            e.shown = static_cast<std::uint32_t>(out.text_.size());
            e.shownSize = static_cast<std::uint16_t>(shown.size());
            out.text_.append(shown);
        }
        const std::size_t keyAt = keys.size();
        // The key is folded from the shown reading, so a CP932 name sorts among UTF-8 names by how
        // it reads.
        appendFolded(keys, out.text(e.shown, e.shownSize));
        order.push_back({static_cast<std::uint32_t>(keyAt), static_cast<std::uint32_t>(keys.size() - keyAt),
                         static_cast<std::uint32_t>(out.entries_.size())});
        out.entries_.push_back(e);
    }
    dir.reset();

    // Folders first; each part by the name shown, case ignored, then by the bytes.
    const std::string_view keyText(keys);
    std::ranges::sort(order, [&](const Key& a, const Key& b) {
        const Entry& ea = out.entries_[a.entry];
        const Entry& eb = out.entries_[b.entry];
        // True when a is the folder, which puts folders before files.
        if (ea.folder != eb.folder) return ea.folder;
        if (const int c = keyText.substr(a.at, a.size).compare(keyText.substr(b.at, b.size)); c != 0) return c < 0;
        // The byte tie-break makes the order total: names that differ only in ASCII case still
        // sort the same way every time.
        return out.name(a.entry) < out.name(b.entry);
    });
    std::vector<Entry> sorted;
    const bool root = folder.find_first_not_of('/') == std::string::npos;
    sorted.reserve(order.size() + (root ? 0 : 1));
    if (!root) {
        Entry up;
        up.folder = true;
        up.name = up.shown = static_cast<std::uint32_t>(out.text_.size());
        up.nameSize = up.shownSize = 2;
        out.text_.append("..");
        sorted.push_back(up);
    }
    for (const Key& k : order) sorted.push_back(out.entries_[k.entry]);
    out.entries_ = std::move(sorted);
    out.text_.shrink_to_fit();
    return out;
}

// A linear search over the bytes on disk, ".." included. It returns npos when nothing matches.
std::size_t FolderListing::find(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (this->name(i) == name) return i;
    return npos;
}

}  // namespace platform::files
