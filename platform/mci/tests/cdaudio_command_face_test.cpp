// The command-message face of "cdaudio" on a manual clock: a disc in memory whose samples
// encode their own frame number, played into a WAVE file, so that every test can tell which
// frames were heard.

#include "cdaudio_test_support.h"

using namespace cdtest;

namespace {

// Three audio tracks of 4, 6 and 5 seconds: LBAs 0, 300, 750, lead-out 1125.
class CommandFace : public ::testing::Test, protected ManualRig {
protected:
    // ManualRig supplies the mci, sink, disc, cd and dir members and the clock helpers advance and
    // advanceSectors that the tests below use.
    CommandFace() : ManualRig(CdMemoryDisc::audioToc({300, 450, 375}), true) {}

    // Each test starts with the device opened by its type name, with ID 0 because no device is
    // open yet, and in TMSF. position() and play() assume TMSF when they pack and unpack.
    void SetUp() override {
        OpenParms open;
        open.deviceType = "cdaudio";
        ASSERT_EQ(mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, open), MCIERR_NO_ERROR);
        id = open.deviceId;
        ASSERT_NE(id, 0u);
        setFormat(MCI_FORMAT_TMSF);
    }

    void setFormat(std::uint32_t format) {
        SetParms set;
        set.timeFormat = format;
        ASSERT_EQ(mci.sendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, set), MCIERR_NO_ERROR);
    }

    // Always sends MCI_STATUS_ITEM plus any extra flags such as MCI_TRACK. It returns
    // p.returnValue only on success, so a test can check either .error() or the value.
    std::expected<std::uint32_t, MciError> status(std::uint32_t item, std::uint32_t track = 0, std::uint32_t flags = 0) {
        StatusParms p;
        p.item = item;
        p.track = track;
        const MciError e = mci.sendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | flags, p);
        if (e != MCIERR_NO_ERROR) return std::unexpected(e);
        return p.returnValue;
    }
    // A failed query is read as 0 here, so tests that expect an error call status() directly.
    Tmsf position() { return unpackTmsf(status(MCI_STATUS_POSITION).value_or(0)); }
    std::uint32_t mode() { return status(MCI_STATUS_MODE).value_or(0); }

    // The callback is set even without notify; only the MCI_NOTIFY flag decides whether an answer
    // comes, which the supersede and stop tests rely on.
    MciError play(std::optional<Tmsf> from, std::optional<Tmsf> to, bool notify = true) {
        PlayParms p;
        p.callback = sink;
        std::uint32_t flags = notify ? MCI_NOTIFY : 0;
        if (from) {
            flags |= MCI_FROM;
            p.from = packTmsf(*from);
        }
        if (to) {
            flags |= MCI_TO;
            p.to = packTmsf(*to);
        }
        return mci.sendCommand(id, MCI_PLAY, flags, p);
    }
    MciError simple(std::uint32_t message, std::uint32_t flags = 0) {
        GenericParms p;
        p.callback = sink;
        return mci.sendCommand(id, message, flags, p);
    }
    MciError door(bool open) {
        SetParms p;
        return mci.sendCommand(id, MCI_SET, open ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED, p);
    }
    // Drains the sink, so each call sees only the notifications since the previous call, and every
    // one of them must name this device.
    std::vector<std::uint32_t> results() {
        std::vector<std::uint32_t> out;
        for (const auto& n : sink->take()) {
            EXPECT_EQ(n.device, id);
            out.push_back(n.result);
        }
        return out;
    }
    // The frames recorded so far (the WAVE file is complete once the device is closed).
    std::vector<std::int64_t> recordedFrames() {
        // Closing ends any play and completes the WAVE file, so the device cannot be used
        // afterwards in that test. Each 4-byte frame holds left then right, little-endian. An
        // all-zero frame becomes -1, and any other is decoded back to the disc frame number it
        // encodes.
        GenericParms close;
        EXPECT_EQ(mci.sendCommand(id, MCI_CLOSE, 0, close), MCIERR_NO_ERROR);
        const auto data = waveData(dir / "out.wav");
        std::vector<std::int64_t> frames;
        for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
            const auto l = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
            const auto r = static_cast<std::int16_t>(data[i + 2] | data[i + 3] << 8);
            frames.push_back(l == 0 && r == 0 ? -1 : CdMemoryDisc::patternFrame(l, r));
        }
        return frames;
    }

    DeviceId id = 0;
};

