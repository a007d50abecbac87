// Wave output streaming on the platform's null device driven by a manual clock: buffers rotate,
// the end and a stop drain the two queued buffers, late fills ask whether to go on, and every
// device failure shows its own text with nothing left open.

#include "synth/app/tests/fakes.h"
#include "synth/app/wave_streamer.h"
#include "platform/testing/temp_dir.h"

#include "platform/audio/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
namespace audio = platform::audio;
namespace events = platform::events;

namespace {

constexpr int kDone = 0x3BD;  // the buffer-done message number
constexpr std::size_t kBufferFrames = 6 * 2048;

// A streamer on the null output (or a WAVE file recording what was played) whose buffer-done
// messages wait in a queue until the test delivers them.
struct Rig {
    explicit Rig(std::optional<std::filesystem::path> record = std::nullopt) {
        auto target = record ? audio::OutputTarget::waveFile(*record, audio::Pacing::Manual, clock)
                             : audio::OutputTarget::null(audio::Pacing::Manual, clock);
        device = std::make_unique<PlatformWaveDevice>(poster, kDone, target);
        streamer = std::make_unique<WaveStreamer>(*device, renderer, boxes, stopFlag, programMode);
    }

    StreamRequest request(int channels = 2) {
        StreamRequest r;
        r.song = "song.fm";
        r.rateIndex = 0;
        r.channels = channels;
        r.loops = 1;
        return r;
    }

    // Plays one buffer's worth of frames, then delivers the done messages one at a time.
    std::vector<RefillResult> playBuffer() {
        clock->advance(kBufferFrames);
        return deliver();
    }
    std::vector<RefillResult> deliver() {
        std::vector<RefillResult> out;
        while (auto m = poster->take()) {
            EXPECT_EQ(m->number, kDone);
            out.push_back(streamer->play_refill());
        }
        return out;
    }

    std::shared_ptr<audio::ManualClock> clock = std::make_shared<audio::ManualClock>();
    std::shared_ptr<events::QueuePoster> poster = std::make_shared<events::QueuePoster>();
    ScriptedRenderer renderer;
    RecordingBoxes boxes;
    int stopFlag = 0;
    std::int32_t programMode = 0;
    std::unique_ptr<PlatformWaveDevice> device;
    std::unique_ptr<WaveStreamer> streamer;
};

using R = RefillResult;

}  // namespace

TEST(KvxWaveStreamer, ShortSongPlaysWholeAndEndsAfterItsLastBuffer) {
    testsupport::TempDir dir;
    const auto played = dir.path() / "played.wav";
    {
        Rig rig(played);
        rig.renderer.results = {0, 0, 0, 0, 0, 0, 0, 0};  // the ninth block finds the end
        ASSERT_EQ(rig.streamer->play_start(rig.request()), 0);
        EXPECT_EQ(rig.renderer.rendered, 18);  // three buffers rendered before the first hand-over
        EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::GoOn});
        EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::GoOn});
        EXPECT_TRUE(rig.streamer->active());
        EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::Ended});
        EXPECT_FALSE(rig.streamer->active());
        EXPECT_EQ(rig.renderer.rendered, 18);  // nothing rendered after the end was seen
        EXPECT_EQ(rig.renderer.frees, 1);
        EXPECT_TRUE(rig.boxes.boxes.empty());
    }
    // The device played buffers 1, 2 and 3 in order: blocks 1 to 18, 2048 stereo frames each.
    auto sound = audio::readWaveFile(played);
    ASSERT_TRUE(sound) << sound.error().message;
    EXPECT_EQ(sound->format, (audio::PcmFormat{44100, 2, 16}));
    ASSERT_EQ(sound->samples.size(), 3 * kBufferFrames * 4);
    for (std::size_t block = 0; block < 18; ++block) {
        const std::size_t at = block * 2048 * 4;
        const auto value = static_cast<std::int16_t>(sound->samples[at] | sound->samples[at + 1] << 8);
        EXPECT_EQ(value, static_cast<std::int16_t>(block + 1)) << "block " << block;
    }
}

