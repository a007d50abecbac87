// Read time of the per-user key/value store as the store grows: many keys of one value each,
// and one key of many values, up to a store near the 4 MiB limit. A read that grows linearly
// keeps the time per entry flat down each table.
//
//   registry_bench [RUNS]   best of RUNS reads per size (default 3); with 1, each size is read
//                           as at a program's start, fresh memory pages included
//
// Exit status 1 when 80,000 keys take 100 ms or more.

#include "platform/registry/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using platform::registry::Registry;

namespace {

// "[Kxxxxxxx]": 80,000 of them make about 800 KB.
std::string manyKeys(std::size_t keys) {
    std::string s;
    char line[64];
    for (std::size_t i = 0; i < keys; ++i) {
        std::snprintf(line, sizeof line, "[K%07zu]\r\n", i);
        s += line;
    }
    return s;
}

// One key whose values are named like the player's ("v0000001"=dword:...).
std::string manyValues(std::size_t values) {
    std::string s = "[Software\\Pelkoran\\Zelcdn]\r\n";
    char line[64];
    for (std::size_t i = 0; i < values; ++i) {
        std::snprintf(line, sizeof line, "\"v%07zu\"=dword:%08zx\r\n", i, i);
        s += line;
    }
    return s;
}

// Best wall time of `runs` parses, in milliseconds; exits when the text is refused.
double readMs(const std::string& text, int runs) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        auto reg = Registry::parse(text);
        const auto t1 = std::chrono::steady_clock::now();
        if (!reg) {
            std::fprintf(stderr, "refused: %s\n", reg.error().message.c_str());
            std::exit(2);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows as they come: the slow sizes take long
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%-8s %9s %10s %10s %12s\n", "store", "entries", "bytes", "ms", "ns/entry");
    double ms80k = 0;
    struct Shape {
        const char* name;
        std::string (*make)(std::size_t);
    };
    for (const Shape& shape : {Shape{"keys", manyKeys}, Shape{"values", manyValues}}) {
        const std::size_t head = shape.make(0).size(), line = shape.make(1).size() - head;
        std::vector<std::size_t> sizes = {10'000, 20'000, 40'000, 80'000};
        sizes.push_back((platform::registry::kMaxRegistryBytes - head) / line);  // at the limit
        for (std::size_t n : sizes) {
            const std::string text = shape.make(n);
            const double ms = readMs(text, runs);
            if (shape.make == manyKeys && n == 80'000) ms80k = ms;
            std::printf("%-8s %9zu %10zu %10.2f %12.1f\n", shape.name, n, text.size(), ms, ms * 1e6 / n);
        }
    }
    const bool met = ms80k < 100;
    std::printf("goal (80,000 keys under 100 ms): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
