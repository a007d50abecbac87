// The wave audio device through the multimedia control's face, on a manual clock with the
// WAVE-file output: what it plays is what sox decodes, modes and positions follow the
// commands, the end comes as Done, failures as the control's error numbers.
#include "platform/mci/waveaudio_control.h"
#include "platform/mci/waveaudio_mci.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/timer/manual_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;
using namespace platform::mci;
using testsupport::runTool;

// Message numbers handed to setEvents; each posted message carries one of them first, so a
// StatusUpdate and a Done can be told apart.
constexpr int kStatus = 1;
constexpr int kDone = 2;

class WaveAudioControlTest : public ::testing::Test {
protected:
    WaveAudioControlTest() {
        // The output writes out.wav and is paced by clock_, and status_ drives StatusUpdate. The
        // end-check timer is a fresh ManualTimer that no test moves, so Done can only come from
        // the output's progress reports.
        control_ = std::make_unique<WaveAudioControl>(WaveAudioControl::Setup{
            audio::OutputTarget::waveFile(dir_ / "out.wav", audio::Pacing::Manual, clock_), status_,
            std::make_shared<timer::ManualTimer>()});
        // Events are set first because setUpdateInterval starts no timer while the control has no
        // owner.
        control_->setEvents(owner_, kStatus, kDone);
    }
    // Makes a 440 Hz sine with sox; `format` holds the sox output options that go before the path.
    std::string tone(const char* name, const char* seconds, std::vector<std::string> format) {
        const std::string path = dir_.str(name);
        std::vector<std::string> args{"sox", "-n"};
        args.insert(args.end(), format.begin(), format.end());
        args.insert(args.end(), {path, "synth", seconds, "sine", "440"});
        EXPECT_EQ(runTool(args).exitCode, 0);
        return path;
    }
    // Decodes with sox to headerless samples on standard output, so two files compare byte for
    // byte whatever their own encodings.
    std::string rawOf(const std::string& path, const char* encoding, const char* bits) {
        return runTool({"sox", path, "-t", "raw", "-e", encoding, "-b", bits, "-"}).out;
    }

    // Declared first and so destroyed last: control_ is destroyed first, closing out.wav and
    // stopping its timers while the folder and timers still exist.
    testsupport::TempDir dir_;
    std::shared_ptr<audio::ManualClock> clock_ = std::make_shared<audio::ManualClock>();
    std::shared_ptr<timer::ManualTimer> status_ = std::make_shared<timer::ManualTimer>();
    std::shared_ptr<events::QueuePoster> owner_ = std::make_shared<events::QueuePoster>();
    std::unique_ptr<WaveAudioControl> control_;
};

