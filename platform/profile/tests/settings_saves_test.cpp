// The profile and the registry file save through the same replacing writer: a save through a
// symbolic link updates the file the link names, and a read-only file is refused as a failed
// save and kept as it was.

#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace profile = platform::profile;
namespace registry = platform::registry;
using testsupport::readFile;
using testsupport::TempDir;

enum class Saved { Ok, WriteFailed, OtherError };

Saved saveProfile(const fs::path& file, const std::string& title) {
    auto r = profile::writeProfileString(file, "Song", "Title", title);
    if (r) return Saved::Ok;
    return r.error().kind == profile::ProfileError::Kind::Write ? Saved::WriteFailed : Saved::OtherError;
}
std::string readProfile(const fs::path& file) { return profile::readProfileString(file, "Song", "Title", ""); }

constexpr std::string_view kKey = "Software\\Pelkoran\\Qor";

Saved saveRegistry(const fs::path& file, const std::string& title) {
    registry::RegistryFile store(file);
    auto r = store.createKey(kKey);
    if (r) r = store.set(kKey, "Title", registry::Value::string(title));
    if (r) return Saved::Ok;
    return r.error().kind == registry::RegistryError::Kind::Write ? Saved::WriteFailed : Saved::OtherError;
}
std::string readRegistry(const fs::path& file) {
    auto r = registry::Registry::load(file);
    return r ? registry::stringValue(*r, kKey, "Title").value_or("") : "";
}

struct Store {
    const char* name;
    Saved (*save)(const fs::path&, const std::string&);
    std::string (*read)(const fs::path&);
};
const Store kStores[] = {{"profile", saveProfile, readProfile}, {"registry", saveRegistry, readRegistry}};

// Saving through a link used to put a plain file in the link's place and leave the real file old.
TEST(SettingsSaves, ThroughALinkTheFileItNamesChanges) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const fs::path real = dir / "shared" / "settings.ini";
        fs::create_directories(real.parent_path());
        ASSERT_EQ(s.save(real, "old"), Saved::Ok);
        const fs::path link = dir / "settings.ini";
        fs::create_symlink("shared/settings.ini", link);

        ASSERT_EQ(s.save(link, "new"), Saved::Ok);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(s.read(real), "new");
    }
}

// These saves used to replace a 0444 file (tests run as root, for whom open() would not refuse it).
TEST(SettingsSaves, ReadOnlyFileIsRefusedAndKept) {
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const fs::path file = dir / "settings.ini";
        ASSERT_EQ(s.save(file, "old"), Saved::Ok);
        const std::string before = readFile(file);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);

        EXPECT_EQ(s.save(file, "new"), Saved::WriteFailed);
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(fs::status(file).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

}  // namespace
