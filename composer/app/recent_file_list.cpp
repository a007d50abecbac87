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

}  // namespace qor