using R = std::vector<std::uint32_t>;

}  // namespace

TEST_F(CommandFace, AnswersQueriesAboutTheDisc) {
    GetDevCapsParms caps;
    caps.item = MCI_GETDEVCAPS_CAN_EJECT;
    ASSERT_EQ(mci.sendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, caps), MCIERR_NO_ERROR);
    EXPECT_EQ(caps.returnValue, MCI_TRUE);
    caps.item = MCI_GETDEVCAPS_DEVICE_TYPE;
    ASSERT_EQ(mci.sendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, caps), MCIERR_NO_ERROR);
    EXPECT_EQ(caps.returnValue, MCI_DEVTYPE_CD_AUDIO);

    // In MSF the position is absolute disc time: LBA 0 is 00:02:00, so track 3 at LBA 750 is 900
    // sectors in, which is 00:12:00.
    setFormat(MCI_FORMAT_MSF);
    EXPECT_EQ(status(MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MSF);
    EXPECT_EQ(status(MCI_STATUS_MEDIA_PRESENT), MCI_TRUE);
    EXPECT_EQ(status(MCI_STATUS_NUMBER_OF_TRACKS), 3u);
    EXPECT_EQ(status(MCI_STATUS_LENGTH, 2, MCI_TRACK), packMsf({0, 6, 0}));
    EXPECT_EQ(status(MCI_STATUS_LENGTH), packMsf({0, 15, 0}));
    EXPECT_EQ(status(MCI_STATUS_POSITION), packMsf({0, 2, 0}));              // absolute disc time
    EXPECT_EQ(status(MCI_STATUS_POSITION, 3, MCI_TRACK), packMsf({0, 12, 0}));
    EXPECT_EQ(status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(status(MCI_CDA_STATUS_TYPE_TRACK, 3, MCI_TRACK), MCI_CDA_TRACK_AUDIO);

    setFormat(MCI_FORMAT_TMSF);
    EXPECT_EQ(status(MCI_STATUS_POSITION), packTmsf({1, 0, 0, 0}));
    EXPECT_EQ(status(MCI_STATUS_LENGTH, 3, MCI_TRACK), packMsf({0, 5, 0}));  // lengths stay MSF
    EXPECT_EQ(status(MCI_STATUS_CURRENT_TRACK), 1u);

    setFormat(MCI_FORMAT_MILLISECONDS);
    // Track 1 is 300 sectors at 75 per second, which is 4000 ms.
    EXPECT_EQ(status(MCI_STATUS_LENGTH, 1, MCI_TRACK), 4000u);
}

TEST_F(CommandFace, RefusesBadRequests) {
    // Tracks run from 1 to 3, so both 0 and 4 are out of range.
    EXPECT_EQ(status(MCI_STATUS_LENGTH, 4, MCI_TRACK).error(), MCIERR_OUTOFRANGE);
    EXPECT_EQ(status(MCI_STATUS_LENGTH, 0, MCI_TRACK).error(), MCIERR_OUTOFRANGE);
    EXPECT_EQ(status(0x7777).error(), MCIERR_UNSUPPORTED_FUNCTION);
    StatusParms noItem;
    // Without MCI_STATUS_ITEM the item is missing. With the wrong parameter block type the command
    // itself is not recognized.
    EXPECT_EQ(mci.sendCommand(id, MCI_STATUS, 0, noItem), MCIERR_MISSING_PARAMETER);
    GenericParms generic;
    EXPECT_EQ(mci.sendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, generic), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(mci.sendCommand(id + 7, MCI_STOP, 0, generic), MCIERR_INVALID_DEVICE_ID);
    SetParms set;
    set.timeFormat = 99;
    EXPECT_EQ(mci.sendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, set), MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(mci.sendCommand(id, MCI_SET, MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED, set), MCIERR_FLAGS_NOT_COMPATIBLE);
    EXPECT_EQ(play(Tmsf{4, 0, 0, 0}, std::nullopt), MCIERR_OUTOFRANGE);
    // 60 seconds is no valid MSF field. A from that lies after its to is refused, and so is 6 s
    // into the 5 s track 3.
    EXPECT_EQ(play(Tmsf{1, 0, 60, 0}, std::nullopt), MCIERR_OUTOFRANGE);
    EXPECT_EQ(play(Tmsf{2, 0, 0, 0}, Tmsf{1, 0, 0, 0}), MCIERR_OUTOFRANGE);
    EXPECT_EQ(play(Tmsf{3, 0, 6, 0}, std::nullopt), MCIERR_OUTOFRANGE);  // beyond the lead-out
    PlayParms waitPlay;
    // Plays that wait are not offered; only notified plays are.
    EXPECT_EQ(mci.sendCommand(id, MCI_PLAY, MCI_WAIT, waitPlay), MCIERR_UNSUPPORTED_FUNCTION);
    setFormat(MCI_FORMAT_MSF);
    PlayParms early;
    early.from = packMsf({0, 1, 0});  // before the first sector at 00:02:00
    EXPECT_EQ(mci.sendCommand(id, MCI_PLAY, MCI_FROM, early), MCIERR_OUTOFRANGE);
    OpenParms again;
    again.deviceType = "cdaudio";
    EXPECT_EQ(mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, again), MCIERR_DEVICE_OPEN);
    EXPECT_EQ(results(), R{});  // failed commands notify nobody
}

