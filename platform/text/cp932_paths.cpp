#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"
#include "platform/text/alignment.h"

#include <algorithm>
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

constexpr std::string_view kStandIn = "\xEF\xBF\xBD";

// The characters that CP932 has under two or three codes (NEC's and IBM's copies of one set):
// a name on disk may hold any of them.
bool hasTwinCodes(std::string_view utf8) {
    static const std::unordered_set<std::string> twins = [] {
        // Every double-byte code once, each after a line feed, read in one go.
        std::string codes;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                codes += '\n';
                codes += static_cast<char>(lead);
                codes += static_cast<char>(trail);
            }
        }
        std::unordered_map<std::string, int> seen;
        const std::string read = toUtf8(codes);
        for (std::size_t at = 1; at <= read.size();) {
            const std::size_t end = std::min(read.find('\n', at), read.size());
            const std::string character = read.substr(at, end - at);
            if (character != kStandIn) ++seen[character];
            at = end + 1;
        }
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

// The entry that `name` (as it reads, UTF-8) reaches in `folder` (with its final '/', or empty):
// its UTF-8 bytes when there, else its CP932 bytes when there, else an entry that reads as it
// under another code of one of its characters, the first in byte order.
std::optional<std::string> readNameOnDisk(std::string_view folder, std::string_view name) {
    if (name.empty() || name.find(kStandIn) != std::string_view::npos) return std::nullopt;
    std::string there(folder);
    there += name;
    if (isThere(there)) return std::string(name);
    auto cp932 = utf8ToCp932(name, Conversion::Strict);
    if (!cp932) return std::nullopt;
    there.resize(folder.size());
    there += *cp932;
    if (isThere(there)) return cp932;
    if (!hasTwinCodes(name)) return std::nullopt;
    std::optional<std::string> first;
    std::error_code ec;
    const std::filesystem::path in(folder.empty() ? std::string_view(".") : folder);
    for (std::filesystem::directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().native();
        if (entry.size() == cp932->size() && !isUtf8(entry) && toUtf8(entry) == name && (!first || entry < *first))
            first = entry;
    }
    return first;
}

