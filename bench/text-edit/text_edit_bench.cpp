// Time of the step that turns a box edited over loaded bytes back into stored bytes, for the
// largest texts a box holds: a line box of 32,767 characters pasted whole with another text, and
// edited in one character of every fifty; a line box of stand-ins between alike letters, a third
// of them deleted, and one of first bytes cut from their trails, none of which may stay where
// the text keeps one; 4,096-byte paths of 400 names edited all over, pasted whole and on a real
// tree, also into a field that keeps fewer bytes; pastes of a line box's length that name nothing
// on disk; and a folder of links that lead back to it under three names that read alike. A step
// near linear in the text keeps each within a frame or three.
//
//   text_edit_bench [RUNS]   best of RUNS (default 5)
//
// Exit status 1 when a case takes 50 ms or more.

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform::text;

namespace {

// CP932 characters of every kind a title holds: kanji (one with a trail byte 5c), kana, letters,
// NEC's code of a character, a byte that is no text.
const std::vector<std::string> kUnits = {"\x8B\xC8", "\x89\xCC", "\x95\x5C", "\x82\xCC", "\xB1", "a", "Z", " ", "\xED\x40", "\x87\x90"};

std::string randomText(std::mt19937& random, std::size_t characters, bool withStandIns) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += withStandIns && random() % 500 == 0 ? std::string("\xFF") : kUnits[random() % kUnits.size()];
    return text;
}

// The box's text with one character in every `every` replaced by a typed one.
std::string editedEvery(std::mt19937& random, const std::string& loaded, std::size_t every) {
    std::string text;
    std::size_t k = 0;
    for (const LoadedCharacter& c : cp932Characters(loaded)) text += k++ % every == every / 2 ? (random() % 2 ? "x" : "の") : c.shown;
    return text;
}

// A CP932 path of 400 names of up to 9 bytes below `top`, and names of up to 255 bytes after them
// that make it `bytes` long (4,095: the most a path on disk may have).
std::string longPath(std::mt19937& random, const std::string& top, std::size_t bytes = 4095) {
    std::string path = top;
    for (int n = 0; n < 400; ++n) {
        std::string name = randomText(random, 6, false);
        name.resize(prefixLength(name, 9));
        path += "/" + name;
    }
    while (path.size() + 1 < bytes) path += "/" + std::string(std::min<std::size_t>(255, bytes - path.size() - 1), 'p');
    return path;
}

// Makes every folder of `path` (an absolute path), one level in the one before: a path of 4,096
// bytes is too long to be handed to the system whole.
bool makeFolders(const std::string& path) {
    int at = ::open("/", O_PATH | O_DIRECTORY);
    for (const std::string_view name : splitAt(path, '/')) {
        if (name.empty()) continue;
        const std::string entry(name);
        ::mkdirat(at, entry.c_str(), 0700);
        const int next = ::openat(at, entry.c_str(), O_PATH | O_DIRECTORY);
        ::close(at);
        if (next < 0) return false;
        at = next;
    }
    ::close(at);
    return true;
}

// Removes what `name` in the folder `at` holds, and it; each level in the one before, as above.
void removeTree(int at, const char* name) {
    if (::unlinkat(at, name, 0) == 0) return;
    if (const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW); folder >= 0) {
        if (DIR* dir = ::fdopendir(folder)) {
            std::vector<std::string> entries;
            while (const dirent* entry = ::readdir(dir))
                if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") entries.emplace_back(entry->d_name);
            for (const std::string& entry : entries) removeTree(::dirfd(dir), entry.c_str());
            ::closedir(dir);
        } else {
            ::close(folder);
        }
    }
    ::unlinkat(at, name, AT_REMOVEDIR);
}

enum class Outcome { Taken, Refused };