TEST_F(CommandFace, PlayAcrossTrackBoundariesFollowsThePlayedFrames) {
    // From LBA 225 (track 1 at 3 s) to LBA 825 (track 3 at 1 s), which is 600 sectors.
    ASSERT_EQ(play(Tmsf{1, 0, 3, 0}, Tmsf{3, 0, 1, 0}), MCIERR_NO_ERROR);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    EXPECT_EQ(position(), (Tmsf{1, 0, 3, 0}));
    advanceSectors(75);
    EXPECT_EQ(position(), (Tmsf{2, 0, 0, 0}));
    // After 85 sectors and 100 frames, the position counts only whole sectors played, so it reads
    // sector 10 of track 2, not 11.
    advance(10 * kSpf + 100);
    EXPECT_EQ(position(), (Tmsf{2, 0, 0, 10}));
    EXPECT_EQ(status(MCI_STATUS_CURRENT_TRACK), 2u);
    EXPECT_EQ(results(), R{});
    advance((600 - 85) * kSpf - 100);  // exactly the rest of the range
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    EXPECT_EQ(position(), (Tmsf{3, 0, 1, 0}));
    // Once the play has ended, moving the clock changes neither the position nor the
    // notifications.
    advanceSectors(200);
    EXPECT_EQ(position(), (Tmsf{3, 0, 1, 0}));
    EXPECT_EQ(results(), R{});

    const auto frames = recordedFrames();
    // Every recorded frame i must be disc frame 225 * kSpf + i, so no frame was lost or repeated
    // across the two track boundaries.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(600 * kSpf));
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], 225 * kSpf + static_cast<std::int64_t>(i)) << "frame " << i;
}

TEST_F(CommandFace, StopKeepsThePositionAndPlayGoesOnFromIt) {
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    advance(66150);  // 1.5 s: 112.5 sectors
    ASSERT_EQ(simple(MCI_STOP), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    // 66150 frames is 112 whole sectors, that is 1 s and 37 sectors. The half sector already
    // played is not counted in the position.
    EXPECT_EQ(position(), (Tmsf{1, 0, 1, 37}));
    advanceSectors(75);
    EXPECT_EQ(position(), (Tmsf{1, 0, 1, 37}));

    // With no from, the play resumes at frame 66150, inside sector 112 rather than at its start.
    // The 67150 frames checked below are 66150 + 1000, none repeated.
    ASSERT_EQ(play(std::nullopt, std::nullopt, false), MCIERR_NO_ERROR);  // from where it stopped
    advance(1000);
    ASSERT_EQ(simple(MCI_STOP), MCIERR_NO_ERROR);
    // The second play was sent without notify, so stopping it answers nobody.
    EXPECT_EQ(results(), R{});

    // Nothing heard twice, nothing skipped.
    const auto frames = recordedFrames();
    ASSERT_EQ(frames.size(), 67150u);
    for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], static_cast<std::int64_t>(i)) << i;
}

