#pragma once
// Fixtures for the browser's tests: temporary folders, WAVE files made by sox, whole-file reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pelnix::testing {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "pelnix_test.XXXXXX").string();
        path_ = ::mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Runs a program with an argument vector; its exit status, or -1 when it could not start.
inline int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A short 16-bit mono tone made by sox; `frequency` tells files apart by content.
inline void makeTone(const fs::path& path, int frequency, const char* seconds = "0.05", const char* rate = "8000") {
    int rc = runProgram({"sox", "-n", "-r", rate, "-c", "1", "-b", "16", path.string(), "synth", seconds, "sine",
                         std::to_string(frequency)});
    ASSERT_EQ(rc, 0) << "sox could not make " << path;
}

// `count` WAVE files "tone00.wav" ... in `folder`: one made by sox, the rest copies of it.
inline std::vector<std::string> makeToneFolder(const fs::path& folder, int count) {
    std::vector<std::string> names;
    fs::create_directories(folder);
    fs::path first;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tone%02d.wav", i);
        fs::path p = folder / name;
        if (i == 0) {
            makeTone(p, 440);
            first = p;
        } else {
            fs::copy_file(first, p);
        }
        names.push_back(name);
    }
    return names;
}

}  // namespace pelnix::testing