TEST(KvxWaveStreamer, StopDuringTheFirstBufferDrainsTheTwoQueuedBuffers) {
    Rig rig;
    rig.renderer.endResult = 0;  // a long song
    ASSERT_EQ(rig.streamer->play_start(rig.request(1)), 0);
    rig.stopFlag = 1;  // the play control's stop request
    EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::GoOn});
    EXPECT_TRUE(rig.streamer->active());
    EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::Stopped});
    EXPECT_FALSE(rig.streamer->active());
    EXPECT_EQ(rig.stopFlag, 0);
    EXPECT_EQ(rig.renderer.rendered, 18);
    EXPECT_EQ(rig.renderer.frees, 1);
    // A done message that arrives after the shut-down changes nothing.
    EXPECT_EQ(rig.streamer->play_refill(), R::GoOn);
    EXPECT_EQ(rig.renderer.frees, 1);
}

TEST(KvxWaveStreamer, BuffersRotateWhileTheSongRuns) {
    Rig rig;
    rig.renderer.endResult = 0;
    ASSERT_EQ(rig.streamer->play_start(rig.request()), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::GoOn});
    EXPECT_EQ(rig.streamer->queued(), 12);
    EXPECT_EQ(rig.renderer.rendered, 18 + 60);
    EXPECT_EQ(rig.streamer->lateFills(), 0);
}

// The device finishes buffers while the next one is still being filled: six such fills in a row
// ask whether to go on.
TEST(KvxWaveStreamer, LateFillsAskWhetherToGoOn) {
    Rig rig;
    rig.renderer.endResult = 0;
    ASSERT_EQ(rig.streamer->play_start(rig.request()), 0);
    // From now on each block takes as long as a third of a buffer plays.
    rig.renderer.onRender = [&](int) { rig.clock->advance(kBufferFrames / 3); };
    rig.boxes.answers = {true, false};
    std::vector<R> results;
    for (int i = 0; i < 40 && rig.streamer->active(); ++i) {
        for (R r : rig.deliver()) results.push_back(r);
        if (rig.poster->size() == 0) rig.clock->advance(kBufferFrames);
    }
    ASSERT_EQ(rig.boxes.boxes.size(), 2u);
    const Box question{BoxIcon::Error, "CPUが息切れしています．それでも演奏を続けますか？", "少し休ませて下さい", true};
    EXPECT_EQ(rig.boxes.boxes[0], question);
    EXPECT_EQ(rig.boxes.boxes[1], question);
    // Yes goes on and counts again from zero; No stops at once (done messages already posted
    // then find the output shut down and change nothing).
    const auto stopped = std::find(results.begin(), results.end(), R::Stopped);
    ASSERT_NE(stopped, results.end());
    EXPECT_TRUE(std::all_of(stopped + 1, results.end(), [](R r) { return r == R::GoOn; }));
    EXPECT_FALSE(rig.streamer->active());
    EXPECT_EQ(rig.stopFlag, 0);
}

// An output that does not keep real time (an unpaced file or null output) has finished every
// buffer by the time the next one is filled; that was counted as lateness and asked whether to go
// on in the middle of a song. The same waiting messages from a device that keeps real time
// still ask, after every sixth late fill.
TEST(KvxWaveStreamer, OnlyAnOutputThatKeepsRealTimeIsLate) {
    for (const bool realTime : {true, false}) {
        FailingDevice device;
        device.pending = 1;
        device.realTime = realTime;
        ScriptedRenderer renderer;
        renderer.endResult = 0;
        RecordingBoxes boxes;
        boxes.answers = {true, true, true};
        int stopFlag = 0;
        std::int32_t mode = 0;
        WaveStreamer streamer(device, renderer, boxes, stopFlag, mode);
        ASSERT_EQ(streamer.play_start(StreamRequest{}), 0);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(streamer.play_refill(), R::GoOn) << realTime << " " << i;
        EXPECT_EQ(boxes.boxes.size(), realTime ? 3u : 0u) << realTime;
        EXPECT_EQ(streamer.lateFills(), realTime ? 2 : 0) << realTime;
        EXPECT_TRUE(streamer.active());
    }
}