TEST_F(CommandFace, SeekStopsAPlayAndMovesThePosition) {
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    advanceSectors(10);
    SeekParms seek;
    seek.to = packTmsf({2, 0, 2, 0});
    // A seek during a play aborts it as a stop does, and leaves the device stopped at the target.
    ASSERT_EQ(mci.sendCommand(id, MCI_SEEK, MCI_TO, seek), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    EXPECT_EQ(position(), (Tmsf{2, 0, 2, 0}));
    ASSERT_EQ(mci.sendCommand(id, MCI_SEEK, MCI_SEEK_TO_END, seek), MCIERR_NO_ERROR);
    // The end is the lead-out, shown as track 3 at its length of 5 s.
    EXPECT_EQ(position(), (Tmsf{3, 0, 5, 0}));
    ASSERT_EQ(mci.sendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, seek), MCIERR_NO_ERROR);
    EXPECT_EQ(position(), (Tmsf{1, 0, 0, 0}));
    // A seek needs one of TO, START or END.
    EXPECT_EQ(mci.sendCommand(id, MCI_SEEK, 0, seek), MCIERR_MISSING_PARAMETER);
    seek.to = packTmsf({5, 0, 0, 0});
    EXPECT_EQ(mci.sendCommand(id, MCI_SEEK, MCI_TO, seek), MCIERR_OUTOFRANGE);
}

TEST_F(CommandFace, PlayThatRunsOutStopsAtTheEndOfTheDisc) {
    // Track 3 at 4 s is LBA 1050, 75 sectors before the lead-out at 1125. After 74 sectors it is
    // still playing; the next few end it.
    ASSERT_EQ(play(Tmsf{3, 0, 4, 0}, std::nullopt), MCIERR_NO_ERROR);
    advanceSectors(74);
    EXPECT_EQ(results(), R{});
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    advanceSectors(5);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    // A play with no to stops at the lead-out and reports success.
    EXPECT_EQ(position(), (Tmsf{3, 0, 5, 0}));
}

TEST_F(CommandFace, DoorOpenDuringPlayAbortsAndEmptiesTheDrive) {
    ASSERT_EQ(play(Tmsf{2, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    advanceSectors(30);
    // Opening the door aborts the play. While the door is open, queries that need the disc fail
    // with MCIERR_HARDWARE, and no play can start or notify.
    ASSERT_EQ(door(true), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});
    EXPECT_EQ(mode(), MCI_MODE_OPEN);
    EXPECT_EQ(status(MCI_STATUS_MEDIA_PRESENT), MCI_FALSE);
    EXPECT_EQ(status(MCI_STATUS_POSITION).error(), MCIERR_HARDWARE);
    EXPECT_EQ(status(MCI_STATUS_NUMBER_OF_TRACKS).error(), MCIERR_HARDWARE);
    EXPECT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_HARDWARE);
    advanceSectors(30);
    EXPECT_EQ(results(), R{});

    // Closing the door brings the disc back, stopped at the start of track 1 with its three
    // tracks.
    ASSERT_EQ(door(false), MCIERR_NO_ERROR);
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    EXPECT_EQ(position(), (Tmsf{1, 0, 0, 0}));
    EXPECT_EQ(status(MCI_STATUS_NUMBER_OF_TRACKS), 3u);

    // A disc removed without the door opening leaves the drive not ready. With ejection disabled,
    // the door command is unsupported.
    disc->remove();
    EXPECT_EQ(mode(), MCI_MODE_NOT_READY);
    disc->setCanEject(false);
    EXPECT_EQ(door(true), MCIERR_UNSUPPORTED_FUNCTION);
}

TEST_F(CommandFace, APlayOverAPendingPlaySupersedesIt) {
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, Tmsf{2, 0, 0, 0}), MCIERR_NO_ERROR);
    advanceSectors(10);
    // The new play answers the pending notify at once with SUPERSEDED. Its own 75 sectors (track 3
    // from 0 to 1 s) end within the 80 advanced.
    ASSERT_EQ(play(Tmsf{3, 0, 0, 0}, Tmsf{3, 0, 1, 0}), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUPERSEDED});
    advanceSectors(80);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});

    // A play without notify still supersedes, and is then not answered itself.
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    // Track 3 at 4 s runs 75 sectors to the lead-out, so 100 sectors finish it. Yet no SUCCESSFUL
    // arrives, because this play asked for no answer.
    ASSERT_EQ(play(Tmsf{3, 0, 4, 0}, std::nullopt, false), MCIERR_NO_ERROR);
    advanceSectors(100);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUPERSEDED});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
}

