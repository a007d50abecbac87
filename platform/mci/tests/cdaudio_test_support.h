#pragma once
// Helpers for the CD audio tests: making disc images with tools/cdimage, reading what they
// hold, a manual-clock cdaudio rig over a disc in memory.

#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_memory_disc.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cdtest {

namespace fs = std::filesystem;
using namespace platform::mci;
using testsupport::readBytes;
using testsupport::runTool;
using testsupport::TempDir;

using testsupport::sourceDir;  // the repository, for tools/cdimage

constexpr std::int64_t kSpf = kCdSampleFramesPerSector;  // sample frames a sector

// Makes NAME.cue/.bin/.layout in `dir` with tools/cdimage/make_cd_image.py; false when the
// script fails (it needs python3 and sox).
inline bool makeImage(const fs::path& dir, const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> argv{"python3", (sourceDir() / "tools/cdimage/make_cd_image.py").string(),
                                  (dir / name).string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return runTool(argv).exitCode == 0 && fs::exists(dir / (name + ".bin"));
}

// The layout the image script wrote: sectors from the start of the bin file.
struct Layout {
    struct Track {
        int number = 0;
        bool audio = true;
        int index00 = -1;
        int index01 = 0;
    };
    std::vector<Track> tracks;
    int leadout = 0;
};

inline Layout readLayout(const fs::path& cue) {
    Layout l;
    std::ifstream in(fs::path(cue).replace_extension(".layout"));
    std::string word;
    while (in >> word) {
        if (word == "track") {
            Layout::Track t;
            std::string type;
            in >> t.number >> type >> t.index00 >> t.index01;
            t.audio = type == "audio";
            l.tracks.push_back(t);
        } else if (word == "leadout") {
            in >> l.leadout;
        }
    }
    return l;
}

// The sample bytes of a canonical 44-byte-header WAVE file (ours and bchunk's).
inline std::vector<std::uint8_t> waveData(const fs::path& p) {
    auto bytes = readBytes(p);
    EXPECT_GE(bytes.size(), 44u) << p;
    if (bytes.size() < 44) return {};
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    return std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end());
}

// A cdaudio device over a disc in memory, played on a manual clock into a WAVE file.
struct ManualRig {
    explicit ManualRig(std::optional<CdToc> toc, bool recordWave = false) {
        disc = std::make_shared<CdMemoryDisc>(std::move(toc));
        CdAudioSetup setup;
        setup.makeSource = [d = disc]() -> std::expected<std::shared_ptr<CdSource>, std::string> { return d; };
        setup.output = recordWave ? platform::audio::OutputTarget::waveFile(dir / "out.wav", platform::audio::Pacing::Manual, clock)
                                  : platform::audio::OutputTarget::null(platform::audio::Pacing::Manual, clock);
        cd = installCdAudio(mci, setup);
    }

    // Plays `frames` sample frames (44100 a second).
    void advance(std::size_t frames) { clock->advance(frames); }
    void advanceSectors(std::size_t sectors) { advance(sectors * kCdSampleFramesPerSector); }

    std::string str(const std::string& command) {
        std::string answer;
        lastError = mci.sendString(command, answer, sink);
        return answer;
    }

    TempDir dir;
    std::shared_ptr<platform::audio::ManualClock> clock = std::make_shared<platform::audio::ManualClock>();
    std::shared_ptr<CdMemoryDisc> disc;
    MciSystem mci;
    std::shared_ptr<CdAudio> cd;
    std::shared_ptr<RecordingNotifySink> sink = std::make_shared<RecordingNotifySink>();
    MciError lastError = 0;
};

}  // namespace cdtest