double bestMilliseconds(int runs, Outcome expected, const std::function<bool()>& step) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (step() != (expected == Outcome::Taken)) {
            std::fprintf(stderr, expected == Outcome::Taken ? "the step refused a text it should take\n"
                                                            : "the step took a path that names nothing on disk or passes its field\n");
            std::exit(2);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::mt19937 random(1217);
    bool slow = false;
    const auto report = [&](const char* what, double ms) {
        std::printf("%-62s %8.2f ms\n", what, ms);
        slow = slow || ms >= 50;
    };
    const auto taken = [&](const char* what, const std::function<bool()>& step) { report(what, bestMilliseconds(runs, Outcome::Taken, step)); };

    const std::string title = randomText(random, 32767, true);
    const std::string other = randomText(random, 32767, false);
    const std::string pasted = toUtf8(other);
    taken("32,767 characters pasted whole over another text", [&] { return editedToCp932(title, pasted).has_value(); });
    const std::string every50 = editedEvery(random, title, 50);
    taken("32,767 characters edited in 1 of 50", [&] { return editedToCp932(title, every50).has_value(); });
    const std::string untouched = toUtf8(title);
    taken("32,767 characters left as loaded", [&] { return editedToCp932(title, untouched).has_value(); });
    // Stand-ins in five codes in turn, each before an "a" or a "b", a third of them deleted: too
    // many to weigh every pairing, and no stand-in's neighbours its own. (Drawn apart, so that the
    // other cases keep their texts.)
    std::mt19937 alike(5500);
    std::string standIns, standInsEdited;
    for (int i = 0; i < 16383; ++i) {
        const char letter = alike() % 2 ? 'a' : 'b';
        standIns += {"\xFF\xFE\x80\xA0\xFD"[i % 5], letter};
        standInsEdited += (alike() % 3 == 0 ? "" : "\xEF\xBF\xBD") + std::string(1, letter);
    }
    taken("16,383 stand-ins between letters, a third deleted", [&] { return editedToCp932(standIns, standInsEdited).has_value(); });
    // First bytes cut from their trails, each before a space, all deleted but one, which now
    // stands before a letter it would pair with: none may be kept there.
    std::string leads;
    for (int i = 0; i < 16383; ++i) leads += "\x81 ";
    report("16,383 lone first bytes, one left before a letter", bestMilliseconds(runs, Outcome::Refused, [&] {
               return editedToCp932(leads + "a", "\xEF\xBF\xBD" "a").has_value();
           }));

    char pattern[] = "/tmp/text_edit_bench.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 2;
    const std::string top = made;

    // 400 names below a real folder, none of them there, every tenth edited (its last character
    // typed over, so that the path stays as long).
    const std::string loaded = longPath(random, top);
    std::string typed;
    {
        std::size_t n = 0;
        for (const std::string_view name : splitAt(loaded, '/')) {
            std::string shown = toUtf8(name);
            if (n % 10 == 5 && !name.empty()) {
                shown = toUtf8(name.substr(0, prefixLength(name, name.size() - 1))) + "x";
            }
            typed += (n == 0 ? "" : "/") + shown;
            ++n;
        }
    }
    std::printf("(paths of %zu bytes)\n", loaded.size());
    taken("a CP932 path of 400 names edited all over", [&] { return editedPath(loaded, typed, PathBytes::Cp932).has_value(); });
    // On disk an edited name is stored in UTF-8, half as long again as CP932: a path with room.
    const std::string onDisk = longPath(random, top, 3800);
    std::string onDiskTyped;
    {
        std::size_t n = 0;
        for (const std::string_view name : splitAt(onDisk, '/')) {
            onDiskTyped += (n == 0 ? "" : "/") + toUtf8(name) + (n % 10 == 5 && n <= 400 ? "x" : "");  // the short names
            ++n;
        }
    }
    taken("a path on disk of 400 names edited all over", [&] { return editedPath(onDisk, onDiskTyped, PathBytes::OnDisk).has_value(); });
    const std::string another = toUtf8(longPath(random, top));
    taken("a CP932 path of 400 names pasted whole over a short one", [&] { return editedPath(top, another, PathBytes::Cp932).has_value(); });
    taken("... over another path of 400 names", [&] { return editedPath(loaded, another, PathBytes::Cp932).has_value(); });

    // The same on a real tree: every name there, in its CP932 bytes.
    const std::string real = longPath(random, top);
    if (!makeFolders(real)) return 2;
    const std::string realShown = toUtf8(real);
    const std::string leafEdited = realShown.substr(0, realShown.rfind('/')) + "/leaf";
    taken("a path of 400 names on disk, its leaf edited", [&] { return editedPath(real, leafEdited, PathBytes::Cp932).has_value(); });
    taken("... pasted whole over another path of 400 names", [&] { return editedPath(loaded, realShown, PathBytes::Cp932).has_value(); });
    taken("... typed into a file dialog", [&] { return !shownPathOnDisk(realShown).empty(); });
    // Into a field of a settings file's 1,023 bytes: past them by its bytes, found before the tree
    // is searched.
    report("... pasted into a field of 1,023 bytes", bestMilliseconds(runs, Outcome::Refused, [&] {
               return editedPath(top, realShown, PathBytes::Cp932, {1023}).has_value();
           }));

    // A folder of three links named alike (≒ in JIS's, NEC's and UTF-8's codes), each back to the
    // folder itself, and twelve levels typed below it to a file that is not there.
    const std::string loop = top + "/loop";
    std::filesystem::create_directory(loop);
    for (const char* name : {"\x81\xE0", "\x87\x90", "≒"}) std::filesystem::create_directory_symlink(".", loop + "/" + name);
    std::string levels = loop;
    for (int n = 0; n < 12; ++n) levels += "/≒";
    levels += "/none";
    taken("12 levels of links named alike, typed", [&] { return editedPath(loop, levels, PathBytes::Cp932).has_value(); });
    taken("... into a file dialog", [&] { return shownPathOnDisk(levels).empty(); });

    // Pastes of a line box's 32,767 characters: no path on disk is so long.
    const auto refused = [&](const char* what, const std::string& text) {
        report(what, bestMilliseconds(runs, Outcome::Refused, [&] { return editedPath("/tmp", text, PathBytes::Cp932).has_value(); }));
    };
    refused("'/tmp' and 32,763 slashes pasted", "/tmp" + std::string(32763, '/'));
    std::string names;
    while (names.size() + 2 <= 32766) names += "/a";
    refused("'/a/a/...' of 32,766 characters pasted", names);
    std::string tens;
    while (tens.size() + 10 <= 32767) tens += "/abcdefghi";
    refused("a '/' in every ten of 32,767 characters pasted", tens);

    removeTree(AT_FDCWD, top.c_str());
    return slow ? 1 : 0;
}
