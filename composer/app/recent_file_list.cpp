#include "composer/app/recent_file_list.h"

#include "composer/document/file_names.h"

#include <algorithm>

namespace qor {

namespace profile = platform::profile;

std::string RecentFileList::KeyName(int index) { return "File" + std::to_string(index + 1); }

void RecentFileList::Load(const profile::Profile& p) {
    entries_.clear();
    for (int i = 0; i < size_; ++i) {
        const std::string value = p.getString(kRecentFileSection, KeyName(i), "");
        // Any bytes: Save writes a name that is no CP932 text (no UTF-8 either) as it stands.
        if (value.empty()) continue;
        const std::filesystem::path path = NativePath(value);
        if (std::find(entries_.begin(), entries_.end(), path) == entries_.end()) entries_.push_back(path);
    }
}

profile::Result<> RecentFileList::Save(const std::filesystem::path& ini) const {
    auto p = profile::Profile::load(ini);
    if (!p) return std::unexpected(p.error());
    int key = 0;
    for (const std::filesystem::path& path : entries_) {
        auto bytes = StoredPath(path);
        if (!bytes) continue;
        if (auto r = p->setString(kRecentFileSection, KeyName(key), *bytes); !r) {
            // A path with a line break cannot be a line of the file; it is kept for this run.
            if (r.error().kind == profile::ProfileError::Kind::InvalidValue) continue;
            return r;
        }
        ++key;
    }
    for (; key < size_; ++key) p->removeKey(kRecentFileSection, KeyName(key));
    if (!p->modified()) return {};
    return p->save(ini);
}

void RecentFileList::Add(const std::filesystem::path& path) {
    if (path.empty()) return;
    std::erase(entries_, path);
    entries_.insert(entries_.begin(), path);
    if (static_cast<int>(entries_.size()) > size_) entries_.resize(static_cast<std::size_t>(size_));
}

void RecentFileList::Remove(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    entries_.erase(entries_.begin() + index);
}

namespace {

// Single-byte width of UTF-8 text as CP932 would hold it.
std::size_t shownWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, utf8.size() - i);
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        width += (code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F)) ? 1 : 2;
        i += length;
    }
    return width;
}

}  // namespace

std::string AbbreviatedPath(std::string_view shown, std::size_t width) {
    if (shownWidth(shown) <= width) return std::string(shown);
    const std::size_t slash = shown.rfind('/');
    if (slash == std::string_view::npos) return std::string(shown);
    const std::string_view name = shown.substr(slash + 1);
    // The start kept: the root and the first folder, when a folder stands between them and the name.
    std::size_t start = 0;
    if (slash > 0) {
        const std::size_t firstEnd = shown.find('/', 1);
        if (firstEnd < slash) start = firstEnd;
    }
    const std::string_view head = shown.substr(0, start);
    constexpr std::string_view kGap = "/...";
    if (shownWidth(head) + kGap.size() + 1 + shownWidth(name) > width) return std::string(name);
    // The tail from the earliest '/' that fits; the one before the name always does.
    std::size_t tail = shown.find('/', start + 1);
    while (shownWidth(head) + kGap.size() + shownWidth(shown.substr(tail)) > width) tail = shown.find('/', tail + 1);
    return std::string(head) + std::string(kGap) + std::string(shown.substr(tail));
}

}  // namespace qor
