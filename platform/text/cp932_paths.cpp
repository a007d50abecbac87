#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"
#include "platform/text/alignment.h"

#include <algorithm>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::text {

namespace {

bool isThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

std::string entryOnDisk(std::string_view folder, std::string_view cp932Name) {
    auto utf8 = cp932ToUtf8(cp932Name, Conversion::Strict);
    if (!utf8) return std::string(cp932Name);
    if (*utf8 == cp932Name) return *utf8;
    std::string own(folder);
    own += cp932Name;
    if (isThere(own)) return std::string(cp932Name);
    return *utf8;
}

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

namespace {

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

// The CP932 name that entryOnDisk leads back to `nameOnDisk` in `folder` from.
std::optional<std::string> cp932NameOf(std::string_view folder, std::string_view nameOnDisk) {
    if (!isUtf8(nameOnDisk)) return std::string(nameOnDisk);
    auto bytes = utf8ToCp932(nameOnDisk, Conversion::Strict);
    if (!bytes || *bytes == nameOnDisk) return bytes;
    // A twin named by those bytes takes them; some characters read back as others.
    if (entryOnDisk(folder, *bytes) != nameOnDisk) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> cp932PathOf(std::string_view pathOnDisk) { return mapParts(pathOnDisk, cp932NameOf); }

std::optional<std::string> cp932NameOrBytesOf(std::string_view folder, std::string_view nameOnDisk, NoCp932Form noForm) {
    if (auto name = cp932NameOf(folder, nameOnDisk)) return name;
    auto bytes = utf8ToCp932(nameOnDisk, Conversion::Strict);
    if (!bytes) {
        if (noForm == NoCp932Form::Fails) return std::nullopt;
        return std::string(nameOnDisk);
    }
    std::string there(folder);
    there += nameOnDisk;
    if (isThere(there)) return std::string(nameOnDisk);
    return bytes;
}

std::optional<std::string> cp932PathOrBytesOf(std::string_view pathOnDisk, NoCp932Form noForm) {
    return mapParts(pathOnDisk, [noForm](std::string_view folder, std::string_view part) {
        return cp932NameOrBytesOf(folder, part, noForm);
    });
}

namespace {

using detail::kStandIn;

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

// The entries that `name` (as it reads, UTF-8) may reach in `folder` (with its final '/', or
// empty), in the order they are tried: its UTF-8 bytes, its CP932 bytes, then entries that read
// as it under another code of one of its characters, in byte order. Only those there.
std::vector<std::string> entriesReadingAs(std::string_view folder, std::string_view name) {
    std::vector<std::string> found;
    if (name.empty() || name.find(kStandIn) != std::string_view::npos) return found;
    std::string there(folder);
    there += name;
    if (isThere(there)) found.emplace_back(name);
    auto cp932 = utf8ToCp932(name, Conversion::Strict);
    if (!cp932) return found;
    there.resize(folder.size());
    there += *cp932;
    if (*cp932 != name && isThere(there)) found.push_back(*cp932);
    if (!hasTwinCodes(name)) return found;
    std::vector<std::string> others;
    // Read by its bytes: a std::filesystem::path splits the whole folder into names each time.
    const std::string in(folder.empty() ? std::string_view(".") : folder);
    if (DIR* dir = ::opendir(in.c_str())) {
        while (const dirent* it = ::readdir(dir)) {
            std::string entry = it->d_name;
            if (entry.size() == cp932->size() && entry != *cp932 && !isUtf8(entry) && toUtf8(entry) == name) others.push_back(std::move(entry));
        }
        ::closedir(dir);
    }
    std::ranges::sort(others);
    found.insert(found.end(), others.begin(), others.end());
    return found;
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

}  // namespace

std::string shownPathOnDisk(std::string_view shown) {
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : std::filesystem::path(shown).lexically_normal().relative_path())
        if (!part.empty()) parts.push_back(part.native());
    // Of entries that read alike (twins in two codes), the first that holds the rest.
    const auto reach = [&](const auto& self, std::size_t p, const std::string& folder) -> std::optional<std::string> {
        if (p == parts.size()) return folder;
        for (const std::string& entry : entriesReadingAs(folder + "/", parts[p]))
            if (auto path = self(self, p + 1, folder + "/" + entry)) return path;
        return std::nullopt;
    };
    const std::optional<std::string> path = reach(reach, 0, "");
    if (!path) return {};
    return path->empty() ? std::string("/") : *path;
}

std::optional<std::string> editedPath(std::string_view loaded, std::string_view typed, PathBytes kind) {
    constexpr std::size_t none = std::string_view::npos;
    // The loaded path's names, each with the characters the box showed for it.
    struct Name {
        std::string_view stored;
        bool utf8;  // a name on disk in UTF-8: typed text joins it in UTF-8
        std::vector<LoadedCharacter> characters;
        std::string shown;
    };
    std::vector<Name> names;
    std::string loadedFolder;
    for (std::string_view stored : splitAt(loaded, '/')) {
        std::string onDisk = kind == PathBytes::OnDisk ? std::string(stored) : entryOnDisk(loadedFolder, stored);
        Name name{stored, kind == PathBytes::OnDisk && isUtf8(stored), nameCharacters(stored, onDisk, kind), {}};
        for (const LoadedCharacter& c : name.characters) name.shown += c.shown;
        names.push_back(std::move(name));
        loadedFolder += onDisk;
        loadedFolder += '/';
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
    // The new path's names: each lists its loaded characters kept (the name and the character)
    // and its typed text (no character).
    struct Piece {
        std::size_t name = none, character = none;
        std::string typed;
    };
    std::vector<std::vector<Piece>> edited(1);
    std::vector<bool> kept(characters.size(), false);
    for (const EditRun& run : matchEdit(characters, typed)) {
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

    // What each new name may be stored as, in the order tried, given the folder on disk it stands
    // in (with its final '/'); empty when it cannot be stored.
    const auto onDiskIn = [&](const std::string& folder, const std::string& bytes) {
        return kind == PathBytes::OnDisk ? bytes : entryOnDisk(folder, bytes);
    };
    const auto choices = [&](const std::vector<Piece>& pieces, const std::string& folder) -> std::vector<std::string> {
        if (pieces.empty()) return {""};
        // A name whose characters were all kept in order, nothing typed into it, keeps its bytes
        // while they still read as it did where it now stands (moved to another folder, a CP932
        // name kept as the bytes of a UTF-8 one may read otherwise); else it is found as typed.
        const std::size_t n = pieces.front().name;
        bool whole = n != none && pieces.size() == names[n].characters.size();
        for (std::size_t p = 0; whole && p < pieces.size(); ++p) whole = pieces[p].name == n && pieces[p].character == p;
        const std::string stored(whole ? names[n].stored : std::string_view());
        if (whole && nameForDisplay(onDiskIn(folder, stored)) == names[n].shown) return {stored};
        // The text the name reads in the box, and its kept bytes with the typed text joined in
        // their code; nullopt when they cannot be joined so.
        bool inUtf8 = false, inCp932 = false;
        for (const Piece& piece : pieces) {
            if (piece.name == none) continue;
            const std::string& bytes = names[piece.name].characters[piece.character].bytes;
            if (std::ranges::any_of(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                (names[piece.name].utf8 ? inUtf8 : inCp932) = true;  // ASCII joins either code
        }
        std::string text;
        std::optional<std::string> joined = inUtf8 && inCp932 ? std::nullopt : std::optional<std::string>("");
        for (const Piece& piece : pieces) {
            if (piece.name != none) {
                const LoadedCharacter& c = names[piece.name].characters[piece.character];
                text += c.shown;
                if (joined) *joined += c.bytes;
                continue;
            }
            text += piece.typed;
            if (!joined) continue;
            if (piece.typed.find(kStandIn) != std::string::npos) {
                joined.reset();
            } else if (!inCp932 && kind == PathBytes::OnDisk) {
                *joined += piece.typed;
            } else {
                for (std::size_t at = 0; joined && at < piece.typed.size();) {
                    std::size_t end = at + 1;
                    while (end < piece.typed.size() && (static_cast<unsigned char>(piece.typed[end]) & 0xC0) == 0x80) ++end;
                    const std::string_view character = std::string_view(piece.typed).substr(at, end - at);
                    at = end;
                    if (const auto lender = lenders.find(character); lender != lenders.end() && !lender->second.empty()) {
                        *joined += characters[lender->second.front()].bytes;
                        lender->second.pop_front();
                    } else if (auto cp932 = utf8ToCp932(character, Conversion::Strict)) {
                        *joined += *cp932;
                    } else {
                        joined.reset();
                    }
                }
            }
        }
        const bool joinedReads = joined && nameForDisplay(onDiskIn(folder, *joined)) == text;
        std::vector<std::string> found;
        if (joinedReads && isThere(folder + onDiskIn(folder, *joined))) found.push_back(*joined);
        for (const std::string& entry : entriesReadingAs(folder, text)) {
            std::string name = kind == PathBytes::OnDisk ? entry : *cp932NameOrBytesOf(folder, entry, NoCp932Form::KeepsItsBytes);
            if (std::ranges::find(found, name) == found.end()) found.push_back(std::move(name));
        }
        if (!found.empty()) return found;
        if (kind == PathBytes::OnDisk && text.find(kStandIn) == std::string::npos) return {text};  // to be made: UTF-8
        if (joinedReads) return {*joined};
        // Kept bytes that cannot join the typed text give way to the text.
        if (auto form = utf8ToCp932(text, Conversion::Strict); form && nameForDisplay(onDiskIn(folder, *form)) == text) return {*form};
        return {};
    };
    // The names in turn; of entries that read alike (twins in two codes), the first under which the
    // rest of the path is there, else the first.
    struct Reached {
        std::string stored;
        bool there;
    };
    const auto resolve = [&](const auto& self, std::size_t p, const std::string& folder) -> std::optional<Reached> {
        std::optional<Reached> first;
        for (const std::string& name : choices(edited[p], folder)) {
            const std::string entry = onDiskIn(folder, name);
            Reached reached{name, isThere(folder + entry)};
            if (p + 1 < edited.size()) {
                const std::optional<Reached> rest = self(self, p + 1, folder + entry + "/");
                if (!rest) return std::nullopt;
                reached.stored += '/' + rest->stored;
                reached.there = reached.there && rest->there;
            }
            if (reached.there) return reached;
            if (!first) first = std::move(reached);
        }
        return first;
    };
    const std::optional<Reached> path = resolve(resolve, 0, "");
    if (!path) return std::nullopt;
    return path->stored;
}

}  // namespace platform::text
