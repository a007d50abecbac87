#pragma once
// Helpers for the audio tests: a scratch folder, running sox/soxi, reading raw bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace audio_test {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string quote(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line built only from quoted paths and fixed words; returns stdout.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}

inline std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// soxi -r / -c / -b / -s (rate, channels, bits, samples per channel)
inline std::string soxi(const char* flag, const fs::path& file) {
    return trim(run(std::string("soxi ") + flag + " " + quote(file)));
}

// The sample bytes of a WAVE file as sox decodes them (same encoding as the file).
inline std::vector<std::uint8_t> soxRawSamples(const fs::path& wav, int bits) {
    const std::string encoding = bits == 8 ? "-e unsigned-integer -b 8" : "-e signed-integer -b 16 -L";
    const std::string raw = run("sox " + quote(wav) + " -t raw " + encoding + " -");
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

inline std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A pattern that shows reordering, loss or duplication: frame i holds i in every channel.
inline std::vector<std::uint8_t> rampBytes(std::size_t frames, int channels, int bits, std::size_t first = 0) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = first; i < first + frames; ++i)
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                out.push_back(static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(c) * 3) & 0xFF));
            } else {
                const auto v = static_cast<std::uint16_t>(i * 13 + static_cast<std::size_t>(c) * 1000);
                out.push_back(static_cast<std::uint8_t>(v));
                out.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        }
    return out;
}

}  // namespace audio_test
