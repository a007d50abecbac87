// The voice dialogs' bench on test devices: one second from a WAVE file as the microphone, the
// test note through the player on the manual clock into the recording MIDI device, the states
// that refuse a second recording or play, and the keyboards' client geometry.
#include "composer/voice/voice_dialog_logic.h"

#include "composer/frame/private_messages.h"
#include "composer/voice/tests/voice_dialog_test_support.h"
#include "composer/voice/wave_device_config.h"
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace qor;
using namespace rukamo_test;
using voice_test::Build;

namespace {

// At 22050 samples a second, the rate the one-second runs of 22050 samples below use, a period of
// 84 samples gives 22050 / 84 = 262.5 Hz, which the bench reports as 262 Hz and note 60.
constexpr std::uint32_t kC4Period = 84;  // samples of a square wave of 262.5 Hz

// Stands in for the dialog window. Shown messages go to a list the tests compare, and posted
// window messages queue up for the tests to take. The player stays null until a test sets it,
// which lets one test run without a player.
struct FakeDialogHost : VoiceDialogHost {
    platform::events::PosterPtr WindowPoster() override { return window; }
    Player* GetPlayer() override { return player; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::shared_ptr<QueuePoster> window = std::make_shared<QueuePoster>();
    Player* player = nullptr;
    std::vector<std::string> messages;
};

// host is declared before bench, so it already exists when the bench is built with it; the rig's
// player is attached to it in the constructor body.
class VoiceBench : public voice_dialog_test::VoiceDialogRig {
protected:
    VoiceBench() { host.player = &player; }
    // Waits for the window's next message; its number.
    int NextMessage() {
        // After 30 seconds with nothing posted this returns 0 in place of a message number.
        if (!host.window->waitForSize(1, std::chrono::seconds(30))) return 0;
        return host.window->take()->number;
    }
    // Runs the player's clock until WM_PLAYEND reaches the window; its generation.
    std::optional<std::uint32_t> RunToPlayEnd() {
        // At most 10000 one-millisecond steps, ten seconds of player time. The queue is drained
        // before each step, so the end is seen in the millisecond it was posted; every other
        // message taken here is dropped.
        for (int ms = 0; ms < 10000; ++ms) {
            for (const Message& m : host.window->takeAll())
                if (m.number == WM_PLAYEND) return static_cast<std::uint32_t>(m.wParam);
            timer.advanceMs(1);
        }
        return std::nullopt;
    }

