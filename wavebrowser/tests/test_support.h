#pragma once
// Fixtures for the browser's tests: temporary folders, WAVE files made by sox, whole-file reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// Runs a program with an argument vector and returns what it wrote to its standard output;
// nullopt when it could not start or failed.
inline std::optional<std::string> captureProgram(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// The sample bytes of a WAVE file as sox reads them (its own encoding, no header).
inline std::string samplesBySox(const fs::path& wave) {
    auto raw = captureProgram({"sox", wave.string(), "-t", "raw", "-"});
    EXPECT_TRUE(raw) << "sox could not read " << wave;
    return raw.value_or(std::string());
}

// A short 16-bit mono tone made by sox; `frequency` tells files apart by content.
inline void makeTone(const fs::path& path, int frequency, const char* seconds = "0.05", const char* rate = "8000",
                     const char* channels = "1") {
    int rc = runProgram({"sox", "-n", "-r", rate, "-c", channels, "-b", "16", path.string(), "synth", seconds, "sine",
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
