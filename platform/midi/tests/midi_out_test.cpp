/*
 * Tests the MIDI output layer through the recording device: which bytes shortMessage, the channel
 * helpers and longMessage pass on after masking and filtering, how MidiCapture stamps each message
 * on an injected clock, and how its Standard MIDI File reads back in midicsv and mido. FakeClock
 * supplies those times, and bytesOf strips them so byte sequences can be compared alone. The
 * remaining tests cover the capture override, which turns every device id into one recording
 * device, and the normal device list, which puts the built-in synthesiser first.
 */
#include "platform/midi/alsa_port.h"
#include "platform/midi/devices.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform::midi;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::nanoseconds now{};
    // The lambda captures this, so the FakeClock must outlive every MidiCapture holding the
    // function; each test here declares the clock before the capture.
    MidiCapture::ClockFunction function() {
        return [this] { return now; };
    }
};

// Keeps only the bytes, in recording order, so tests can compare whole sequences without caring
// about time stamps.
std::vector<Bytes> bytesOf(const MidiCapture& capture) {
    std::vector<Bytes> out;
    for (const auto& m : capture.messages())
        out.push_back(m.bytes);
    return out;
}

}  // namespace

TEST(MidiOutMessages, DataBytesAreMaskedAndOnlyChannelMessagesPass) {
    struct Case {
        std::uint8_t status, d1, d2;
        bool sent;
        Bytes expected;
    };
    // Data bytes keep their low seven bits: 200 & 0x7F is 72 and 255 becomes 0x7F. Program change
    // and channel pressure send two bytes, so their second data byte is dropped. Statuses below
    // 0x80 or at 0xF0 and above are refused and nothing is recorded.
    const Case cases[] = {
        {0x90, 60, 100, true, {0x90, 60, 100}},
        {0x93, 200, 255, true, {0x93, 200 & 0x7F, 0x7F}},    // a file value of 200 never becomes a status
        {0xC5, 0x85, 0x99, true, {0xC5, 0x05}},              // program change: two bytes
        {0xD0, 0x40, 0x00, true, {0xD0, 0x40}},              // channel pressure: two bytes
        {0xEF, 0x00, 0x40, true, {0xEF, 0x00, 0x40}},
        {0x7F, 1, 2, false, {}},                             // a data byte is no status
        {0xF0, 1, 2, false, {}},                             // system messages need longMessage
        {0xF8, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so an empty result proves that this case sent nothing.
        auto capture = std::make_shared<MidiCapture>();
        RecordingMidiOut out(capture);
        EXPECT_EQ(out.shortMessage(c.status, c.d1, c.d2), c.sent) << int(c.status);
        const auto got = bytesOf(*capture);
        if (c.sent) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.expected) << int(c.status);
        } else {
            EXPECT_TRUE(got.empty()) << int(c.status);
        }
    }
}

TEST(MidiOutMessages, HelpersCheckChannelsAndLimitPitchBend) {
    auto capture = std::make_shared<MidiCapture>();
    RecordingMidiOut out(capture);
    // Channels run from 0 to 15, so 16 and -1 are refused without recording.
    EXPECT_FALSE(out.noteOn(16, 60, 100));
    EXPECT_FALSE(out.noteOn(-1, 60, 100));
    EXPECT_TRUE(out.pitchBend(2, 0));
    EXPECT_TRUE(out.pitchBend(2, 9000));    // limited to 8191
    EXPECT_TRUE(out.pitchBend(2, -9000));   // limited to -8192
    EXPECT_TRUE(out.controlChange(9, 7, 300));
    // Bend values are offset by 8192 and split into LSB then MSB: 0 gives 8192 (0x00, 0x40), 8191
    // gives 16383 (0x7F, 0x7F) and -8192 gives 0. The controller value 300 keeps 300 & 0x7F, which
    // is 44.
    const std::vector<Bytes> expected = {
        {0xE2, 0x00, 0x40}, {0xE2, 0x7F, 0x7F}, {0xE2, 0x00, 0x00}, {0xB9, 7, 300 & 0x7F}};
    EXPECT_EQ(bytesOf(*capture), expected);
}