TEST_F(CommandFace, PauseKeepsTheNotificationAndResumeFinishesThePlay) {
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, Tmsf{1, 0, 2, 0}), MCIERR_NO_ERROR);
    advanceSectors(75);
    // Pausing keeps the pending notify. The position holds at sector 75 while paused, and the
    // notification arrives only after resume plays the remaining 75 sectors.
    ASSERT_EQ(simple(MCI_PAUSE), MCIERR_NO_ERROR);
    EXPECT_EQ(mode(), MCI_MODE_PAUSE);
    advanceSectors(75);
    EXPECT_EQ(position(), (Tmsf{1, 0, 1, 0}));
    EXPECT_EQ(results(), R{});
    ASSERT_EQ(simple(MCI_RESUME), MCIERR_NO_ERROR);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);
    advanceSectors(76);
    EXPECT_EQ(results(), R{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(position(), (Tmsf{1, 0, 2, 0}));
}

TEST_F(CommandFace, SynchronousCommandsNotifyAtOnceAfterAbortingThePlay) {
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    // A notified stop during a notified play answers twice, in this order: ABORTED for the play,
    // then SUCCESSFUL for the stop itself.
    ASSERT_EQ(simple(MCI_STOP, MCI_NOTIFY), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), (R{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    GenericParms close;
    close.callback = sink;
    ASSERT_EQ(mci.sendCommand(id, MCI_CLOSE, MCI_NOTIFY, close), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), (R{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
    // After the close, the device ID is no longer valid.
    EXPECT_EQ(simple(MCI_STOP), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(CommandFace, InjectedFaultsFailTheirCallsOnce) {
    // Each fault counter fails that many matching calls; the call after them succeeds.
    cd->faults().failPositionRead = 1;
    EXPECT_EQ(status(MCI_STATUS_POSITION).error(), MCIERR_HARDWARE);
    EXPECT_TRUE(status(MCI_STATUS_POSITION).has_value());

    cd->faults().failMediaQuery = 2;
    EXPECT_EQ(status(MCI_STATUS_MEDIA_PRESENT).error(), MCIERR_HARDWARE);
    // The MODE query also consults the media state, so it takes the second injected failure.
    EXPECT_EQ(status(MCI_STATUS_MODE).error(), MCIERR_HARDWARE);
    EXPECT_EQ(status(MCI_STATUS_MEDIA_PRESENT), MCI_TRUE);

    ASSERT_EQ(play(Tmsf{1, 0, 0, 0}, std::nullopt), MCIERR_NO_ERROR);
    cd->faults().failStop = 1;
    EXPECT_EQ(simple(MCI_STOP), MCIERR_HARDWARE);
    EXPECT_EQ(mode(), MCI_MODE_PLAY);  // a stop that failed leaves the disc playing
    advanceSectors(75);
    EXPECT_EQ(position(), (Tmsf{1, 0, 1, 0}));
    EXPECT_EQ(simple(MCI_STOP), MCIERR_NO_ERROR);
    EXPECT_EQ(results(), R{MCI_NOTIFY_ABORTED});

    // A read error during play ends it at the failing sector with a failure notification.
    cd->faults().failReadAt = 400;
    // Playing from LBA 225, the read that fails at LBA 400 comes 175 sectors in, within the 300
    // advanced. LBA 400 is track 2 (LBA 300) plus 100 sectors, that is 1 s and 25, and the play
    // stops there.
    ASSERT_EQ(play(Tmsf{1, 0, 3, 0}, std::nullopt), MCIERR_NO_ERROR);
    advanceSectors(300);
    EXPECT_EQ(results(), R{MCI_NOTIFY_FAILURE});
    EXPECT_EQ(mode(), MCI_MODE_STOP);
    EXPECT_EQ(position(), (Tmsf{2, 0, 1, 25}));
    cd->faults().failReadAt = -1;

    GenericParms close;
    ASSERT_EQ(mci.sendCommand(id, MCI_CLOSE, 0, close), MCIERR_NO_ERROR);
    cd->faults().failOpen = 1;
    OpenParms open;
    open.deviceType = "cdaudio";
    // failOpen = 1 fails only this open; the next open succeeds.
    EXPECT_EQ(mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, open), MCIERR_HARDWARE);
    EXPECT_EQ(mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, open), MCIERR_NO_ERROR);
}

TEST(CommandFaceData, DataTracksCannotBePlayedAndPlayAsSilenceInARange) {
    // Tracks start at LBA 0, 100 (data) and 200, with the lead-out at 300.
    auto toc = CdToc::make({{1, CdTrackType::Audio, 0}, {2, CdTrackType::Data, 100}, {3, CdTrackType::Audio, 200}}, 300);
    ManualRig rig(*toc, true);
    OpenParms open;
    open.deviceTypeId = MCI_DEVTYPE_CD_AUDIO;
    // The device is opened by its type ID rather than by its name.
    ASSERT_EQ(rig.mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE_ID, open), MCIERR_NO_ERROR);
    SetParms tmsf;
    tmsf.timeFormat = MCI_FORMAT_TMSF;
    ASSERT_EQ(rig.mci.sendCommand(open.deviceId, MCI_SET, MCI_SET_TIME_FORMAT, tmsf), MCIERR_NO_ERROR);
    StatusParms type;
    type.item = MCI_CDA_STATUS_TYPE_TRACK;
    type.track = 2;
    ASSERT_EQ(rig.mci.sendCommand(open.deviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, type), MCIERR_NO_ERROR);
    EXPECT_EQ(type.returnValue, MCI_CDA_TRACK_OTHER);

    PlayParms play;
    play.from = packTmsf({2, 0, 0, 0});
    // A play that starts in a data track fails, while a range that crosses one plays it as
    // silence.
    EXPECT_EQ(rig.mci.sendCommand(open.deviceId, MCI_PLAY, MCI_FROM, play), MCIERR_HARDWARE);
    play.from = packTmsf({1, 0, 1, 0});  // LBA 75
    play.to = packTmsf({3, 0, 0, 50});   // LBA 250
    play.callback = rig.sink;
    // 175 sectors, from LBA 75 to 250, finish within the 200 advanced.
    ASSERT_EQ(rig.mci.sendCommand(open.deviceId, MCI_PLAY, MCI_FROM | MCI_TO | MCI_NOTIFY, play), MCIERR_NO_ERROR);
    rig.advanceSectors(200);
    EXPECT_EQ(rig.sink->take(), (std::vector<Notification>{{open.deviceId, MCI_NOTIFY_SUCCESSFUL}}));
    GenericParms close;
    ASSERT_EQ(rig.mci.sendCommand(open.deviceId, MCI_CLOSE, 0, close), MCIERR_NO_ERROR);

    const auto data = waveData(rig.dir / "out.wav");
    ASSERT_EQ(data.size(), static_cast<std::size_t>(175 * kSpf * 4));
    auto frameAt = [&](std::size_t i) {
        const auto l = static_cast<std::int16_t>(data[4 * i] | data[4 * i + 1] << 8);
        const auto r = static_cast<std::int16_t>(data[4 * i + 2] | data[4 * i + 3] << 8);
        return std::pair(l, r);
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(175 * kSpf); ++i) {
        const std::int64_t lba = 75 + static_cast<std::int64_t>(i) / kSpf;
        const auto [l, r] = frameAt(i);
        // Sectors 100 to 199 belong to the data track and must be silent. Every other frame must
        // carry its own disc frame number, counted from LBA 75.
        if (lba >= 100 && lba < 200) {
            ASSERT_EQ(l | r, 0) << "data sector " << lba << " is not silent";
        } else {
            ASSERT_EQ(CdMemoryDisc::patternFrame(l, r), 75 * kSpf + static_cast<std::int64_t>(i));
        }
    }
}

// A window gets MM_MCINOTIFY with the result in wParam and the device in lParam, through
// platform/events.
TEST_F(CommandFace, NotificationsReachAWindowAsMmMciNotify) {
    auto poster = std::make_shared<platform::events::QueuePoster>();
    PlayParms p;
    // notifyPoster turns the device's notification into a message posted to this QueuePoster.
    p.callback = notifyPoster(poster);
    p.from = packTmsf({3, 0, 4, 0});
    ASSERT_EQ(mci.sendCommand(id, MCI_PLAY, MCI_FROM | MCI_NOTIFY, p), MCIERR_NO_ERROR);
    // Track 3 at 4 s has 75 sectors left to the lead-out, so 80 complete the play and exactly one
    // message is posted.
    advanceSectors(80);
    const auto messages = poster->takeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, MM_MCINOTIFY);
    EXPECT_EQ(messages[0].wParam, static_cast<std::intptr_t>(MCI_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(messages[0].lParam, static_cast<std::intptr_t>(id));
}
