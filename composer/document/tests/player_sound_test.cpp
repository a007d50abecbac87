// The whole sound path without a sound card: the player on the manual clock plays a song through
// the built-in synthesiser, which renders into a WAVE file on the audio's manual clock; sox
// measures where the song is heard.
#include "composer/document/player.h"
#include "composer/document/tests/player_fixture.h"
#include "platform/audio/output_stream.h"
#include "platform/midi/devices.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qor;
using namespace qor::testing;
namespace audio = platform::audio;

namespace {

double rms(const std::filesystem::path& wav, double from, double length) {
    const auto r = testsupport::runTool(
        {"sox", wav.string(), "-n", "trim", std::to_string(from), std::to_string(length), "stat"});
    std::istringstream lines(r.err);  // sox prints its statistics on standard error
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("RMS     amplitude", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    ADD_FAILURE() << "sox said: " << r.err;
    return -1;
}

}  // namespace

TEST(PlayerSound, ASongIsHeardThroughTheBuiltInSynthesiserWhereItsNotesAre) {
    const testsupport::TempDir dir;
    const auto wav = dir / "player_sound.wav";
    auto audioClock = std::make_shared<audio::ManualClock>();
    audio::setOutputOverride(audio::OutputTarget::waveFile(wav, audio::Pacing::Manual, audioClock));

    platform::timer::ManualTimer timer;
    FakeHost host;
    auto owner = std::make_shared<QueuePoster>();
    Player player(host, timer, owner, [](int id) { return platform::midi::openOutput(id); });
    player.Settings().interrupt = 0;
    // C, a rest, E: quarters at tempo 120 with gate 50 (notes sound 0-250 ms and 1000-1250 ms).
    const std::vector<LineRecord> song = {Line(kQuarterNote, {60}, 50), Line(kQuarterRest), Line(kQuarterNote, {64}, 50)};
    player.ResetTracks(owner);
    TrackSlot& slot = player.Track(0);
    slot.lines = song.data();
    slot.end = 3;
    slot.mute = 0;
    ASSERT_TRUE(player.StartPlay()) << (host.messages.empty() ? "" : host.messages[0]);
    // Both clocks move together, 10 ms (441 frames) at a time, until the song ends.
    while (owner->size() == 0) {
        timer.advanceMs(10);
        audioClock->advance(441);
    }
    player.StopPlay();   // closes the device and with it the audio stream: the file is written
    audio::setOutputOverride(std::nullopt);

    const double note1 = rms(wav, 0.02, 0.2);
    const double gap = rms(wav, 0.85, 0.12);
    const double note2 = rms(wav, 1.02, 0.2);
    EXPECT_GT(note1, 0.005);
    EXPECT_GT(note2, 0.005);
    EXPECT_LT(gap, note1 / 4) << "the rest is quieter than the notes";
}