    FakeDialogHost host;
    VoiceTestBench bench{host, ini, DefaultVoiceParams()};
};

TEST_F(VoiceBench, OneSecondIsRecordedLessItsLast50MsAndTheFirstSoundGivesTheFrequency) {
    ASSERT_TRUE(bench.IsBufferReady());
    // Half a second at period 84, then half a second at period 42, an octave higher; the frequency
    // found must be that of the first sound only.
    Microphone(Build({{22050, kC4Period}, {22050, 42}}));  // a second sound would follow
    ASSERT_TRUE(bench.Record());
    EXPECT_EQ(bench.State(), VoiceDialogState::Recording);
    EXPECT_FALSE(bench.Record()) << "one recording at a time";
    EXPECT_FALSE(bench.PlayTestNote(60)) << "no test note while recording";
    ASSERT_EQ(NextMessage(), kMmWimData);
    ASSERT_TRUE(bench.OnWimData());
    // The bench went idle with the first call, so a repeated message for the same buffer is
    // refused.
    EXPECT_FALSE(bench.OnWimData()) << "a second message of the same recording";
    EXPECT_TRUE(bench.IsIdle());
    EXPECT_TRUE(bench.HasRecording());
    // One second of 16-bit mono at 22050 Hz is 44100 bytes. Dropping the last 50 ms, 2205 bytes,
    // leaves 41895 bytes, which is 20947 samples after the integer halving.
    EXPECT_EQ(bench.Engine().GetSampleCount(), (44100u - 2205u) / 2);
    EXPECT_EQ(bench.Frequency(), 262u);
    EXPECT_EQ(bench.Engine().FrequencyToNote(bench.Frequency()), 60);
    EXPECT_TRUE(host.messages.empty());
}

// Recordings without a sound: silence, a few bytes (less than the 50 ms dropped), nothing.
TEST_F(VoiceBench, RecordingsWithoutASoundGiveNoFrequency) {
    // Silence keeps its 20947 samples but has no frequency. Three samples are 6 bytes, fewer than
    // the 2205 dropped, so nothing is kept, and the empty file keeps nothing. Every case records
    // again on the same bench, so each recording must end idle for the next Record to be accepted.
    const struct {
        std::vector<std::int16_t> samples;
        std::uint32_t kept;
    } cases[] = {
        {std::vector<std::int16_t>(22050, 0), (44100u - 2205u) / 2},
        {{9000, -9000, 9000}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        Microphone(c.samples);
        ASSERT_TRUE(bench.Record()) << c.samples.size();
        ASSERT_EQ(NextMessage(), kMmWimData);
        ASSERT_TRUE(bench.OnWimData());
        EXPECT_EQ(bench.Engine().GetSampleCount(), c.kept) << c.samples.size();
        EXPECT_EQ(bench.Frequency(), 0u) << c.samples.size();
        EXPECT_EQ(bench.Engine().GetDetectedCount(), 0);
    }
}

TEST_F(VoiceBench, TheTestNoteIsOneQuarterOnTheFirstChannelAndEndsTheStateOnlyWithItsOwnEnd) {
    ASSERT_TRUE(bench.PlayTestNote(61));
    EXPECT_EQ(bench.State(), VoiceDialogState::Playing);
    // While the test note plays, both a second note and a recording are refused.
    EXPECT_FALSE(bench.PlayTestNote(62));
    EXPECT_FALSE(bench.Record());
    const auto generation = RunToPlayEnd();
    ASSERT_TRUE(generation.has_value());
    // An end message carries the generation of its play. One number off belongs to another play
    // and must leave the state at Playing.
    EXPECT_FALSE(bench.OnPlayEnd(*generation + 1)) << "the end of another play";
    EXPECT_EQ(bench.State(), VoiceDialogState::Playing);
    ASSERT_TRUE(bench.OnPlayEnd(*generation));
    EXPECT_TRUE(bench.IsIdle());
    EXPECT_TRUE(player.IsPlayerIdle());

    // Keeps only note-on and note-off messages, with the capture time turned from nanoseconds into
    // milliseconds; controllers such as the stop's all-notes-off are skipped.
    std::vector<std::vector<std::uint8_t>> notes;
    std::vector<long> times;
    for (const auto& m : capture->messages()) {
        const int kind = m.bytes[0] & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        notes.push_back(m.bytes);
        times.push_back(static_cast<long>(m.time.count() / 1'000'000));
    }
    // A quarter at tempo 120 sounds 500 ms; the stop's all-notes-off comes as controllers.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], (std::vector<std::uint8_t>{0x90, 61, 64}));
    // A note-off may come either as 0x80 or as a note-on with velocity 0.
    EXPECT_TRUE(notes[1][0] == 0x80 || (notes[1][0] == 0x90 && notes[1][2] == 0));
    EXPECT_EQ(notes[1][1], 61);
    // At tempo 120 a quarter lasts 60000 / 120 = 500 ms on the manual timer.
    EXPECT_EQ(times[1] - times[0], 500);
    for (std::size_t i = 2; i < notes.size(); ++i) EXPECT_EQ(notes[i][1], 61) << "no other note";
}

TEST_F(VoiceBench, AnInputThatDoesNotOpenIsReportedAndNothingRecords) {
    Microphone(Build({{22050, kC4Period}}));
    // Device indices run from 0 to size - 1, so the count itself is the first index past the end.
    const int past = static_cast<int>(platform::audio::inputDevices().size());
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavInDeviceKey, past));
    EXPECT_FALSE(bench.Record());
    EXPECT_TRUE(bench.IsIdle());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"範囲外のデバイスIDが指定されました。"}));
    // With no recording started, a stray kMmWimData is refused and leaves no recording.
    EXPECT_FALSE(bench.OnWimData());
    EXPECT_FALSE(bench.HasRecording());
}

