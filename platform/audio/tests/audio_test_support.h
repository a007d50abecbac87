#pragma once
// Helpers for the audio tests: a scratch folder, WAVE files made and read by sox/soxi, raw bytes.

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace audio_test {

namespace fs = std::filesystem;

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

inline std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// soxi -r / -c / -b / -s (rate, channels, bits, samples per channel)
inline std::string soxi(const char* flag, const fs::path& file) {
    return trim(testsupport::runTool({"soxi", flag, file.string()}).out);
}

// The sample bytes of a WAVE file as sox decodes them (same encoding as the file).
inline std::vector<std::uint8_t> soxRawSamples(const fs::path& wav, int bits) {
    std::vector<std::string> argv{"sox", wav.string(), "-t", "raw"};
    if (bits == 8)
        argv.insert(argv.end(), {"-e", "unsigned-integer", "-b", "8"});
    else
        argv.insert(argv.end(), {"-e", "signed-integer", "-b", "16", "-L"});
    argv.push_back("-");
    const std::string raw = testsupport::runTool(argv).out;
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

// Makes `file` with sox: a sine of `frequency` Hz for `seconds`, written with sox's output
// options `format` given as words ("-r 22050 -c 1 -b 16").
inline testsupport::ToolResult soxSine(const fs::path& file, const std::string& format, const std::string& seconds,
                                       int frequency) {
    std::vector<std::string> argv{"sox", "-n"};
    std::istringstream words(format);
    for (std::string word; words >> word;) argv.push_back(word);
    argv.insert(argv.end(), {file.string(), "synth", seconds, "sine", std::to_string(frequency)});
    return testsupport::runTool(argv);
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
