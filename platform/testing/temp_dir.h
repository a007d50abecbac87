#pragma once
// A test's own folder under the system's temporary folder, removed with everything in it when the
// test is done, and whole-file reads and writes for the fixtures kept there.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TempDir {
public:
    // Makes <temp>/suite_test.XXXXXX under keepableTempFolder(); throws std::system_error when
    // it cannot.
    TempDir();
    // Makes <under>/suite_test.XXXXXX.
    explicit TempDir(const std::filesystem::path& under);
    // Removes the folder and all in it, first giving back the owner rights a test took away.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // `name` in the folder as a string, for interfaces that take one.
    std::string str(const std::filesystem::path& name) const { return (path_ / name).string(); }
    // The folder, or `name` in it, as windows and messages show it (platform::text::pathForDisplay):
    // the temporary folder as its bytes read, whatever they are, and a name in text as written.
    std::string shown(const std::filesystem::path& name = {}) const;
    // The folder, or `name` in it, as a CP932 file (a list, settings or project file) keeps it:
    // the temporary folder's UTF-8 names in their CP932 form, names in other bytes as they are
    // (platform::text::cp932PathOrBytesOf). So a test states what the program stores for its
    // folder, not the folder's own bytes.
    std::string stored(const std::filesystem::path& name = {}) const;
    // Writes `bytes` to `name` in the folder (see writeFile); the file's full path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// `path` as a CP932 file (a list, settings or project file) keeps it: its UTF-8 names in their
// CP932 form, names in other bytes as they are (platform::text::cp932PathOrBytesOf).
std::string storedForm(const std::filesystem::path& path);

// TMPDIR, or /tmp where it is unset or empty, as mktemp and Qt read it (std::filesystem's
// temp_directory_path fails on an empty one).
std::filesystem::path systemTempFolder();

// The system's temporary folder when a CP932 file (a list, settings or project file) can keep its
// path, else /tmp: the programs rightly refuse to store a folder whose UTF-8 name has no CP932 form
// (Hangul, say), which would keep every test that saves a path from running under such a TMPDIR.
std::filesystem::path keepableTempFolder();

// keepableTempFolder() when its path, typed as it reads (pathForDisplay), reaches it again, else
// /tmp: for tests of a whole path a user types, which a temporary folder named in bytes that read
// as stand-ins would keep from being typed.
std::filesystem::path typableTempFolder();

// A path a user pastes into a box whose file keeps `characters` bytes: within that by its
// characters, past it by its bytes however it is stored (kanji, two bytes each, in names of 50),
// after a folder at or above `under` that leaves room for them. Its first name, "≒", which has
// twins in CP932, is one a look-up lists `listed` for: a box that counts the bytes before it
// reads a folder opens nothing there.
struct PathPastItsBytes {
    std::filesystem::path listed;
    std::string typed;  // UTF-8, as the box reads
};
PathPastItsBytes pathPastItsBytes(const std::filesystem::path& under, std::size_t characters);

// A whole file's bytes; empty when it is missing or cannot be read.
std::string readFile(const std::filesystem::path& file);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
// The NUL-terminated texts of a file, as test programs record the arguments they got.
std::vector<std::string> readNulTerminated(const std::filesystem::path& file);

// Writes a whole file, making missing folders on the way; throws std::system_error on failure.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace testsupport
