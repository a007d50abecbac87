// The mounted volumes' list (/proc/self/mountinfo) as PELNIX's and Vakurot's drive lists read it.
#include "fuzz/fuzz_input.h"
#include "platform/files/mounts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A name as the kernel writes it: a blank, tab, line break and backslash as \ooo.
std::string escaped(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto byte = static_cast<unsigned char>(c);
            out += {'\\', static_cast<char>('0' + byte / 64), static_cast<char>('0' + byte / 8 % 8), static_cast<char>('0' + byte % 8)};
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    const std::vector<platform::files::MountEntry> entries = platform::files::parseMountInfo(text);
    // At most one mount a line.
    if (entries.size() > static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1) std::abort();
    // What was read, written again as the kernel writes it, reads back the same, and so does each
    // mount written without its source: every field is taken whole, an empty one too, and
    // unescaped once.
    std::string again;
    std::vector<platform::files::MountEntry> expected;
    for (const platform::files::MountEntry& entry : entries) {
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') std::abort();
        for (const std::string& source : {entry.source, std::string()}) {
            again += "1 1 0:1 / " + escaped(entry.mountPoint) + " rw shared:1 - " + escaped(entry.fileSystemType) + " " +
                     escaped(source) + " rw\n";
            expected.push_back({entry.mountPoint, entry.fileSystemType, source});
        }
    }
    if (platform::files::parseMountInfo(again) != expected) std::abort();
    return 0;
}