TEST(MidiOutMessages, SystemExclusiveIsFramedAndMasked) {
    auto capture = std::make_shared<MidiCapture>();
    RecordingMidiOut out(capture);
    const Bytes gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    EXPECT_TRUE(out.longMessage(gsReset));
    // The 0xFF inside the frame is masked to 0x7F, as the second expected message shows.
    EXPECT_TRUE(out.longMessage(Bytes{0xF0, 0x7E, 0xFF, 0xF7}));
    // Refused: no leading F0, no closing F7, or no bytes at all.
    EXPECT_FALSE(out.longMessage(Bytes{0x7E, 0x7F, 0xF7}));
    EXPECT_FALSE(out.longMessage(Bytes{0xF0, 0x7E}));
    EXPECT_FALSE(out.longMessage(Bytes{}));
    const std::vector<Bytes> expected = {gsReset, {0xF0, 0x7E, 0x7F, 0xF7}};
    EXPECT_EQ(bytesOf(*capture), expected);
}

TEST(MidiCapture, TimesEveryMessageOnItsClock) {
    FakeClock clock;
    auto capture = std::make_shared<MidiCapture>(clock.function());
    RecordingMidiOut out(capture);
    out.noteOn(0, 60, 90);
    clock.now = 325ms;
    out.noteOff(0, 60);
    const auto messages = capture->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].time, 0ms);
    EXPECT_EQ(messages[1].time, 325ms);
    capture->clear();
    EXPECT_TRUE(capture->messages().empty());
}

