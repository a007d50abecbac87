#pragma once
// Fixtures for the browser's tests: temporary folders, WAVE files made by sox, whole-file reads.

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pelnix::testing {

namespace fs = std::filesystem;

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The sample bytes of a WAVE file as sox reads them (its own encoding, no header).
inline std::string samplesBySox(const fs::path& wave) {
    const auto raw = testsupport::runTool({"sox", wave.string(), "-t", "raw", "-"});
    EXPECT_EQ(raw.exitCode, 0) << "sox could not read " << wave << ": " << raw.err;
    return raw.exitCode == 0 ? raw.out : std::string();
}

// A short 16-bit mono tone made by sox; `frequency` tells files apart by content.
inline void makeTone(const fs::path& path, int frequency, const char* seconds = "0.05", const char* rate = "8000",
                     const char* channels = "1") {
    const auto made = testsupport::runTool({"sox", "-n", "-r", rate, "-c", channels, "-b", "16", path.string(), "synth",
                                            seconds, "sine", std::to_string(frequency)});
    ASSERT_EQ(made.exitCode, 0) << "sox could not make " << path << ": " << made.err;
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