TEST_F(WaveAudioControlTest, PlaysToTheEndPausesAndStartsAgain) {
    WaveAudioControl& c = *control_;
    // A closed device reads MCI_MODE_NOT_READY. Going by mode(), the 525, 526 and 529 below are
    // the stop, play and pause modes.
    EXPECT_EQ(c.Mode(), 524);
    c.FileName = tone("a.wav", "2.5", {"-r", "8000", "-e", "a-law", "-c", "1"});
    c.setCommand("Open");
    ASSERT_EQ(c.Error(), 0) << c.ErrorDetail();
    // 2.5 s at 8000 Hz is 20000 frames, and 20000 * 1000 / 8000 = 2500.
    EXPECT_EQ(c.Length(), 2500);
    EXPECT_EQ(c.Mode(), 525);
    c.setUpdateInterval(1000);
    c.setCommand("Play");
    EXPECT_EQ(c.Mode(), 526);
    // 8000 frames at 8000 Hz is one second, so the position reads 1000; one timer period posts one
    // StatusUpdate.
    clock_->advance(8000);
    status_->advanceMs(1000);
    EXPECT_EQ(owner_->takeAll(), (std::vector<events::Message>{{kStatus, 0, 0}}));
    EXPECT_EQ(c.Position(), 1000);
    c.setCommand("pause");
    EXPECT_EQ(c.Mode(), 529);
    clock_->advance(8000);
    EXPECT_EQ(c.Position(), 1000) << "paused";
    c.setCommand("PAUSE");
    EXPECT_EQ(c.Mode(), 526) << "a second pause resumes";
    // 12000 of the 20000 frames remain; the clock is moved beyond them before Done is expected.
    clock_->advance(12000 + 4096);
    EXPECT_EQ(owner_->takeAll(), (std::vector<events::Message>{{kDone, kNotifySuccessful, 0}}));
    // The ended play stays Playing inside with ended_ set, which mode() reports as stop and
    // positionMs as the full length.
    EXPECT_EQ(c.Mode(), 525);
    EXPECT_EQ(c.Position(), 2500);
    c.setCommand("prev");
    // Stopping an ended play keeps the end frame, then seekToStart sets 0.
    EXPECT_EQ(c.Position(), 0);
    c.setCommand("close");
    EXPECT_EQ(c.Mode(), 524);
    const std::string played = rawOf(dir_.str("out.wav"), "signed", "16");
    const std::string expected = rawOf(c.FileName, "signed", "16");
    EXPECT_EQ(played, expected) << "the output holds the whole sound once, as sox decodes it";

    c.setCommand("Open");
    c.setCommand("Play");
    // Stop resolves the armed play as aborted, and the control posts only successful results.
    c.setCommand("Stop");
    EXPECT_EQ(c.Mode(), 525);
    EXPECT_TRUE(owner_->takeAll().empty()) << "a stop is no Done";
}

TEST_F(WaveAudioControlTest, FailuresAreTheControlsErrorNumbers) {
    WaveAudioControl& c = *control_;
    c.setCommand("Play");
    // The device's MCIERR_INVALID_DEVICE_ID plus kControlErrorBase.
    EXPECT_EQ(c.Error(), 30257) << "not open";
    c.FileName = dir_.str("missing.wav");
    c.setCommand("Open");
    EXPECT_EQ(c.Error(), 30275);
    c.FileName = tone("f.wav", "0.1", {"-r", "8000", "-e", "floating-point", "-b", "32", "-c", "1"});
    c.setCommand("Open");
    // Only an unsupported-encoding decode error gives kWaveOutputsUnsuitable; the failed open
    // leaves the device closed.
    EXPECT_EQ(c.Error(), 30326);
    EXPECT_EQ(c.Mode(), 524);
    testsupport::writeFile(dir_ / "junk.wav", "RIFF\x04\0\0\0WAVE");
    c.FileName = dir_.str("junk.wav");
    c.setCommand("Open");
    // A RIFF header naming WAVE with nothing after it decodes as an invalid file.
    EXPECT_EQ(c.Error(), 30296);
    c.setCommand("Rewind");
    // Any word other than the six known commands gives MCIERR_UNRECOGNIZED_COMMAND.
    EXPECT_EQ(c.Error(), 30261);

    // The device's reason named a file in a folder named in CP932 bytes (歌) by its bytes.
    testsupport::writeFile(dir_ / "\x89\xcc" / "junk.wav", "not a RIFF file");
    c.FileName = dir_.str("\x89\xcc/junk.wav");
    c.setCommand("Open");
    EXPECT_EQ(c.Error(), 30296);
    EXPECT_EQ(c.ErrorDetail(), dir_.shown("歌/junk.wav") + ": no RIFF header at byte 0");
}

}  // namespace

