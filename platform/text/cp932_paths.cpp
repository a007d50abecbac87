#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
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

// The entry that `name` (as it reads, UTF-8) reaches in `folder` (with its final '/', or empty):
// its UTF-8 bytes when there, else its CP932 bytes when there.
std::optional<std::string> readNameOnDisk(std::string_view folder, std::string_view name) {
    std::string there(folder);
    there += name;
    if (isThere(there)) return std::string(name);
    auto cp932 = utf8ToCp932(name, Conversion::Strict);
    if (!cp932) return std::nullopt;
    there.resize(folder.size());
    there += *cp932;
    if (!isThere(there)) return std::nullopt;
    return cp932;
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

std::optional<std::string> editedPathOnDisk(std::string_view loaded, std::string_view typed) {
    const std::vector<std::string_view> was = partsOf(loaded), now = partsOf(typed);
    const auto same = [&](std::size_t w, std::size_t n) { return nameForDisplay(was[w]) == now[n]; };
    const std::size_t most = std::min(was.size(), now.size());
    std::size_t head = 0;
    while (head < most && same(head, head)) ++head;
    std::size_t tail = 0;
    while (head + tail < most && same(was.size() - 1 - tail, now.size() - 1 - tail)) ++tail;
    std::string out;
    for (std::size_t n = 0; n < now.size(); ++n) {
        if (n > 0) out += '/';
        if (n < head) {
            out += was[n];
        } else if (n >= now.size() - tail) {
            out += was[was.size() - (now.size() - n)];
        } else if (now[n].find("\xef\xbf\xbd") != std::string_view::npos) {
            return std::nullopt;
        } else if (!now[n].empty()) {
            out += readNameOnDisk(out, now[n]).value_or(std::string(now[n]));
        }
    }
    return out;
}

}  // namespace platform::text