TEST_F(VoiceBench, WithoutAPlayerOrADeviceNothingPlaysAndTheStateStays) {
    // GetPlayer now returns null: the note is refused with no message, and the state stays idle.
    host.player = nullptr;
    EXPECT_FALSE(bench.PlayTestNote(60));
    EXPECT_TRUE(bench.IsIdle());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(VoiceBench, StoppingWhileRecordingLeavesNothingWritingIntoTheBuffer) {
    auto clock = std::make_shared<platform::audio::ManualClock>();
    // On a manual clock the file is read only as the clock advances, so the first bench's
    // recording is still running when that bench is destroyed.
    Microphone(Build({{22050, kC4Period}}), clock);
    {
        FakeDialogHost other;
        other.player = &player;
        VoiceTestBench short_lived(other, ini, DefaultVoiceParams());
        ASSERT_TRUE(short_lived.Record());
        // 2205 of the file's 22050 samples: the recording is a tenth of the way in.
        clock->advance(2205);
    }  // destroyed while recording
    // This Record opens the input that the destroyed bench held, so its success shows the
    // destruction closed it.
    ASSERT_TRUE(bench.Record()) << "the device is free again";
    // Advancing past the file's whole second ends the recording, and its kMmWimData must reach the
    // live bench.
    clock->advance(22050);
    ASSERT_EQ(NextMessage(), kMmWimData);
    EXPECT_TRUE(bench.OnWimData());
}

TEST(VoiceDialogText, ValuesAndTheTestLine) {
    // A zero frequency or note shows as a dash; any other value shows as its number.
    EXPECT_EQ(FrequencyText(0), "-");
    EXPECT_EQ(FrequencyText(262), "262Hz");
    EXPECT_EQ(NoteText(0), "-");
    EXPECT_EQ(NoteText(60), "60");
    const LineRecord line = TestNoteLine(60);
    EXPECT_EQ(line.tempo, 120);
    EXPECT_EQ(line.kindDots, kQuarterNote);
    EXPECT_EQ(NotesOf(line), (std::vector<int>{60}));
    EXPECT_EQ(line.velocity, 64);
    EXPECT_EQ(line.pan, 64);
    EXPECT_EQ(line.reverb, 40);
    EXPECT_EQ(line.gateTime, 100);
    EXPECT_EQ(line.volume, 127);
    EXPECT_EQ(line.program, 0);
    // The OR is zero only if the first point of all three curves is zero.
    EXPECT_EQ(line.volumeCurve[0] | line.modulationCurve[0] | line.pitchBendCurve[0], 0);
    // Acceptable Do notes run from 24 to 95; both bounds and the values just outside them are
    // tried.
    EXPECT_FALSE(IsDoNoteAcceptable(0));
    EXPECT_TRUE(IsDoNoteAcceptable(24));
    EXPECT_TRUE(IsDoNoteAcceptable(95));
    EXPECT_FALSE(IsDoNoteAcceptable(96));
}

// Client points of the two windows: the Do detection's keyboard at (8, 36), the picker's below
// its 8-pixel bar with the selector buttons in the keyboard's top rows.
TEST(VoiceDialogKeyboards, ClientPointsByTable) {
    // Do keyboard points in dialog client coordinates, with the keyboard's left edge at x = 8. The
    // rightmost x, 8 + 336, gives 96, and a point left of the edge gives 0. y = 88 is the
    // keyboard's last row and 89 lies off it; 0 means no key.
    const struct {
        int x, y, note;
    } doCases[] = {
        {16, 81, 26}, {14, 66, 25}, {14, 56, 0}, {14, 36, 0}, {8 + 336, 81, 96}, {7, 81, 0}, {8, 88, 24}, {8, 89, 0},
    };
    for (const auto& c : doCases) EXPECT_EQ(DoDetectNoteAt(c.x, c.y), c.note) << c.x << "," << c.y;

    using K = PickerHit::Kind;
    // Picker client points. Rows 0 to 8 are the drag bar, and the selector buttons cover x 7 to 25
    // and 33 to 51 over y 12 to 22. Key edges are tried one pixel on either side, and a point on
    // no part gives Nothing with value 0.
    const struct {
        int x, y;
        K kind;
        int value;
    } pickerCases[] = {
        {62, 30, K::Key, 37},      {0, 49, K::Key, 24},       {0, 48, K::Nothing, 0},   {6, 29, K::Key, 25},
        {6, 28, K::Nothing, 0},    {3, 0, K::DragBar, 0},     {300, 8, K::DragBar, 0},  {300, 9, K::Nothing, 0},
        {7, 12, K::Selector, 0},   {25, 22, K::Selector, 0},  {26, 12, K::Nothing, 0},  {7, 23, K::Nothing, 0},
        {33, 12, K::Selector, 1},  {51, 22, K::Selector, 1},  {52, 22, K::Nothing, 0},  {335, 59, K::Key, 95},
        {336, 59, K::Key, 95},  // the right edge: the last key, not a 96 the dialog cannot keep
    };
    for (const auto& c : pickerCases) {
        const PickerHit hit = PickerHitAt(c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.value, c.value) << c.x << "," << c.y;
    }
}

TEST(VoiceDialogKeyboards, PicturesSitOnTheirKeys) {
    // The Do keyboard's dot for its first key, 24, sits at (10, 76); note 96 has no dot.
    const auto doDot = DoDetectDotAt(24);
    ASSERT_TRUE(doDot.has_value());
    EXPECT_EQ(doDot->x, 10);
    EXPECT_EQ(doDot->y, 76);
    EXPECT_FALSE(DoDetectDotAt(96).has_value());
    const auto dot = PickerDotAt(61);
    ASSERT_TRUE(dot.has_value());
    // The picker spans 56 pixels per octave from note 24. Note 61 is 37 above it, three octaves
    // and a semitone, so its dot starts at 3 * 56 + 5.
    EXPECT_EQ(dot->x, 3 * 56 + 5);
    EXPECT_EQ(dot->y, 34);
    const auto low = PickerMarkerAt(24);
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(low->x, 2);
    EXPECT_EQ(low->y, 53);
    EXPECT_EQ(PickerSelectorAt(0).x, 6);
    EXPECT_EQ(PickerSelectorAt(1).x, 32);
    EXPECT_EQ(PickerSelectorAt(1).y, 11);
    // Every note's dot and marker lie over the key the picker gives for that place.
    for (int note = 24; note <= 95; ++note) {
        // For each note from 24 to 95, a point 2 pixels into its dot must hit that same note on
        // both keyboards.
        const auto d = DoDetectDotAt(note);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(DoDetectNoteAt(d->x + 2, d->y + 2), note);
        const auto m = PickerDotAt(note);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(PickerHitAt(m->x + 2, m->y + 2).value, note);
    }
}

}  // namespace
