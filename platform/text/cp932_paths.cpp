#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"
#include "platform/text/alignment.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::text {

namespace {

using detail::kStandIn;

// A folder on disk whose entries are looked up. Reached from the one before it, it is held open,
// so a look-up in it costs one step however deep it lies; given by its path (or where it could
// not be opened), it is looked up by its path.
class Folder {
public:
    // The folder `path` names: with its final '/', or empty for the current folder.
    explicit Folder(std::string_view path) : path_(path) {}

    // Whether the entry `name` is there (a link counts, wherever it leads; an empty name is the
    // folder itself).
    bool has(std::string_view name) const {
        if (missing_) return false;
        const auto [seen, first] = seen_.try_emplace(std::string(name), false);
        if (first) {
            struct stat st {};
            seen->second = handle_ ? name.empty() || ::fstatat(handle_->fd, seen->first.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                   : ::lstat((path_ + seen->first).c_str(), &st) == 0;
        }
        return seen->second;
    }

    // The folder the entry `name` leads to, held open (an empty name: this one, or the root after
    // the empty first name of an absolute path).
    Folder enter(std::string_view name) const {
        Folder next(path_ + std::string(name) + "/");
        next.missing_ = missing_;
        if (missing_) return next;
        if (name.empty() && handle_) {
            next.handle_ = handle_;
            next.identity_ = identity_;
            return next;
        }
        const int fd = handle_ ? ::openat(handle_->fd, std::string(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                               : ::open(next.path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) next.handle_ = std::make_shared<const Handle>(fd);
        else if (errno == ENOENT || errno == ENOTDIR) next.missing_ = true;
        return next;
    }

    // Looked up by its path from now on, its handle given back.
    void letGo() { handle_.reset(); }

    // The same for every path that leads here (through links), or nullopt.
    std::optional<std::pair<dev_t, ino_t>> identity() const {
        if (!identity_ && !missing_) {
            struct stat st {};
            if (handle_ ? ::fstat(handle_->fd, &st) == 0 : ::stat(path_.empty() ? "." : path_.c_str(), &st) == 0)
                identity_ = std::pair(st.st_dev, st.st_ino);
        }
        return identity_;
    }

    // The names of its entries, read once.
    const std::vector<std::string>& names() const {
        if (listed_ || missing_) return names_;
        listed_ = true;
        const int fd = handle_ ? ::openat(handle_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(path_.empty() ? "." : path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return names_;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return names_;
        }
        while (const dirent* it = ::readdir(dir))
            if (const std::string_view name = it->d_name; name != "." && name != "..") names_.emplace_back(name);
        ::closedir(dir);
        return names_;
    }

private:
    struct Handle {
        int fd;
        explicit Handle(int f) : fd(f) {}
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { ::close(fd); }
    };

    std::string path_;
    std::shared_ptr<const Handle> handle_;  // shared by the levels an empty name adds
    bool missing_ = false;                  // known not to be there
    mutable std::optional<std::pair<dev_t, ino_t>> identity_;
    mutable bool listed_ = false;
    mutable std::vector<std::string> names_;
    mutable std::unordered_map<std::string, bool> seen_;  // what has() found
};

std::string entryIn(const Folder& folder, std::string_view cp932Name) {
    auto utf8 = cp932ToUtf8(cp932Name, Conversion::Strict);
    if (!utf8) return std::string(cp932Name);
    if (*utf8 == cp932Name) return *utf8;
    if (folder.has(cp932Name)) return std::string(cp932Name);
    return *utf8;
}

// The CP932 name that entryOnDisk leads back to `nameOnDisk` in `folder` from.
std::optional<std::string> cp932NameIn(const Folder& folder, std::string_view nameOnDisk) {
    if (!isUtf8(nameOnDisk)) return std::string(nameOnDisk);
    auto bytes = utf8ToCp932(nameOnDisk, Conversion::Strict);
    if (!bytes || *bytes == nameOnDisk) return bytes;
    // A twin named by those bytes takes them; some characters read back as others.
    if (entryIn(folder, *bytes) != nameOnDisk) return std::nullopt;
    return bytes;
}

std::optional<std::string> cp932NameOrBytesIn(const Folder& folder, std::string_view nameOnDisk, NoCp932Form noForm) {
    if (auto name = cp932NameIn(folder, nameOnDisk)) return name;
    auto bytes = utf8ToCp932(nameOnDisk, Conversion::Strict);
    if (!bytes) {
        if (noForm == NoCp932Form::Fails) return std::nullopt;
        return std::string(nameOnDisk);
    }
    if (folder.has(nameOnDisk)) return std::string(nameOnDisk);
    return bytes;
}

// f(folder on disk with its final '/', part) for each '/'-separated part of `pathOnDisk`, the
// results joined by '/'; nullopt as soon as f gives nullopt.
template <typename F>
std::optional<std::string> mapParts(std::string_view pathOnDisk, F&& f) {
    std::string out;
    out.reserve(pathOnDisk.size());
    for (std::size_t from = 0;;) {
        const std::size_t slash = pathOnDisk.find('/', from);
        const std::string_view part =
            pathOnDisk.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        std::optional<std::string> name = f(pathOnDisk.substr(0, from), part);
        if (!name) return std::nullopt;
        out += *name;
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

}  // namespace

std::string entryOnDisk(std::string_view folder, std::string_view cp932Name) { return entryIn(Folder(folder), cp932Name); }

std::string cp932PathOnDisk(std::string_view cp932Path) {
    std::string out;
    out.reserve(cp932Path.size());
    // '/' is never part of a multi-byte character in UTF-8 nor a trail byte in CP932.
    for (std::size_t from = 0;;) {
        const std::size_t slash = cp932Path.find('/', from);
        const std::size_t end = slash == std::string_view::npos ? cp932Path.size() : slash;
        out += entryOnDisk(out, cp932Path.substr(from, end - from));
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

std::optional<std::string> cp932PathOf(std::string_view pathOnDisk) {
    return mapParts(pathOnDisk, [](std::string_view folder, std::string_view part) { return cp932NameIn(Folder(folder), part); });
}

std::optional<std::string> cp932NameOrBytesOf(std::string_view folder, std::string_view nameOnDisk, NoCp932Form noForm) {
    return cp932NameOrBytesIn(Folder(folder), nameOnDisk, noForm);
}

std::optional<std::string> cp932PathOrBytesOf(std::string_view pathOnDisk, NoCp932Form noForm) {
    return mapParts(pathOnDisk, [noForm](std::string_view folder, std::string_view part) {
        return cp932NameOrBytesIn(Folder(folder), part, noForm);
    });
}

namespace {

// The characters that CP932 has under two or three codes (NEC's and IBM's copies of one set):
// a name on disk may hold any of them.
bool hasTwinCodes(std::string_view utf8) {
    static const std::unordered_set<std::string> twins = [] {
        std::unordered_map<std::string, int> seen;
        const std::vector<std::string>& readings = detail::codeReadings();
        for (std::size_t code = 256; code < readings.size(); ++code)
            if (!readings[code].empty() && readings[code] != kStandIn) ++seen[readings[code]];
        std::unordered_set<std::string> more;
        for (const auto& [character, count] : seen)
            if (count > 1) more.insert(character);
        return more;
    }();
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        if (twins.contains(std::string(utf8.substr(at, end - at)))) return true;
        at = end;
    }
    return false;
}

// The entries that `name` (as it reads, UTF-8) may reach in `folder`, in the order they are
// tried: its UTF-8 bytes as typed, the CP932 bytes of its composed form, then entries that read
// as it under another code of one of its characters, in byte order. Only those there.
std::vector<std::string> entriesReadingAs(const Folder& folder, std::string_view name) {
    std::vector<std::string> found;
    if (name.empty() || name.find(kStandIn) != std::string_view::npos) return found;
    if (folder.has(name)) found.emplace_back(name);
    const std::string composed = composedText(name);
    if (composed != name && folder.has(composed)) found.push_back(composed);
    auto cp932 = utf8ToCp932(composed, Conversion::Strict);
    if (!cp932) return found;
    if (*cp932 != composed && folder.has(*cp932)) found.push_back(*cp932);
    if (!hasTwinCodes(composed)) return found;
    std::vector<std::string> others;
    for (const std::string& entry : folder.names())
        if (entry.size() == cp932->size() && entry != *cp932 && !isUtf8(entry) && toUtf8(entry) == composed) others.push_back(entry);
    std::ranges::sort(others);
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// One way a level of a path may be stored: its bytes as kept, and the entry on disk they reach.
struct Choice {
    std::string stored, entry;
};

constexpr std::size_t kMostHeld = 256;

// A path found level by level: the stored bytes of each level, and whether every entry is there.
struct FoundPath {
    std::vector<std::string> stored;
    bool there = false;
};

// The first path whose every entry is there, taking at each level its choices in order:
// choicesIn(level, folder) gives them for a level in a folder (an empty first name of an absolute
// path is the root). Where none is, the path of each level's first choice (as far as a level has
// any). A search in depth, without a call per level, that tries a folder at a level once however
// many links lead to it and ends as soon as nothing is left to try.
template <class ChoicesIn>
FoundPath firstPathThere(std::size_t levels, Folder start, ChoicesIn&& choicesIn) {
    struct Level {
        Folder folder;
        std::vector<Choice> choices;
        std::size_t next = 0;
    };
    FoundPath first;  // each level's first choice
    std::optional<Folder> firstStop;  // the folder below the first choice that is not there
    std::vector<Level> path;
    std::set<std::tuple<std::size_t, dev_t, ino_t>> tried;  // a level in a folder where nothing below is there
    std::size_t untried = 0;  // levels in `path` with choices left
    const auto push = [&](Folder folder, std::vector<Choice> choices) {
        if (!choices.empty()) ++untried;
        path.push_back({std::move(folder), std::move(choices), 0});
    };
    bool leftmost = true;  // every level so far at its first choice
    std::vector<Choice> choices = choicesIn(0, start);
    push(std::move(start), std::move(choices));
    while (levels > 0) {
        Level& level = path.back();
        const std::size_t depth = path.size() - 1;
        if (level.next == level.choices.size()) {
            if (untried == 0) break;
            if (const auto id = level.folder.identity()) tried.emplace(depth, id->first, id->second);
            path.pop_back();
            leftmost = false;
            continue;
        }
        const Choice& choice = level.choices[level.next++];
        if (level.next == level.choices.size()) --untried;
        const bool firstChoice = leftmost && level.next == 1;
        leftmost = firstChoice;
        if (firstChoice) first.stored.push_back(choice.stored);
        if (!(depth == 0 && choice.entry.empty()) && !level.folder.has(choice.entry)) {
            if (firstChoice && depth + 1 < levels) firstStop = level.folder.enter(choice.entry);
            leftmost = false;
            continue;
        }
        if (depth + 1 == levels) {
            FoundPath found{{}, true};
            for (const Level& l : path) found.stored.push_back(l.choices[l.next - 1].stored);
            return found;
        }
        Folder next = level.folder.enter(choice.entry);
        if (!tried.empty())
            if (const auto id = next.identity(); id && tried.contains({depth + 1, id->first, id->second})) continue;
        choices = choicesIn(depth + 1, next);
        push(std::move(next), std::move(choices));
        // Each level held open costs the program a file handle: the deepest few hundred are held,
        // the search seldom goes back further.
        if (path.size() > kMostHeld) path[path.size() - 1 - kMostHeld].folder.letGo();
    }
    // None is there: each level's first choice, on below where the search left it.
    path.clear();
    if (firstStop) {
        Folder folder = std::move(*firstStop);
        while (first.stored.size() < levels) {
            choices = choicesIn(first.stored.size(), folder);
            if (choices.empty()) break;
            first.stored.push_back(std::move(choices.front().stored));
            folder = folder.enter(choices.front().entry);
        }
    }
    return first;
}

// The characters of one name of a loaded path, as the box showed them.
std::vector<LoadedCharacter> nameCharacters(std::string_view stored, std::string_view onDisk, PathBytes kind) {
    std::vector<LoadedCharacter> characters;
    if (kind == PathBytes::OnDisk && isUtf8(stored)) {
        for (std::size_t at = 0; at < stored.size();) {
            std::size_t end = at + 1;
            while (end < stored.size() && (static_cast<unsigned char>(stored[end]) & 0xC0) == 0x80) ++end;
            characters.push_back({std::string(stored.substr(at, end - at)), std::string(stored.substr(at, end - at))});
            at = end;
        }
        return characters;
    }
    const std::string shown = nameForDisplay(onDisk);
    if (shown == toUtf8(stored)) return cp932Characters(stored);
    // A CP932 path's name kept as the bytes of a UTF-8 name: one piece, read as the entry reads.
    if (!stored.empty()) characters.push_back({std::string(stored), shown});
    return characters;
}

// The fewest bytes the character `character` (UTF-8) of a path box's text takes in any name
// stored for it: its UTF-8 bytes, any CP932 code that reads as it (one byte or two), or the code
// the converter gives it where that reads as a neighbour ("〜" as 81 60, "¥" as 5c); a stand-in
// is the one byte it stood for.
std::size_t leastBytesOf(std::string_view character) {
    if (character.size() == 1 || character == kStandIn) return 1;
    static const std::unordered_map<std::string, std::size_t> shortestCode = [] {
        std::unordered_map<std::string, std::size_t> shortest;
        const std::vector<std::string>& readings = detail::codeReadings();
        // In code order: a single byte before any pair.
        for (std::size_t code = 0; code < readings.size(); ++code)
            if (!readings[code].empty() && readings[code] != kStandIn) shortest.try_emplace(readings[code], code < 256 ? 1 : 2);
        return shortest;
    }();
    if (const auto code = shortestCode.find(std::string(character)); code != shortestCode.end())
        return std::min(code->second, character.size());
    const auto form = utf8ToCp932(character, Conversion::Strict);
    return form ? std::min(form->size(), character.size()) : character.size();
}

// Why the text of a path box can be stored in no path within the limits, before anything is
// matched or read: by the fewest bytes each character takes (a mark that composes with the one
// before it counts with it), a name or a path that no disk holds, else one over the box's cap.
// The count stops past kMostPathBytes, so a paste of any length costs little.
std::optional<PathRefusal> refusedUnread(std::string_view typed, const PathCap& cap) {
    std::size_t path = 0, name = 0;
    const std::string composed = composedText(typed);
    for (std::size_t at = 0; at < composed.size();) {
        std::size_t end = at + 1;
        while (end < composed.size() && (static_cast<unsigned char>(composed[end]) & 0xC0) == 0x80) ++end;
        const std::size_t bytes = leastBytesOf(std::string_view(composed).substr(at, end - at));
        path += bytes;
        name = composed[at] == '/' ? 0 : name + bytes;
        if (path > kMostPathBytes || name > kMostNameBytes) return PathRefusal::TooLong;
        at = end;
    }
    if (path > cap.bytes + (cap.finalSlash == PathCap::FinalSlash::Free && composed.ends_with('/') ? 1 : 0))
        return PathRefusal::OverCap;
    return std::nullopt;
}

}  // namespace

std::string shownPathOnDisk(std::string_view shown) {
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : std::filesystem::path(shown).lexically_normal().relative_path())
        if (!part.empty()) parts.push_back(part.native());
    if (parts.empty()) return "/";
    // Of entries that read alike (twins in two codes), the first that holds the rest.
    const FoundPath path = firstPathThere(parts.size(), Folder("/"), [&](std::size_t level, const Folder& folder) {
        std::vector<Choice> choices;
        for (std::string& entry : entriesReadingAs(folder, parts[level])) choices.push_back({entry, entry});
        return choices;
    });
    if (!path.there) return {};
    std::string onDisk;
    for (const std::string& entry : path.stored) onDisk += "/" + entry;
    return onDisk;
}

bool PathCap::holds(std::string_view path) const {
    return path.size() - (finalSlash == FinalSlash::Free && path.ends_with('/') ? 1 : 0) <= bytes;
}

std::expected<std::string, PathRefusal> editedPathOrRefusal(std::string_view loaded, std::string_view typed, PathBytes kind,
                                                            PathCap cap) {
    constexpr std::size_t none = std::string_view::npos;
    // Found before anything is matched or read: a paste of a line box's length costs nothing more.
    if (const auto refusal = refusedUnread(typed, cap)) return std::unexpected(*refusal);
    // The loaded path's names, each with the characters the box showed for it.
    struct Name {
        std::string_view stored;
        bool utf8;  // a name on disk in UTF-8: typed text joins it in UTF-8
        std::vector<LoadedCharacter> characters;
        std::string shown;
    };
    std::vector<Name> names;
    Folder loadedFolder("");
    for (std::string_view stored : splitAt(loaded, '/')) {
        std::string onDisk = kind == PathBytes::OnDisk ? std::string(stored) : entryIn(loadedFolder, stored);
        Name name{stored, kind == PathBytes::OnDisk && isUtf8(stored), nameCharacters(stored, onDisk, kind), {}};
        for (const LoadedCharacter& c : name.characters) name.shown += c.shown;
        names.push_back(std::move(name));
        if (kind == PathBytes::Cp932) loadedFolder = loadedFolder.enter(onDisk);
    }

    // The path's characters matched to the text as a whole, '/' among them, as a text box's are:
    // each name keeps the bytes of its own characters that the edit left, wherever they now stand.
    std::vector<LoadedCharacter> characters;
    std::vector<std::pair<std::size_t, std::size_t>> owner;  // name and character, or none for a '/'
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (n > 0) {
            characters.push_back({"/", "/"});
            owner.emplace_back(none, none);
        }
        for (std::size_t c = 0; c < names[n].characters.size(); ++c) {
            characters.push_back(names[n].characters[c]);
            owner.emplace_back(n, c);
        }
    }
    // A lead byte cut from its trail (at the end of a name, say) pairs with a byte that can follow
    // it (a letter, or any character past ASCII in either code; not a '/', a digit or a '.'):
    // where the match keeps one so, the text is matched again without it, as in a text box.
    const auto [runs, leadFollowed] = detail::matchEditLeadsAlone(characters, typed);
    // The new path's names: each lists its loaded characters kept (the name and the character)
    // and its typed text (no character).
    struct Piece {
        std::size_t name = none, character = none;
        std::string typed;
    };
    std::vector<std::vector<Piece>> edited(1);
    std::vector<bool> kept(characters.size(), false);
    for (const EditRun& run : runs) {
        for (std::size_t k = run.first; k < run.last; ++k) {
            kept[k] = true;
            if (owner[k].first == none) edited.emplace_back();
            else edited.back().push_back({owner[k].first, owner[k].second, {}});
        }
        for (std::size_t at = 0; at < run.typed.size();) {
            const std::size_t slash = std::min(run.typed.find('/', at), run.typed.size());
            if (slash > at) edited.back().push_back({none, none, run.typed.substr(at, slash - at)});
            if (slash < run.typed.size()) edited.emplace_back();
            at = slash + 1;
        }
    }
    // A character in a code other than the one typing gives, deleted where an alike one is typed
    // (moved, say), lends it its bytes, as in a text box; the earliest first.
    std::unordered_map<std::string_view, std::deque<std::size_t>> lenders;
    for (std::size_t k = 0; k < characters.size(); ++k)
        if (!kept[k] && owner[k].first != none && detail::inAnotherCode(characters[k]))
            lenders[characters[k].shown].push_back(k);
    // The bytes of the loaded characters that read alike under other bytes (two codes of one
    // character, stand-ins): where one is kept, the edit could as well have kept another.
    std::unordered_map<std::string, std::vector<std::string_view>> alike;
    for (const Name& name : names)
        for (const LoadedCharacter& c : name.characters)
            if (auto& codes = alike[c.shown]; std::ranges::find(codes, c.bytes) == codes.end()) codes.push_back(c.bytes);

    // Each new name as the box reads it and as its pieces join, worked out once.
    struct NewName {
        bool empty = false;
        bool standInTyped = false;
        bool whole = false;  // a loaded name's characters, all kept in order, nothing typed
        std::string text, composed;
        std::optional<std::string> joined;  // kept bytes with the typed text joined in their code
        struct Alike {
            std::size_t at, size;                // a kept character's bytes in `joined`
            std::vector<std::string_view> codes;  // its own first, then those of the alike ones
        };
        std::vector<Alike> others;  // the kept characters that read alike under other bytes
        std::vector<std::string_view> alikeNames;  // left whole: the loaded names that read as it
    };
    std::vector<NewName> newNames;
    for (const std::vector<Piece>& pieces : edited) {
        NewName name;
        name.empty = pieces.empty();
        const std::size_t n = pieces.empty() ? none : pieces.front().name;
        name.whole = n != none && pieces.size() == names[n].characters.size();
        for (std::size_t p = 0; name.whole && p < pieces.size(); ++p) name.whole = pieces[p].name == n && pieces[p].character == p;
        bool inUtf8 = false, inCp932 = false;
        for (const Piece& piece : pieces) {
            if (piece.name == none) continue;
            const std::string& bytes = names[piece.name].characters[piece.character].bytes;
            if (std::ranges::any_of(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                (names[piece.name].utf8 ? inUtf8 : inCp932) = true;  // ASCII joins either code
        }
        if (!(inUtf8 && inCp932)) name.joined.emplace();
        for (const Piece& piece : pieces) {
            if (piece.name != none) {
                const LoadedCharacter& c = names[piece.name].characters[piece.character];
                name.text += c.shown;
                if (!name.joined) continue;
                if (const auto& codes = alike[c.shown]; codes.size() > 1) {
                    NewName::Alike other{name.joined->size(), c.bytes.size(), {c.bytes}};
                    for (const std::string_view code : codes)
                        if (code != c.bytes) other.codes.push_back(code);
                    name.others.push_back(std::move(other));
                }
                *name.joined += c.bytes;
                continue;
            }
            name.text += piece.typed;
            name.standInTyped = name.standInTyped || piece.typed.find(kStandIn) != std::string::npos;
            if (!name.joined) continue;
            if (name.standInTyped) {
                name.joined.reset();
            } else if (!inCp932 && kind == PathBytes::OnDisk) {
                *name.joined += piece.typed;
            } else {
                const std::string typedText = composedText(piece.typed);
                for (std::size_t at = 0; name.joined && at < typedText.size();) {
                    std::size_t end = at + 1;
                    while (end < typedText.size() && (static_cast<unsigned char>(typedText[end]) & 0xC0) == 0x80) ++end;
                    const std::string_view character = std::string_view(typedText).substr(at, end - at);
                    at = end;
                    if (const auto lender = lenders.find(character); lender != lenders.end() && !lender->second.empty()) {
                        *name.joined += characters[lender->second.front()].bytes;
                        lender->second.pop_front();
                    } else if (auto cp932 = utf8ToCp932(character, Conversion::Strict)) {
                        *name.joined += *cp932;
                    } else {
                        name.joined.reset();
                    }
                }
            }
        }
        if (!name.joined) name.others.clear();
        if (name.whole)
            for (const Name& other : names)
                if (other.shown == names[n].shown && other.stored != names[n].stored &&
                    std::ranges::find(name.alikeNames, other.stored) == name.alikeNames.end())
                    name.alikeNames.push_back(other.stored);
        name.composed = composedText(name.text);
        newNames.push_back(std::move(name));
    }

    // What each new name may be stored as, in the order tried, in a folder on disk; empty when it
    // cannot be stored.
    const auto onDiskIn = [&](const Folder& folder, const std::string& bytes) {
        return kind == PathBytes::OnDisk ? bytes : entryIn(folder, bytes);
    };
    const auto choicesIn = [&](std::size_t level, const Folder& folder) -> std::vector<Choice> {
        const NewName& name = newNames[level];
        if (name.empty) return {{"", ""}};
        std::vector<Choice> found;
        const auto add = [&](std::string stored) {
            if (std::ranges::any_of(found, [&](const Choice& c) { return c.stored == stored; })) return;
            std::string entry = onDiskIn(folder, stored);
            found.push_back({std::move(stored), std::move(entry)});
        };
        const auto reads = [&](const std::string& stored) { return composedText(nameForDisplay(onDiskIn(folder, stored))) == name.composed; };
        // A name whose characters were all kept in order, nothing typed into it, keeps its bytes
        // while they still read as it did where it now stands (moved to another folder, a CP932
        // name kept as the bytes of a UTF-8 one may read otherwise); else it is found as typed.
        const bool wholeReads = name.whole && reads(*name.joined);
        if (wholeReads) add(*name.joined);
        const bool joinedReads = name.joined && (wholeReads || reads(*name.joined));
        if (joinedReads && folder.has(onDiskIn(folder, *name.joined))) add(*name.joined);
        // The same with alike characters' bytes where it kept one, where such an entry is there.
        if (!name.others.empty()) {
            std::vector<std::size_t> code(name.others.size(), 0);
            for (int tries = 0; tries < 64; ++tries) {
                std::size_t o = 0;
                while (o < code.size() && ++code[o] == name.others[o].codes.size()) code[o++] = 0;
                if (o == code.size()) break;
                std::string bytes;
                std::size_t from = 0;
                for (std::size_t k = 0; k < code.size(); ++k) {
                    bytes.append(*name.joined, from, name.others[k].at - from);
                    bytes += name.others[k].codes[code[k]];
                    from = name.others[k].at + name.others[k].size;
                }
                bytes.append(*name.joined, from);
                if (reads(bytes) && folder.has(onDiskIn(folder, bytes))) add(std::move(bytes));
            }
        }
        if (wholeReads)
            for (const std::string_view other : name.alikeNames)
                if (const std::string bytes(other); reads(bytes) && folder.has(onDiskIn(folder, bytes))) add(bytes);
        // Then the entries that read as it (a name left whole, too: its folder may hold it only
        // under another code).
        for (const std::string& entry : entriesReadingAs(folder, name.text))
            add(kind == PathBytes::OnDisk ? entry : *cp932NameOrBytesIn(folder, entry, NoCp932Form::KeepsItsBytes));
        if (!found.empty()) return found;
        if (kind == PathBytes::OnDisk && name.text.find(kStandIn) == std::string::npos) {
            add(name.text);  // to be made: UTF-8
        } else if (joinedReads) {
            add(*name.joined);
        } else if (auto form = utf8ToCp932(name.composed, Conversion::Strict); form && reads(*form)) {
            add(*form);  // kept bytes that cannot join the typed text give way to the text
        }
        return found;
    };
    // Of the names that read alike (twins in two codes, alike characters kept), the first under
    // which the whole path is there, else each name's first.
    const FoundPath path = firstPathThere(newNames.size(), Folder(""), choicesIn);
    if (path.stored.size() < newNames.size()) {
        // A stand-in the text shows where none was kept: typed, or left where its byte would pair
        // with what the edit put after it.
        if (!newNames[path.stored.size()].standInTyped) return std::unexpected(PathRefusal::CannotHold);
        return std::unexpected(leadFollowed ? PathRefusal::KeptBytePairs : PathRefusal::StandInTyped);
    }
    std::string stored;
    for (std::size_t level = 0; level < path.stored.size(); ++level) {
        if (path.stored[level].size() > kMostNameBytes) return std::unexpected(PathRefusal::TooLong);
        if (level > 0) stored += '/';
        stored += path.stored[level];
    }
    if (stored.size() > kMostPathBytes) return std::unexpected(PathRefusal::TooLong);
    if (cap.of == PathCap::Of::Cp932Form && kind == PathBytes::OnDisk) {
        if (const auto form = cp932PathOf(stored); form && !cap.holds(*form)) return std::unexpected(PathRefusal::OverCap);
    } else if (!cap.holds(stored)) {
        return std::unexpected(PathRefusal::OverCap);
    }
    return stored;
}

std::optional<std::string> editedPath(std::string_view loaded, std::string_view typed, PathBytes kind, PathCap cap) {
    auto stored = editedPathOrRefusal(loaded, typed, kind, cap);
    if (!stored) return std::nullopt;
    return std::move(*stored);
}

}  // namespace platform::text
