// The command-string face of "cdaudio" on a manual clock, with the strings the LCD-style player
// sends, their text answers and error codes.

#include "cdaudio_test_support.h"

#include "platform/mci/mci_string.h"

using namespace cdtest;

namespace {

// Tracks of 4 s, 6 s, 5 s, 4:10 and 2 s.
class StringFace : public ::testing::Test, protected ManualRig {
protected:
    // Sector counts are 75 per second, so the whole disc is 20025 sectors, 267 s, which is the
    // 04:27:00 the length query answers.
    StringFace() : ManualRig(CdMemoryDisc::audioToc({300, 450, 375, 250 * 75, 150})) {}
    // Every test begins with the device already open. The ASSERT ends a test whose open failed,
    // before any command runs against a missing device.
    void SetUp() override {
        EXPECT_EQ(str("open cdaudio"), "1");
        ASSERT_EQ(lastError, MCIERR_NO_ERROR);
    }
    // Keeps only the error code of the last string and drops its text answer, for commands whose
    // result matters but whose answer does not.
    MciError send(const std::string& command) {
        str(command);
        return lastError;
    }
    // Taking from the sink empties it, so each check sees only the notifications posted since the
    // previous one, as result codes without device ids.
    std::vector<std::uint32_t> results() {
        std::vector<std::uint32_t> out;
        for (const auto& n : sink->take()) out.push_back(n.result);
        return out;
    }
};

using R = std::vector<std::uint32_t>;

}  // namespace