// The capture as a Standard MIDI File, read back by tools we did not write.
class CaptureFile : public ::testing::Test {
protected:
    // SetUp records one message of each kind at chosen clock times, then saves the file that both
    // tests below read.
    void SetUp() override {
        auto capture = std::make_shared<MidiCapture>(clock.function());
        RecordingMidiOut out(capture);
        out.longMessage(Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // GM System On
        clock.now = 1500us;                                            // rounds to 2 ms
        out.programChange(9, 16);
        clock.now = 100ms;
        out.noteOn(9, 36, 100);
        clock.now = 425ms;
        out.noteOff(9, 36);
        // 70000 ticks is above 16383, so this delta needs three bytes of the file's
        // variable-length encoding.
        clock.now = 70s;                                               // a long pause
        out.controlChange(0, 123, 0);
        path = dir / "capture.mid";
        ASSERT_TRUE(capture->saveStandardMidiFile(path));
    }
    FakeClock clock;
    testsupport::TempDir dir;
    std::filesystem::path path;
};

TEST_F(CaptureFile, MidicsvReadsEveryEventAtItsMillisecond) {
    const auto result = testsupport::runTool({"/usr/bin/midicsv", path.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Format 0, one track, division 500; the tempo meta event comes first at tick 0, and End_track
    // lands on the time of the last message.
    const std::string expected =
        "0, 0, Header, 0, 1, 500\n"
        "1, 0, Start_track\n"
        "1, 0, Tempo, 500000\n"
        "1, 0, System_exclusive, 5, 126, 127, 9, 1, 247\n"
        "1, 2, Program_c, 9, 16\n"
        "1, 100, Note_on_c, 9, 36, 100\n"
        "1, 425, Note_off_c, 9, 36, 0\n"
        "1, 70000, Control_c, 0, 123, 0\n"
        "1, 70000, End_track\n"
        "0, 0, End_of_file\n";
    EXPECT_EQ(result.out, expected);
}

TEST_F(CaptureFile, MidoReadsTheSameTimesInSeconds) {
    // mido gives each message's delta in seconds; at tempo 500000 and division 500 one tick is one
    // millisecond, so the running sum times 1000 gives back the tick. Meta events are skipped.
    const char* script =
        "import sys, mido\n"
        "f = mido.MidiFile(sys.argv[1])\n"
        "t = 0.0\n"
        "for m in f:\n"
        "    t += m.time\n"
        "    if not m.is_meta: print(round(t * 1000), m.type, ' '.join(str(b) for b in m.bytes()))\n";
    const auto result = testsupport::runTool({"/usr/bin/python3", "-c", script, path.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 201 is 0xC9 and 153 is 0x99: channel 9 sits in the status byte. The note-off keeps velocity
    // 0.
    EXPECT_EQ(result.out,
              "0 sysex 240 126 127 9 1 247\n"
              "2 program_change 201 16\n"
              "100 note_on 153 36 100\n"
              "425 note_off 137 36 0\n"
              "70000 control_change 176 123 0\n");
}

TEST(MidiCapture, SaveToAFolderThatIsMissingFailsClearly) {
    MidiCapture capture;
    // The folder does not exist, so the write fails; the error must be of kind Io.
    auto saved = capture.saveStandardMidiFile("/nonexistent-folder/x.mid");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, MidiError::Kind::Io);
}

class CaptureOverrideTest : public ::testing::Test {
protected:
    void TearDown() override { setCaptureOverride(std::nullopt); }
};

TEST_F(CaptureOverrideTest, EveryIdOpensTheOneRecordingDeviceAndCloseSaves) {
    auto capture = std::make_shared<MidiCapture>();
    const testsupport::TempDir dir;
    const auto path = dir / "override.mid";
    // With the override set, the list holds only the capture device, and both kMidiMapper and id 0
    // open it.
    setCaptureOverride(CaptureOverride{capture, path});
    const auto list = outputDevices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, DeviceKind::Capture);
    EXPECT_TRUE(list[0].hasVolume);
    {
        auto mapper = openOutput(kMidiMapper);
        ASSERT_TRUE(mapper);
        (*mapper)->noteOn(0, 60, 1);
    }
    // The mapper's close already wrote the file, since the override was given a path.
    ASSERT_TRUE(std::filesystem::exists(path));
    {
        auto first = openOutput(0);
        ASSERT_TRUE(first);
        (*first)->noteOff(0, 60);
    }
    EXPECT_EQ(capture->messages().size(), 2u);
    // After the second close, the file size equals a fresh standardMidiFile() holding both
    // messages, so each close saves again.
    EXPECT_EQ(std::filesystem::file_size(path), capture->standardMidiFile().size());
    auto missing = openOutput(1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, MidiError::Kind::BadDeviceId);
}

TEST_F(CaptureOverrideTest, VolumeIsKeptPerDeviceAndRefusedForUnknownIds) {
    setCaptureOverride(CaptureOverride{std::make_shared<MidiCapture>(), {}});
    // The value set on id 0 reads back unchanged from id 0 and from kMidiMapper; ids 3 and -2 are
    // refused as BadDeviceId.
    ASSERT_TRUE(setOutputVolume(0, 0x2A002C00u));
    EXPECT_EQ(outputVolume(0).value(), 0x2A002C00u);
    EXPECT_EQ(outputVolume(kMidiMapper).value(), 0x2A002C00u);
    EXPECT_EQ(outputVolume(3).error().kind, MidiError::Kind::BadDeviceId);
    EXPECT_EQ(setOutputVolume(-2, 0).error().kind, MidiError::Kind::BadDeviceId);
    // Once the override is cleared, device 0 is the built-in synthesiser again; its volume goes
    // back to 0xFFFFFFFF.
    setCaptureOverride(std::nullopt);
    ASSERT_TRUE(setOutputVolume(0, 0xFFFFFFFFu));
}

TEST(DeviceList, BuiltInSynthesiserFirstAndAMissingSequencerIsQuiet) {
    ::testing::internal::CaptureStderr();
    const auto list = outputDevices();
    const bool sequencer = alsaSequencerPresent();
    // An id equal to the list size is one past the last device and must fail.
    auto beyond = openOutput(static_cast<int>(list.size()));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].id, 0);
    EXPECT_EQ(list[0].kind, DeviceKind::BuiltInSynth);
    // Entries after the first are sequencer ports without volume; asking for their volume reports
    // Unavailable.
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].kind, DeviceKind::SequencerPort);
        EXPECT_FALSE(list[i].hasVolume);
        EXPECT_EQ(outputVolume(list[i].id).error().kind, MidiError::Kind::Unavailable);
    }
    if (!sequencer) {
        EXPECT_EQ(list.size(), 1u);
        EXPECT_TRUE(printed.empty()) << printed;
    }
    ASSERT_FALSE(beyond);
    EXPECT_EQ(openOutput(-2).error().kind, MidiError::Kind::BadDeviceId);
}