namespace {

// The command-message face on a manual clock: a WAVE file of one second (8000 frames) made by sox.
struct WaveCommandFace {
    // The tone must exist before a test opens `file`; installWaveAudio registers the waveaudio
    // type on a null output paced by `clock`.
    WaveCommandFace() {
        EXPECT_EQ(runTool({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", file, "synth", "1", "sine", "440"}).exitCode, 0);
        installWaveAudio(mci, audio::OutputTarget::null(audio::Pacing::Manual, clock));
    }
    MciError open(const std::string& element, DeviceId& id) {
        OpenParms open;
        open.deviceType = "waveaudio";
        open.elementName = element;
        // The two flags make the system read deviceType and elementName; the new id comes back in
        // the same parameters.
        const MciError e = mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, open);
        id = open.deviceId;
        return e;
    }
    MciError play(DeviceId id) {
        PlayParms play;
        play.callback = sink;
        return mci.sendCommand(id, MCI_PLAY, MCI_NOTIFY, play);
    }

    testsupport::TempDir dir;
    std::string file = dir.str("a.wav");
    std::shared_ptr<audio::ManualClock> clock = std::make_shared<audio::ManualClock>();
    std::shared_ptr<RecordingNotifySink> sink = std::make_shared<RecordingNotifySink>();
    MciSystem mci;
};

}  // namespace

TEST(WaveAudioCommandFace, OnePlayGivesOneNotificationAtTheEndOrAfterClose) {
    WaveCommandFace f;
    DeviceId id = 0;
    ASSERT_EQ(f.open(f.file, id), MCIERR_NO_ERROR);
    StatusParms status;
    status.item = MCI_STATUS_LENGTH;
    ASSERT_EQ(f.mci.sendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, status), MCIERR_NO_ERROR);
    EXPECT_EQ(status.returnValue, 1000u);
    ASSERT_EQ(f.play(id), MCIERR_NO_ERROR);
    f.clock->advance(1000);
    EXPECT_TRUE(f.sink->take().empty());
    f.clock->advance(8000);
    // The notification may come from the output's thread, so the test waits for it.
    ASSERT_TRUE(f.sink->waitForSize(1, std::chrono::seconds(5)));
    EXPECT_EQ(f.sink->take(), (std::vector<Notification>{{id, MCI_NOTIFY_SUCCESSFUL}}));

    // Played again and closed on the way: aborted, once.
    ASSERT_EQ(f.play(id), MCIERR_NO_ERROR);
    f.clock->advance(1000);
    GenericParms close;
    ASSERT_EQ(f.mci.sendCommand(id, MCI_CLOSE, 0, close), MCIERR_NO_ERROR);
    f.clock->advance(8000);
    // Close resolves the armed play as aborted and disarms it, so the later clock movement adds
    // nothing.
    EXPECT_EQ(f.sink->take(), (std::vector<Notification>{{id, MCI_NOTIFY_ABORTED}}));
    // Close freed the id.
    EXPECT_EQ(f.mci.sendCommand(id, MCI_STOP, 0, close), MCIERR_INVALID_DEVICE_ID);
}

TEST(WaveAudioCommandFace, AnElementThatCannotPlayFailsTheOpen) {
    WaveCommandFace f;
    const std::string truncated = f.dir.str("short.wav");
    std::vector<std::uint8_t> bytes = testsupport::readBytes(f.file);
    // Keeps 30 bytes of the file, which the decoder treats as invalid rather than missing.
    bytes.resize(30);
    testsupport::writeBytes(truncated, bytes);
    DeviceId id = 0;
    EXPECT_EQ(f.open(f.dir.str("missing.wav"), id), kWaveFileNotFound);
    // A FIFO held the open until a writer came; it is refused as a missing file is.
    ASSERT_EQ(::mkfifo(f.dir.str("fifo.wav").c_str(), 0644), 0);
    EXPECT_EQ(f.open(f.dir.str("fifo.wav"), id), kWaveFileNotFound);
    ASSERT_EQ(::symlink("loop.wav", f.dir.str("loop.wav").c_str()), 0);
    EXPECT_EQ(f.open(f.dir.str("loop.wav"), id), kWaveFileNotFound);
    EXPECT_EQ(f.open(truncated, id), kWaveInvalidFile);
    EXPECT_EQ(f.open("", id), MCIERR_MISSING_PARAMETER);
    // A failed open leaves the type free for the next one.
    EXPECT_EQ(f.open(f.file, id), MCIERR_NO_ERROR);
}