// Buffer-done messages delivered while the question is open are counted and worked off by the
// outer call; answering No then lets the queued buffers play out and ends the song.
TEST(KvxWaveStreamer, DoneMessagesDuringTheQuestionAreWorkedOffAfterIt) {
    Rig rig;
    rig.renderer.endResult = 0;
    ASSERT_EQ(rig.streamer->play_start(rig.request()), 0);
    rig.renderer.onRender = [&](int) { rig.clock->advance(kBufferFrames / 3); };
    std::vector<R> nested;
    rig.boxes.whileAsking = [&] {
        while (auto m = rig.poster->take()) nested.push_back(rig.streamer->play_refill());
    };
    std::vector<R> results;
    for (int i = 0; i < 40 && rig.streamer->active(); ++i) {
        for (R r : rig.deliver()) results.push_back(r);
        if (rig.poster->size() == 0) rig.clock->advance(kBufferFrames);
    }
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    ASSERT_FALSE(nested.empty());
    for (R r : nested) EXPECT_EQ(r, R::GoOn);
    EXPECT_EQ(std::count(results.begin(), results.end(), R::Ended), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), R::Stopped), 0);
    EXPECT_FALSE(rig.streamer->active());
}

TEST(KvxWaveStreamer, RepeatOneRestartsTheSongInsteadOfEnding) {
    Rig rig;
    rig.programMode = 1;
    rig.renderer.results = std::vector<int>(9, 0);  // ends in block 10
    ASSERT_EQ(rig.streamer->play_start(rig.request()), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.playBuffer(), std::vector<R>{R::GoOn}) << i;
    EXPECT_GE(rig.renderer.starts, 3);
    EXPECT_EQ(rig.renderer.frees, 0);  // the voices stay loaded
    EXPECT_TRUE(rig.streamer->active());
}

TEST(KvxWaveStreamer, FadeStartsAtTheBlockThatFirstReachesTheLoopRepeats) {
    Rig rig;
    rig.renderer.endResult = 2;
    rig.renderer.results = std::vector<int>(40, 0);
    rig.renderer.results[25] = 1;
    for (std::size_t i = 26; i < 40; ++i) rig.renderer.results[i] = i < 31 ? 1 : 2;  // block 32 reaches 2
    StreamRequest r = rig.request();
    r.loops = 2;
    r.fadeSpeed = 1;
    ASSERT_EQ(rig.streamer->play_start(r), 0);
    for (int i = 0; i < 5; ++i) rig.playBuffer();
    std::optional<int> firstFade;
    for (const auto& [block, ticks] : rig.renderer.fades)
        if (ticks != 0 && !firstFade) {
            firstFade = block;
            EXPECT_EQ(ticks, 20u);
        }
    ASSERT_TRUE(firstFade);
    EXPECT_EQ(*firstFade, 32);
}

// Every failure shows its text and leaves nothing open; the song is freed.
struct StartFailure {
    const char* what;
    int rateIndex, channels;
    WaveResult query, open;
    std::vector<WaveResult> writes;
    Box box;
};

