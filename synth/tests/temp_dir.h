/*
 * Makes a uniquely named folder under the system temporary directory when a TempDir is built, and
 * removes it with everything in it when the object is destroyed. writeFile puts bytes into a file
 * under such a folder. The destructor makes every entry writable again before removing, so tests
 * that drop permissions still leave nothing behind.
 */
#pragma once
// FIXME: only the voice maker's test (tools/kvvvoice) still uses this; see run_tool.h.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace synth::testing {

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "synth_test.XXXXXX").string();
        // mkdtemp replaces the six X's inside the buffer itself, which is why the name is built in
        // a modifiable string first.
        path_ = ::mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        // A folder without owner write permission cannot have its entries removed, so owner
        // permissions are added to every entry first; errors go into ec, so a failure ends the
        // walk and the removal quietly instead of throwing from the destructor.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Parent folders are created first, so a test can name a file several levels below folders that do
// not exist yet; an existing file is overwritten.
inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace synth::testing