std::vector<std::string_view> partsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        parts.push_back(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return parts;
        from = slash + 1;
    }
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
    std::string out;
    for (const std::filesystem::path& part : std::filesystem::path(shown).lexically_normal().relative_path()) {
        if (part.empty()) continue;
        auto name = readNameOnDisk(out + "/", part.native());
        if (!name) return {};
        out += "/" + *name;
    }
    return out.empty() ? std::string("/") : out;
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
    for (std::string_view stored : partsOf(loaded)) {
        const std::string onDisk = kind == PathBytes::OnDisk ? std::string(stored) : entryOnDisk(loadedFolder, stored);
        Name name{stored, kind == PathBytes::OnDisk && isUtf8(stored), nameCharacters(stored, onDisk, kind), {}};
        for (const LoadedCharacter& c : name.characters) name.shown += c.shown;
        names.push_back(std::move(name));
        loadedFolder += onDisk + "/";
    }
    const std::vector<std::string_view> typedNames = partsOf(typed);

    // The new path's names: one the edit left whole names its loaded name; any other lists its
    // loaded characters kept (the name and the character) and its typed text (no character).
    struct Piece {
        std::size_t name = none, character = none;
        std::string typed;
    };
    struct NewName {
        std::size_t whole = none;
        std::vector<Piece> pieces;
    };
    std::vector<NewName> edited;
    // The typed names [first, last) where the loaded names [from, to) stood, matched character by
    // character, each '/' one of its own.
    const auto matchGap = [&](std::size_t from, std::size_t to, std::size_t first, std::size_t last) {
        if (first == last) return;
        std::vector<LoadedCharacter> characters;
        std::vector<std::pair<std::size_t, std::size_t>> owner;  // name and character, or none for a '/'
        for (std::size_t n = from; n < to; ++n) {
            if (n > from) {
                characters.push_back({"/", "/"});
                owner.emplace_back(none, none);
            }
            for (std::size_t c = 0; c < names[n].characters.size(); ++c) {
                characters.push_back(names[n].characters[c]);
                owner.emplace_back(n, c);
            }
        }
        std::string text;
        for (std::size_t t = first; t < last; ++t) {
            if (t > first) text += '/';
            text += typedNames[t];
        }
        edited.emplace_back();
        for (const EditRun& run : matchEdit(characters, text)) {
            for (std::size_t k = run.first; k < run.last; ++k) {
                if (owner[k].first == none) edited.emplace_back();
                else edited.back().pieces.push_back({owner[k].first, owner[k].second, {}});
            }
            for (std::size_t at = 0; at < run.typed.size();) {
                const std::size_t slash = std::min(run.typed.find('/', at), run.typed.size());
                if (slash > at) edited.back().pieces.push_back({none, none, run.typed.substr(at, slash - at)});
                if (slash < run.typed.size()) edited.emplace_back();
                at = slash + 1;
            }
        }
        // A name whose characters were all kept in order, and nothing typed into it, is left whole.
        for (std::size_t e = edited.size() - (last - first); e < edited.size(); ++e) {
            const std::vector<Piece>& pieces = edited[e].pieces;
            if (pieces.empty() || pieces.front().name == none) continue;
            const std::size_t n = pieces.front().name;
            bool whole = pieces.size() == names[n].characters.size();
            for (std::size_t p = 0; whole && p < pieces.size(); ++p) whole = pieces[p].name == n && pieces[p].character == p;
            if (whole) edited[e].whole = n;
        }
    };
    // Whole names first: one the edit left is kept whole wherever it now stands, and only the
    // names between those are matched character by character.
    std::size_t from = 0, first = 0;
    if ((names.size() + 1) * (typedNames.size() + 1) <= detail::kMostCells) {
        const auto sameName = [&](std::size_t a, std::size_t b) {
            return b < typedNames.size() && typedNames[b] == names[a].shown ? b + 1 : none;
        };
        const auto nameWorth = [&](std::size_t a) {
            std::uint64_t worth = 1;
            for (const LoadedCharacter& c : names[a].characters) worth += detail::keptWorth(c);
            return worth;
        };
        for (const detail::Kept& k : detail::align(names.size(), typedNames.size(), sameName, nameWorth)) {
            matchGap(from, k.loaded, first, k.first);
            edited.push_back({k.loaded, {}});
            from = k.loaded + 1;
            first = k.last;
        }
    }
    matchGap(from, names.size(), first, typedNames.size());

    std::string stored, folder;  // the path to store, and the folder on disk so far with its '/'
    for (std::size_t p = 0; p < edited.size(); ++p) {
        const NewName& newName = edited[p];
        if (p > 0) stored += '/';
        std::string name;
        const auto onDisk = [&](const std::string& bytes) { return kind == PathBytes::OnDisk ? bytes : entryOnDisk(folder, bytes); };
        if (newName.whole != none) {
            name = names[newName.whole].stored;
        } else if (!newName.pieces.empty()) {
            // The text the name reads in the box, and its kept bytes with the typed text joined in
            // their code; nullopt when they cannot be joined so.
            bool inUtf8 = false, inCp932 = false;
            for (const Piece& piece : newName.pieces)
                if (piece.name != none) (names[piece.name].utf8 ? inUtf8 : inCp932) = true;
            std::string text;
            std::optional<std::string> joined = inUtf8 && inCp932 ? std::nullopt : std::optional<std::string>("");
            for (const Piece& piece : newName.pieces) {
                if (piece.name != none) {
                    const LoadedCharacter& c = names[piece.name].characters[piece.character];
                    text += c.shown;
                    if (joined) *joined += c.bytes;
                    continue;
                }
                text += piece.typed;
                if (!joined) continue;
                if (piece.typed.find(kStandIn) != std::string::npos) joined.reset();
                else if (!inCp932 && kind == PathBytes::OnDisk) *joined += piece.typed;
                else if (auto cp932 = utf8ToCp932(piece.typed, Conversion::Strict)) *joined += *cp932;
                else joined.reset();
            }
            const bool joinedReads = joined && nameForDisplay(onDisk(*joined)) == text;
            // Of names that read alike, a loaded one comes first: where the text could be read as
            // that name left whole, its bytes are what the user saw. (Not a name with stand-ins,
            // which any bytes that are no text could be.)
            const auto loadedAlike = [&](bool there) -> std::optional<std::string> {
                if (text.find(kStandIn) != std::string::npos) return std::nullopt;
                for (const Name& other : names)
                    if (!other.stored.empty() && other.shown == text && (!there || isThere(folder + onDisk(std::string(other.stored)))))
                        return std::string(other.stored);
                return std::nullopt;
            };
            if (auto alike = loadedAlike(true)) {
                name = *alike;
            } else if (joinedReads && isThere(folder + onDisk(*joined))) {
                name = *joined;
            } else if (auto entry = readNameOnDisk(folder, text)) {
                name = kind == PathBytes::OnDisk ? *entry : *cp932NameOrBytesOf(folder, *entry, NoCp932Form::KeepsItsBytes);
            } else if (auto notThere = loadedAlike(false)) {
                name = *notThere;
            } else if (kind == PathBytes::OnDisk && text.find(kStandIn) == std::string::npos) {
                name = text;  // a name to be made on disk is UTF-8
            } else if (joinedReads) {
                name = *joined;
            } else if (auto form = utf8ToCp932(text, Conversion::Strict); form && nameForDisplay(onDisk(*form)) == text) {
                name = *form;  // kept bytes that cannot join the typed text give way to the text
            } else {
                return std::nullopt;
            }
        }
        stored += name;
        folder += onDisk(name) + "/";
    }
    return stored;
}

}  // namespace platform::text
