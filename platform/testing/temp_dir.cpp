/*
 * Makes and removes each test's temporary folder, picks a temporary root that the CP932-storing
 * programs can keep or a user can type, and reads and writes whole files. The TempDir constructor
 * names its folder through mkdtemp. The shown and stored methods turn its paths into the display
 * form and the CP932 form that tests compare against. The destructor gives the owner rights back
 * before it removes the tree.
 */
#include "platform/testing/temp_dir.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(keepableTempFolder()) {}

TempDir::TempDir(const fs::path& under) {
    std::string name = (under / "suite_test.XXXXXX").string();
    // mkdtemp replaces the six X's in place, so this string's own buffer ends up holding the
    // folder's name.
    if (::mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder from " + name);
    path_ = name;
}

TempDir::~TempDir() {
    // A test may leave a folder without write or search rights; remove_all needs them back.
    // Each folder gets them before the walk goes into it.
    std::error_code ec, ignored;
    // The root comes first, because without search rights on it the iterator could not open it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The iterator does not follow symlinked folders, and setting rights through such a link
        // would change its target outside this folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string TempDir::shown(const fs::path& name) const {
    return platform::text::pathForDisplay(name.empty() ? path_ : path_ / name);
}

std::string TempDir::stored(const fs::path& name) const { return storedForm(name.empty() ? path_ : path_ / name); }

std::string storedForm(const fs::path& path) {
    // When no CP932 form is given, the path's own bytes are returned.
    return platform::text::cp932PathOrBytesOf(path.native(), platform::text::NoCp932Form::KeepsItsBytes).value_or(path.native());
}

fs::path TempDir::write(const fs::path& name, std::string_view bytes) const {
    fs::path file = path_ / name;
    writeFile(file, bytes);
    return file;
}

fs::path systemTempFolder() {
    const char* temp = std::getenv("TMPDIR");
    return temp && *temp ? fs::path(temp) : fs::path("/tmp");
}

fs::path keepableTempFolder() {
    const fs::path temp = systemTempFolder();
    return platform::text::cp932PathOf(temp.native()) ? temp : fs::path("/tmp");
}

fs::path typableTempFolder() {
    const fs::path temp = keepableTempFolder();
    const std::string typed = platform::text::shownPathOnDisk(platform::text::pathForDisplay(temp));
    std::error_code ec;
    // The displayed path is typed back and must reach the same folder; an error from equivalent,
    // such as a typed path that does not exist, counts as not reaching it.
    return !typed.empty() && fs::equivalent(typed, temp, ec) ? temp : fs::path("/tmp");
}

PathPastItsBytes pathPastItsBytes(const fs::path& under, std::size_t characters) {
    fs::path listed = under;
    // Climbs toward the root until the displayed folder leaves at least 60 characters before the
    // limit, or until nothing is left to climb.
    while (platform::text::pathForDisplay(listed.native()).size() + 60 >= characters && listed.has_relative_path())
        listed = listed.parent_path();
    std::string typed = platform::text::pathForDisplay(listed.native()) + "/≒";
    // Each step adds one code point: a slash at every fiftieth step and a kanji otherwise. For
    // example, 100 characters after a 30-point prefix adds 70 more.
    for (int n = 0; platform::text::codePoints(typed) < characters; ++n) typed += n % 50 == 0 ? "/" : "曲";
    return {std::move(listed), std::move(typed)};
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readNulTerminated(const fs::path& file) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : readFile(file)) {
        if (c == '\0') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    return out;
}

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    const std::string bytes = readFile(file);
    return {bytes.begin(), bytes.end()};
}

void writeFile(const fs::path& file, std::string_view bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so that a failed flush of buffered bytes also counts as a failure.
    if (!out) throw std::system_error(std::make_error_code(std::errc::io_error), "cannot write " + file.string());
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace testsupport
