#pragma once
// A small song and its voice written to disk, for tests that load songs the way the player does.

#include "platform/testing/temp_dir.h"
#include "synth/tests/test_support.h"

#include <filesystem>
#include <string>

namespace synth::app::testing {

struct SongOnDisk {
    std::filesystem::path song;
    std::string pattern1, pattern2;
};

// One sine note of `ticks` ticks (448 frames a tick at 44100 Hz) with the voice "sine" in
// `folder`/pcm1.
inline SongOnDisk writeOneNoteSong(const std::filesystem::path& folder, int ticks = 200,
                                   const std::string& name = "song.fm") {
    synth::testing::SongSpec spec;
    spec.tempo = 28;
    spec.voices = {{0, "sine"}};
    spec.title = "One note";
    spec.channels[0] = {0x24, static_cast<std::uint8_t>(ticks), 0xFF};
    testsupport::writeBytes(folder / name, synth::testing::buildSong(spec));
    testsupport::writeBytes(folder / "pcm1" / "sine.kvv",
                              synth::testing::buildWideVoice(synth::testing::loopedVoice(synth::testing::sine(64, 64))));
    return {folder / name, (folder / "pcm*").string(), folder.string()};
}

}  // namespace synth::app::testing
