#pragma once
// Recordings built from square waves with exact periods and lengths, a painter that records
// its calls, and a runner for real tools (argument vectors, no shell).

#include "composer/voice/voice_analyzer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace voice_test {

namespace fs = std::filesystem;

inline constexpr int kLoud = 10000;

// One piece of a recording: `samples` of a square wave of `period` samples (positive half
// first), or silence when the period is 0.
struct Piece {
    std::uint32_t samples;
    std::uint32_t period = 0;
    int amplitude = kLoud;
};

inline std::vector<std::int16_t> Build(std::initializer_list<Piece> pieces) {
    std::vector<std::int16_t> out;
    for (const Piece& p : pieces)
        for (std::uint32_t i = 0; i < p.samples; ++i)
            out.push_back(static_cast<std::int16_t>(p.period == 0 ? 0 : (i % p.period < p.period / 2 ? p.amplitude : -p.amplitude)));
    return out;
}

// Whole square cycles of the given lengths, then silence.
inline std::vector<std::int16_t> Cycles(const std::vector<std::uint32_t>& lengths, std::uint32_t silence = 1000) {
    std::vector<std::int16_t> out;
    for (std::uint32_t len : lengths)
        for (std::uint32_t i = 0; i < len; ++i)
            out.push_back(static_cast<std::int16_t>(i < len / 2 ? kLoud : -kLoud));
    out.insert(out.end(), silence, 0);
    return out;
}

inline std::uint32_t Seconds(double s) { return static_cast<std::uint32_t>(s * qor::kVoiceSampleRate + 0.5); }

// An engine with a buffer of `seconds` holding `samples`.
inline qor::CVoiceAnalyzer Engine(const std::vector<std::int16_t>& samples, std::uint32_t seconds = 20,
                                  const qor::VoiceParams& params = qor::DefaultVoiceParams()) {
    qor::CVoiceAnalyzer a(params);
    a.AllocBuffer(seconds);
    a.SetRecording(samples);
    return a;
}

struct PaintCall {
    bool fill;
    int x1, y1, x2, y2;
    qor::WaveColour colour;
    friend bool operator==(const PaintCall&, const PaintCall&) = default;
};

class RecordingPainter : public qor::WavePainter {
public:
    void FillRect(int l, int t, int r, int b, qor::WaveColour c) override { calls.push_back({true, l, t, r, b, c}); }
    void Line(int x1, int y1, int x2, int y2, qor::WaveColour c) override { calls.push_back({false, x1, y1, x2, y2, c}); }
    std::vector<PaintCall> LinesOf(qor::WaveColour c) const {
        std::vector<PaintCall> out;
        for (const PaintCall& p : calls)
            if (!p.fill && p.colour == c) out.push_back(p);
        return out;
    }
    std::vector<PaintCall> calls;
};

class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("voice_test_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

struct ToolResult {
    int status = -1;   // exit status, -1 when it could not run
    std::string out;   // standard output
};

inline ToolResult RunTool(const std::vector<std::string>& argv) {
    ToolResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool ToolExists(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace voice_test
