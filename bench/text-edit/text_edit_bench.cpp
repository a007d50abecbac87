// Time of the step that turns a box edited over loaded bytes back into stored bytes, for the
// largest texts a box holds: a line box of 32,767 characters pasted whole with another text, and
// edited in one character of every fifty; and a 4,096-byte path of 400 names edited all over.
// A step near linear in the text keeps each within a frame or three.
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

double bestMilliseconds(int runs, const std::function<bool()>& step) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!step()) {
            std::fprintf(stderr, "the step refused a text it should take\n");
            std::exit(2);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::mt19937 random(1217);
    bool slow = false;
    const auto report = [&](const char* what, double ms) {
        std::printf("%-58s %8.2f ms\n", what, ms);
        slow = slow || ms >= 50;
    };

    const std::string title = randomText(random, 32767, true);
    const std::string other = randomText(random, 32767, false);
    const std::string pasted = toUtf8(other);
    report("32,767 characters pasted whole over another text", bestMilliseconds(runs, [&] { return editedToCp932(title, pasted).has_value(); }));
    const std::string every50 = editedEvery(random, title, 50);
    report("32,767 characters edited in 1 of 50", bestMilliseconds(runs, [&] { return editedToCp932(title, every50).has_value(); }));
    const std::string untouched = toUtf8(title);
    report("32,767 characters left as loaded", bestMilliseconds(runs, [&] { return editedToCp932(title, untouched).has_value(); }));

    // 400 names of up to 9 bytes below a real folder, every tenth edited.
    char pattern[] = "/tmp/text_edit_bench.XXXXXX";
    const char* top = ::mkdtemp(pattern);
    if (!top) return 2;
    std::string loaded = top, typed = top;
    for (int n = 0; n < 400; ++n) {
        std::string name = randomText(random, 6, false);
        name.resize(prefixLength(name, 9));
        loaded += "/" + name;
        typed += "/" + (n % 10 == 5 ? toUtf8(name) + "x" : toUtf8(name));
    }
    // The last name makes the path 4,096 bytes long, the most a path on disk may have.
    if (loaded.size() < 4095) {
        const std::string last(4095 - loaded.size(), 'p');
        loaded += "/" + last;
        typed += "/" + last + "q";
    }
    std::printf("(a path of %zu bytes)\n", loaded.size());
    report("a CP932 path of 400 names edited all over", bestMilliseconds(runs, [&] { return editedPath(loaded, typed, PathBytes::Cp932).has_value(); }));
    report("the same path on disk", bestMilliseconds(runs, [&] { return editedPath(loaded, typed, PathBytes::OnDisk).has_value(); }));
    std::filesystem::remove_all(top);
    return slow ? 1 : 0;
}