TEST(KvxWaveStreamer, StartFailuresShowTheirTexts) {
    const StartFailure cases[] = {
        {"stereo refused", 0, 2, WaveResult::BadFormat, WaveResult::Ok, {},
         {BoxIcon::Information, "Not supported ..44100Hz 16Bit 2Channel\nRetry monaural sound\n", ""}},
        {"mono refused", 2, 1, WaveResult::BadFormat, WaveResult::Ok, {},
         {BoxIcon::Information, "Not supported ..22050Hz 16Bit 1Channel", ""}},
        {"query fails otherwise", 0, 2, WaveResult::NoDriver, WaveResult::Ok, {},
         {BoxIcon::Information, "WAVEERR_BADFORMAT: Unexpected Error !", ""}},
        {"rate index 5", 5, 2, WaveResult::Ok, WaveResult::Ok, {},
         {BoxIcon::Information, "Not supported ..8269Hz 16Bit 2Channel\nRetry monaural sound\n", ""}},
        {"bad device", 0, 2, WaveResult::Ok, WaveResult::BadDeviceId, {}, {BoxIcon::Warning, "Not Open Device: Bad device", ""}},
        {"allocated", 0, 2, WaveResult::Ok, WaveResult::Allocated, {}, {BoxIcon::Warning, "Not Open Device: Allocated", ""}},
        {"no memory", 0, 2, WaveResult::Ok, WaveResult::NoMemory, {}, {BoxIcon::Warning, "Not Open Device: No memory", ""}},
        {"bad format", 0, 2, WaveResult::Ok, WaveResult::BadFormat, {}, {BoxIcon::Warning, "Not Open Device: Bad format", ""}},
        {"sync", 0, 2, WaveResult::Ok, WaveResult::Sync, {}, {BoxIcon::Warning, "Not Open Device: Sync", ""}},
        {"no driver", 0, 2, WaveResult::Ok, WaveResult::NoDriver, {}, {BoxIcon::Warning, "Not Open Device: Unexpected Error!", ""}},
        {"write invalid handle", 0, 2, WaveResult::Ok, WaveResult::Ok, {WaveResult::InvalidHandle},
         {BoxIcon::Warning, "WaveOutWrite Error 0: Invalid Handle.", ""}},
        {"write no memory", 0, 2, WaveResult::Ok, WaveResult::Ok, {WaveResult::NoMemory},
         {BoxIcon::None, "WaveOutWrite Error 0: No memory.", ""}},
        {"second write fails", 0, 2, WaveResult::Ok, WaveResult::Ok, {WaveResult::Ok, WaveResult::Error},
         {BoxIcon::None, "WaveOutWrite Error 0: Unexpected Error.", ""}},
    };
    for (const StartFailure& c : cases) {
        FailingDevice device;
        device.queryResult = c.query;
        device.openResult = c.open;
        device.writeResults = c.writes;
        ScriptedRenderer renderer;
        RecordingBoxes boxes;
        int stopFlag = 0;
        std::int32_t mode = 0;
        WaveStreamer streamer(device, renderer, boxes, stopFlag, mode);
        StreamRequest r;
        r.rateIndex = c.rateIndex;
        r.channels = c.channels;
        EXPECT_EQ(streamer.play_start(r), 1) << c.what;
        EXPECT_EQ(boxes.boxes, oneBox(c.box)) << c.what;
        EXPECT_FALSE(device.open_) << c.what;
        EXPECT_EQ(renderer.frees, 1) << c.what;
        EXPECT_FALSE(streamer.active()) << c.what;
    }
}

TEST(KvxWaveStreamer, LoaderFailureShowsTheLoadersText) {
    FailingDevice device;
    ScriptedRenderer renderer;
    renderer.loadError = "song.fm is not found.";
    RecordingBoxes boxes;
    int stopFlag = 0;
    std::int32_t mode = 0;
    WaveStreamer streamer(device, renderer, boxes, stopFlag, mode);
    EXPECT_EQ(streamer.play_start(StreamRequest{}), 1);
    EXPECT_EQ(boxes.boxes, oneBox(Box{BoxIcon::None, "song.fm is not found.", ""}));
    EXPECT_FALSE(device.open_);
}

TEST(KvxWaveStreamer, RefillWriteFailuresShowTheirTexts) {
    const std::pair<WaveResult, const char*> cases[] = {
        {WaveResult::InvalidHandle, "WaveOutWrite Error 2: Invalid Handle."},
        {WaveResult::HandleBusy, "WaveOutWrite Error 2: Handle Busy."},
        {WaveResult::Unprepared, "WaveOutWrite Error 2: Unprepared."},
        {WaveResult::NoMemory, "WaveOutWrite Error 2: Unexpected Error."},
    };
    for (const auto& [result, text] : cases) {
        FailingDevice device;
        device.writeResults = {WaveResult::Ok, WaveResult::Ok, result};
        ScriptedRenderer renderer;
        renderer.endResult = 0;
        RecordingBoxes boxes;
        int stopFlag = 0;
        std::int32_t mode = 0;
        WaveStreamer streamer(device, renderer, boxes, stopFlag, mode);
        ASSERT_EQ(streamer.play_start(StreamRequest{}), 0);
        EXPECT_EQ(streamer.play_refill(), RefillResult::Stopped);
        EXPECT_EQ(boxes.boxes, oneBox(Box{BoxIcon::Warning, text, ""}));
        EXPECT_FALSE(device.open_);
        EXPECT_EQ(renderer.frees, 1);
    }
}
