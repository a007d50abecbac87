#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {
namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        // TMPDIR as mktemp reads it: unset or empty is /tmp.
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/suite_fuzz.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

}  // namespace

const std::filesystem::path& scratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

std::filesystem::path writeScratchFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path file = scratchFolder() / name;
    // A new file rather than a truncated one: ext4 flushes a file truncated and rewritten when it
    // is closed, which would make every input wait for the disk.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
    return file;
}

}  // namespace fuzz