TEST_F(StringFace, ReadsADiscLikeTheLcdPlayer) {
    EXPECT_EQ(str("status cdaudio mode"), "stopped");
    EXPECT_EQ(send("set cdaudio time format tmsf"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio time format"), "tmsf");
    EXPECT_EQ(str("status cdaudio number of tracks"), "5");
    EXPECT_EQ(send("seek cdaudio to 1"), MCIERR_NO_ERROR);
    // 300 + 450 + 375 + 18750 + 150 = 20025 sectors; 20025 / 75 = 267 s = 4 min 27 s.
    EXPECT_EQ(str("status cdaudio length"), "04:27:00");
    EXPECT_EQ(str("status cdaudio length track 1"), "00:04:00");
    EXPECT_EQ(str("status cdaudio length track 4"), "04:10:00");
    EXPECT_EQ(str("status cdaudio position"), "01:00:00:00");
    EXPECT_EQ(str("status cdaudio media present"), "true");
    EXPECT_EQ(str("status cdaudio ready"), "true");
    EXPECT_EQ(str("status cdaudio current track"), "1");
    EXPECT_EQ(str("status cdaudio type track 2"), "audio");
    EXPECT_EQ(str("status cdaudio position track 3"), "03:00:00:00");
    EXPECT_EQ(str("capability cdaudio can eject"), "true");
    EXPECT_EQ(str("capability cdaudio device type"), "cdaudio");
    EXPECT_EQ(str("info cdaudio product"), "CD Audio");
    // Keywords and the device name in any case.
    EXPECT_EQ(str("STATUS CDAudio Number Of Tracks"), "5");

    EXPECT_EQ(send("set cdaudio time format msf"), MCIERR_NO_ERROR);
    // MSF is absolute: LBA 0 plus the 150-frame lead-in is 2 s.
    EXPECT_EQ(str("status cdaudio position"), "00:02:00");
    // Track 2 has 450 sectors, 450 / 75 = 6 s, or 6000 in milliseconds below.
    EXPECT_EQ(str("status cdaudio length track 2"), "00:06:00");
    EXPECT_EQ(send("set cdaudio time format milliseconds"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio length track 2"), "6000");
}

TEST_F(StringFace, TransportCommandsOfTheLcdPlayer) {
    ASSERT_EQ(send("set cdaudio time format tmsf"), MCIERR_NO_ERROR);
    // CDPlay, then the status timer's readings.
    ASSERT_EQ(send("play cdaudio from 2:00:00:00"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio mode"), "playing");
    // 387 sectors after the start of track 2 at LBA 300 is 5 s and 12 frames.
    advanceSectors(5 * 75 + 12);
    EXPECT_EQ(str("status cdaudio position"), "02:00:05:12");
    // 387 + 75 = 462 passes the 450-sector track 2 by 12, giving frame 12 of track 3.
    advanceSectors(75);
    EXPECT_EQ(str("status cdaudio position"), "03:00:00:12");  // the drive runs on into track 3

    // CDPause: stop keeps the position, a plain play goes on from it.
    ASSERT_EQ(send("stop cdaudio"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio mode"), "stopped");
    // While stopped, the clock advancing must not move the position.
    advanceSectors(75);
    EXPECT_EQ(str("status cdaudio position"), "03:00:00:12");
    ASSERT_EQ(send("play cdaudio"), MCIERR_NO_ERROR);
    advanceSectors(10);
    EXPECT_EQ(str("status cdaudio position"), "03:00:00:22");

    // CDStop and CDNext: stop, seek to a track, play from its start.
    ASSERT_EQ(send("stop cdaudio"), MCIERR_NO_ERROR);
    ASSERT_EQ(send("seek cdaudio to 4"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio position"), "04:00:00:00");
    // The last lamp of a 4:10 track.
    ASSERT_EQ(send("play cdaudio from 04:04:08:00"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio position"), "04:04:08:00");
    // 160 sectors: 150 finish track 4 and 10 more land in track 5.
    advanceSectors(2 * 75 + 10);
    EXPECT_EQ(str("status cdaudio position"), "05:00:00:10");
    // Track 5 has only 150 sectors, so play halts at its end, 05:00:02:00, not 200 sectors on.
    advanceSectors(200);
    EXPECT_EQ(str("status cdaudio mode"), "stopped");  // the disc ran out
    EXPECT_EQ(str("status cdaudio position"), "05:00:02:00");

    // Eject: stop, close, door open; the device is then gone.
    ASSERT_EQ(send("set cdaudio door open"), MCIERR_NO_ERROR);
    EXPECT_EQ(str("status cdaudio mode"), "open");
    EXPECT_EQ(str("status cdaudio media present"), "false");
    ASSERT_EQ(send("close cdaudio wait"), MCIERR_NO_ERROR);
    // After close the name no longer resolves, so even a status query fails with an invalid device
    // name.
    EXPECT_EQ(send("status cdaudio mode"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(StringFace, PlayWithNotifyIsAnsweredOnce) {
    ASSERT_EQ(send("set cdaudio time format tmsf"), MCIERR_NO_ERROR);
    // In TMSF a bare number names a track, so "to 2" ends at LBA 300. After 299 sectors nothing
    // has been posted; at 301 the end has passed.
    ASSERT_EQ(send("play cdaudio from 1 to 2 notify"), MCIERR_NO_ERROR);
    advanceSectors(299);
    EXPECT_EQ(results(), R{});
    advanceSectors(2);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});
    // A second play with notify replaces the first, whose notify is answered as superseded; the
    // stop then aborts the second.
    ASSERT_EQ(send("play cdaudio from 1 notify"), MCIERR_NO_ERROR);
    ASSERT_EQ(send("play cdaudio from 3 notify"), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUPERSEDED});
    ASSERT_EQ(send("stop cdaudio"), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});
    // A command that finishes at once answers its notify straight away.
    ASSERT_EQ(send("status cdaudio mode notify"), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});
}

TEST_F(StringFace, ErrorsAreCodesAndChangeNothing) {
    ASSERT_EQ(send("set cdaudio time format tmsf"), MCIERR_NO_ERROR);
    // Each string must fail with exactly this code. Out-of-range numbers are checked against the
    // disc: a sixth track on a five-track disc, seconds of 60, frame 75, or an end before the
    // start. Numbers beyond 32 bits are bad integers instead.
    const std::pair<const char*, MciError> cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"status", MCIERR_MISSING_DEVICE_NAME},
        {"status cdaudio", MCIERR_MISSING_PARAMETER},
        {"status cdaudio colour", MCIERR_UNRECOGNIZED_KEYWORD},
        {"status cdaudio mode please", MCIERR_UNRECOGNIZED_KEYWORD},
        {"status cdaudio length track", MCIERR_MISSING_PARAMETER},
        {"status cdaudio length track x", MCIERR_BAD_INTEGER},
        {"status cdaudio length track 6", MCIERR_OUTOFRANGE},
        {"status cdaudio length track 99999999999", MCIERR_BAD_INTEGER},
        {"status cdrom mode", MCIERR_INVALID_DEVICE_NAME},
        {"frobnicate cdaudio", MCIERR_UNRECOGNIZED_COMMAND},
        {"open cdaudio", MCIERR_DEVICE_OPEN},
        {"open cdaudio alias disc", MCIERR_MUST_USE_SHAREABLE},
        {"open cdaudio alias", MCIERR_MISSING_STRING_ARGUMENT},
        {"open sequencer", MCIERR_INVALID_DEVICE_NAME},
        {"play cdaudio from", MCIERR_MISSING_PARAMETER},
        {"play cdaudio from x", MCIERR_BAD_INTEGER},
        {"play cdaudio from 1:2:3:4:5", MCIERR_BAD_INTEGER},
        {"play cdaudio from -1", MCIERR_BAD_INTEGER},
        {"play cdaudio from 1:00:60:00", MCIERR_OUTOFRANGE},
        {"play cdaudio from 1:00:00:75", MCIERR_OUTOFRANGE},
        {"play cdaudio from 300", MCIERR_OUTOFRANGE},
        {"play cdaudio from 6:00:00:00", MCIERR_OUTOFRANGE},
        {"play cdaudio from 3 to 2", MCIERR_OUTOFRANGE},
        {"play cdaudio from 1 from 2", MCIERR_DUPLICATE_FLAGS},
        {"play cdaudio at 1", MCIERR_UNRECOGNIZED_KEYWORD},
        {"play cdaudio wait", MCIERR_UNSUPPORTED_FUNCTION},
        {"seek cdaudio", MCIERR_MISSING_PARAMETER},
        {"seek cdaudio to 7", MCIERR_OUTOFRANGE},
        {"set cdaudio time format hours", MCIERR_BAD_TIME_FORMAT},
        {"set cdaudio door ajar", MCIERR_UNRECOGNIZED_KEYWORD},
        {"stop cdaudio now", MCIERR_UNRECOGNIZED_KEYWORD},
        {"capability cdaudio can fly", MCIERR_UNRECOGNIZED_KEYWORD},
        {"open \"cdaudio", MCIERR_NO_CLOSING_QUOTE},
    };
    for (const auto& [command, error] : cases) {
        // Presetting the answer proves that a failing command clears it rather than leaving old
        // text.
        std::string answer = "stale";
        EXPECT_EQ(mci.sendString(command, answer), error) << '"' << command << '"';
        EXPECT_EQ(answer, "") << command;
    }
    // None of the failures above moved the device from where the seek left it.
    EXPECT_EQ(str("status cdaudio mode"), "stopped");
    EXPECT_EQ(str("status cdaudio position"), "01:00:00:00");
}

// When the disc cannot be read the LCD player runs a reset sequence of play, stop and close,
// also when no device is open; every command must fail cleanly.
TEST(StringFaceNoDisc, ResetSequenceWithoutADeviceFailsCleanly) {
    // The rig starts with an empty drive; rig.disc can take a disc later.
    ManualRig rig(std::nullopt);
    // Before open, even close fails with an invalid device name, not a hardware error.
    for (const char* command : {"play cdaudio from 1:00:00:00", "stop cdaudio", "seek cdaudio to 1", "close cdaudio wait"}) {
        rig.str(command);
        EXPECT_EQ(rig.lastError, MCIERR_INVALID_DEVICE_NAME) << command;
    }

    // Open succeeds without a disc. Only commands that need the disc then fail.
    EXPECT_EQ(rig.str("open cdaudio"), "1");
    EXPECT_EQ(rig.str("status cdaudio mode"), "not ready");
    EXPECT_EQ(rig.str("status cdaudio media present"), "false");
    // Setting the time format needs no disc, so it succeeds. The track count, the seek and the
    // play need the table of contents and fail as hardware errors.
    rig.str("set cdaudio time format tmsf");
    EXPECT_EQ(rig.lastError, MCIERR_NO_ERROR);
    rig.str("status cdaudio number of tracks");
    EXPECT_EQ(rig.lastError, MCIERR_HARDWARE);
    rig.str("seek cdaudio to 1");
    EXPECT_EQ(rig.lastError, MCIERR_HARDWARE);
    rig.str("play cdaudio from 1:00:00:00");
    EXPECT_EQ(rig.lastError, MCIERR_HARDWARE);
    // Stop with nothing playing succeeds even without a disc.
    rig.str("stop cdaudio");
    EXPECT_EQ(rig.lastError, MCIERR_NO_ERROR);

    // The disc arrives: the next poll finds it.
    rig.disc->insert(CdMemoryDisc::audioToc({150, 150}));
    // The next status poll sees the new disc without a reopen.
    EXPECT_EQ(rig.str("status cdaudio mode"), "stopped");
    EXPECT_EQ(rig.str("status cdaudio number of tracks"), "2");
}

TEST(StringFaceParse, SplitsWordsAndQuotes) {
    // The verb and the remaining words are lowercased, while the quoted device keeps its case and
    // space. notify and wait become flags rather than words.
    auto c = parseStringCommand("Open \"My Disc.cue\" TYPE cdaudio ALIAS x notify wait");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->verb, "open");
    EXPECT_EQ(c->device, "My Disc.cue");
    EXPECT_EQ(c->words, (std::vector<std::string>{"type", "cdaudio", "alias", "x"}));
    EXPECT_TRUE(c->notify);
    EXPECT_TRUE(c->wait);
    // Unsigned values stop at the 32-bit maximum, and a leading sign is refused.
    EXPECT_EQ(parseUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(parseUnsigned("4294967296"), std::nullopt);
    EXPECT_EQ(parseUnsigned("+1"), std::nullopt);
}

TEST_F(StringFace, FaultsAndTheDoorThroughStrings) {
    ASSERT_EQ(send("set cdaudio time format tmsf"), MCIERR_NO_ERROR);
    // The LCD player takes a failing mode query for a removed disc.
    cd->faults().failMediaQuery = 1;
    EXPECT_EQ(send("status cdaudio mode"), MCIERR_HARDWARE);
    EXPECT_EQ(str("status cdaudio mode"), "stopped");

    ASSERT_EQ(send("play cdaudio from 2 notify"), MCIERR_NO_ERROR);
    // Twenty sectors into track 2 reads as 02:00:00:20. The failed read after it leaves that
    // position unchanged.
    advanceSectors(20);
    cd->faults().failPositionRead = 1;
    EXPECT_EQ(send("status cdaudio position"), MCIERR_HARDWARE);
    EXPECT_EQ(str("status cdaudio position"), "02:00:00:20");
    // A failed stop leaves the play running and its notify still pending.
    cd->faults().failStop = 1;
    EXPECT_EQ(send("stop cdaudio"), MCIERR_HARDWARE);
    EXPECT_EQ(str("status cdaudio mode"), "playing");

    // Opening the door ends the play, and that aborts the notify left pending after the failed
    // stop.
    ASSERT_EQ(send("set cdaudio door open"), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});
    EXPECT_EQ(str("status cdaudio mode"), "open");
    EXPECT_EQ(send("status cdaudio position"), MCIERR_HARDWARE);
    ASSERT_EQ(send("set cdaudio door closed"), MCIERR_NO_ERROR);
    // Closing the door rereads the disc and puts the position back at the start of track 1.
    EXPECT_EQ(str("status cdaudio position"), "01:00:00:00");

    // LBA 310 is 10 sectors into track 2, so the read fails before the 100 sectors are heard. The
    // play ends with a failure notify, and the position stays at that point.
    cd->faults().failReadAt = 310;
    ASSERT_EQ(send("play cdaudio from 2 notify"), MCIERR_NO_ERROR);
    advanceSectors(100);
    EXPECT_EQ(results(), R{MCI_NOTIFY_FAILURE});
    EXPECT_EQ(str("status cdaudio position"), "02:00:00:10");
}
