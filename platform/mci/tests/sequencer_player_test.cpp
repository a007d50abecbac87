// The sequencer as the media player control drives it: timing against python3-mido's reading of
// the same file, the notifications of every way a play ends, silencing, and open errors.
#include "platform/mci/sequencer_player.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/timer/manual_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

using namespace platform::mci;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeBytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Format 0, division 100, tempo 500000: one tick is 5 ms. A note from tick 0 to `ticks`.
Bytes oneNoteSong(int ticks) {
    // The song carries no tempo event, so the player must use the standard default tempo of 500000
    // microseconds a quarter note, which with division 100 gives the 5 ms tick.
    Bytes f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100};
    Bytes body{0x00, 0x90, 60, 100};
    if (ticks >= 128) body.push_back(static_cast<std::uint8_t>(0x80 | (ticks >> 7)));
    // After the delta come the note off for key 60 and, at delta 0, the end-of-track meta event.
    body.insert(body.end(), {static_cast<std::uint8_t>(ticks & 0x7F), 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    // The track length takes only the low byte, which is enough because the body is 12 or 13
    // bytes.
    f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(body.size())});
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// A player on a manual clock that records into a capture stamped with that clock.
struct Rig {
    std::shared_ptr<platform::timer::ManualTimer> timer = std::make_shared<platform::timer::ManualTimer>();
    // Each captured message is stamped with the manual timer's time, so the tests can compare
    // message times with how far they have advanced the clock.
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([t = timer.get()] { return t->sinceEpoch(); });
    std::shared_ptr<RecordingNotifySink> sink = std::make_shared<RecordingNotifySink>();
    int opens = 0;
    // The factory counts how often the player opens its output, which the pause test uses to check
    // that the output stays open from the first play until close.
    SequencerPlayer player{SequencerSetup{
        [this]() -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
            ++opens;
            return std::make_unique<platform::midi::RecordingMidiOut>(capture);
        },
        timer, 1}};
    // Device 7 is the id that `results` expects on every notification.
    Rig() { player.setNotifyTarget(sink, 7); }

    // Gives the result codes of the notifications the sink hands over, in order, checking that
    // each came for device 7.
    std::vector<std::uint32_t> results() {
        std::vector<std::uint32_t> out;
        for (const Notification& n : sink->take()) {
            EXPECT_EQ(n.device, 7u);
            out.push_back(n.result);
        }
        return out;
    }
};

// mido's reading of a file: each message's time in microseconds and its bytes, in play order.
struct Expected {
    double us;
    Bytes bytes;
};

std::vector<Expected> parseMidoOutput(const std::string& text) {
    std::vector<Expected> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A fresh stream for each line means the hex mode set below never reaches the next line's
        // time, which `%.3f` prints in decimal.
        std::istringstream fields(line);
        Expected e;
        fields >> e.us;
        unsigned byte = 0;
        while (fields >> std::hex >> byte) e.bytes.push_back(static_cast<std::uint8_t>(byte));
        out.push_back(e);
    }
    return out;
}

// Writes a format-1 song with mido (tempo changes in the first track, running status in the
// others, which mido writes wherever the status repeats, and a system exclusive message) and
// prints how mido itself times it.
constexpr const char* kMidoScript = R"PY(
import sys, mido
path = sys.argv[1]
f = mido.MidiFile(type=1, ticks_per_beat=96)
t0 = mido.MidiTrack(); f.tracks.append(t0)
t0.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
t0.append(mido.MetaMessage('set_tempo', tempo=350000, time=96))
t0.append(mido.MetaMessage('set_tempo', tempo=812345, time=150))
t0.append(mido.MetaMessage('set_tempo', tempo=123457, time=77))
t1 = mido.MidiTrack(); f.tracks.append(t1)
t1.append(mido.Message('program_change', channel=0, program=19, time=0))
for i in range(24):
    t1.append(mido.Message('note_on', channel=0, note=60 + i % 12, velocity=90, time=0 if i == 0 else 13))
    t1.append(mido.Message('note_on', channel=0, note=60 + i % 12, velocity=0, time=11))
t1.append(mido.Message('control_change', channel=0, control=7, value=100, time=5))
t1.append(mido.Message('control_change', channel=0, control=10, value=30, time=0))
t2 = mido.MidiTrack(); f.tracks.append(t2)
t2.append(mido.Message('sysex', data=[0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41], time=3))
for i in range(30):
    t2.append(mido.Message('note_on', channel=9, note=36 + i % 5, velocity=100, time=17))
    t2.append(mido.Message('pitchwheel', channel=1, pitch=i * 100 - 1500, time=1))
    t2.append(mido.Message('note_off', channel=9, note=36 + i % 5, velocity=0, time=2))
f.save(path)
now = 0.0
for msg in mido.MidiFile(path):
    now += msg.time
    if not msg.is_meta:
        print('%.3f %s' % (now * 1e6, ' '.join('%x' % b for b in msg.bytes())))
)PY";

}  // namespace

TEST(SequencerPlayer, PlaysAMidoFileWithEveryEventWithinOneMillisecond) {
    const TempDir dir;
    const fs::path song = dir / "mido_tempo_song.mid";
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c", kMidoScript, song.string()});
    ASSERT_EQ(made.exitCode, 0) << "python3-mido is needed: " << made.err;
    const std::vector<Expected> expected = parseMidoOutput(made.out);
    // The script prints 142 channel and system exclusive messages (51 in the second track, 91 in
    // the third), so this guards against empty or unparsed output.
    ASSERT_GT(expected.size(), 100u);

    // The file really uses running status: a note on (60, velocity 90) is followed 11 ticks
    // later by a note on of velocity 0 written without its status byte.
    const std::string file = testsupport::readFile(song);
    // The length is given explicitly because the needle holds a zero byte, which would end a plain
    // C string.
    ASSERT_NE(file.find(std::string("\x90\x3c\x5a\x0b\x3c\x00", 6)), std::string::npos);

    Rig rig;
    rig.player.setFileName(song);
    ASSERT_EQ(rig.player.open(), 0u) << rig.player.errorText();
    ASSERT_EQ(rig.player.play(), 0u);
    while (rig.player.mode() == MCI_MODE_PLAY && rig.timer->sinceEpoch() < 60s) rig.timer->advanceMs(7);
    EXPECT_EQ(rig.player.mode(), MCI_MODE_STOP);
    EXPECT_EQ(rig.results(), std::vector<std::uint32_t>{MCI_NOTIFY_SUCCESSFUL});

    const auto got = rig.capture->messages();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].bytes, expected[i].bytes) << "message " << i;
        // Dividing the count by 1000 gives microseconds, the unit of mido's output.
        const double gotUs = static_cast<double>(got[i].time.count()) / 1000.0;
        EXPECT_LE(std::abs(gotUs - expected[i].us), 1000.0) << "message " << i << " at " << gotUs << " us, mido says "
                                                            << expected[i].us;
    }
    // The song's length is the time of its last message, here within a millisecond of mido's.
    EXPECT_NEAR(rig.player.lengthMs(), expected.back().us / 1000.0, 1.0);
}

TEST(SequencerPlayer, EveryPlayIsAnsweredByOneNotification) {
    const TempDir dir;
    const fs::path song = dir / "one_note_1s.mid";
    // With 200 ticks the note off, and the end of the song, fall at 1000 ms.
    writeBytes(song, oneNoteSong(200));  // 1000 ms
    struct Step {
        const char* what;
        std::function<void(SequencerPlayer&, platform::timer::ManualTimer&)> run;
        std::vector<std::uint32_t> results;
        std::uint32_t mode;
    };
    // In "play again while playing", 10 ms plus 990 ms reach the 1000 ms end, so a second play
    // continues from the current position rather than restarting. The first play's notification is
    // answered as superseded.
    const Step steps[] = {
        {"played to the end",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.play(); t.advanceMs(1000); },
         {MCI_NOTIFY_SUCCESSFUL}, MCI_MODE_STOP},
        {"stopped", [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.play(); t.advanceMs(300); p.stop(); },
         {MCI_NOTIFY_ABORTED}, MCI_MODE_STOP},
        {"paused, then resumed to the end",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) {
             // The 5000 ms of pause do not count, so 300 plus 699 ms leaves the song 1 ms short of
             // its end. The mode stays play, and only the pause's ABORTED has arrived.
             p.play(); t.advanceMs(300); p.pause(); t.advanceMs(5000); p.resume(); t.advanceMs(699);
         },
         {MCI_NOTIFY_ABORTED}, MCI_MODE_PLAY},
        {"resumed play ends",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) {
             // Here 300 plus 700 ms reaches the end, so the resumed play also reports SUCCESSFUL.
             p.play(); t.advanceMs(300); p.pause(); p.resume(); t.advanceMs(700);
         },
         {MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}, MCI_MODE_STOP},
        {"play again while playing",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.play(); t.advanceMs(10); p.play(); t.advanceMs(990); },
         {MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}, MCI_MODE_STOP},
        {"closed while playing", [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.play(); t.advanceMs(10); p.close(); },
         {MCI_NOTIFY_ABORTED}, MCI_MODE_NOT_READY},
        {"notification off",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.setNotify(false); p.play(); t.advanceMs(1000); },
         {}, MCI_MODE_STOP},
        {"reopened while playing",
         [](SequencerPlayer& p, platform::timer::ManualTimer& t) { p.play(); t.advanceMs(10); p.open(); },
         {MCI_NOTIFY_ABORTED}, MCI_MODE_STOP},
    };
    // Each step gets a fresh rig, so notifications, clock and mode from one step cannot reach the
    // next.
    for (const Step& step : steps) {
        Rig rig;
        rig.player.setFileName(song);
        ASSERT_EQ(rig.player.open(), 0u);
        // Set for every step; the "notification off" step turns it off again before playing.
        rig.player.setNotify(true);
        step.run(rig.player, *rig.timer);
        EXPECT_EQ(rig.results(), step.results) << step.what;
        EXPECT_EQ(rig.player.mode(), step.mode) << step.what;
    }
}

TEST(SequencerPlayer, TheEndIsInTheModeWhenTheNoticeArrives) {
    const TempDir dir;
    const fs::path song = dir / "one_note_short.mid";
    // 10 ticks at 5 ms give a 50 ms song, so advancing 50 ms reaches its end exactly.
    writeBytes(song, oneNoteSong(10));  // 50 ms
    Rig rig;
    std::uint32_t modeAtNotice = 0;
    SequencerPlayer* player = &rig.player;
    // A sink that asks the mode, as a window does when the notice reaches it.
    rig.player.setNotifyTarget(notifyFunction([&](const Notification&) { modeAtNotice = player->mode(); }));
    rig.player.setFileName(song);
    ASSERT_EQ(rig.player.open(), 0u);
    rig.player.play();
    rig.timer->advanceMs(50);
    EXPECT_EQ(modeAtNotice, MCI_MODE_STOP);
    // After playing to the end, the position stays at the song's length.
    EXPECT_EQ(rig.player.positionMs(), 50u);
}

TEST(SequencerPlayer, PauseAndStopSilenceTheSoundingNotesAndResumeKeepsTime) {
    const TempDir dir;
    const fs::path song = dir / "one_note_1s_b.mid";
    writeBytes(song, oneNoteSong(200));
    Rig rig;
    rig.player.setFileName(song);
    ASSERT_EQ(rig.player.open(), 0u);
    rig.player.play();
    rig.timer->advanceMs(400);
    rig.player.pause();
    // The position counts only played time: 400 ms on the clock so far.
    EXPECT_EQ(rig.player.positionMs(), 400u);
    rig.timer->advanceMs(1000);  // paused: time does not count
    rig.player.resume();
    rig.timer->advanceMs(600);
    EXPECT_EQ(rig.player.mode(), MCI_MODE_STOP);
    const auto got = rig.capture->messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, (Bytes{0x90, 60, 100}));
    EXPECT_EQ(got[1].bytes, (Bytes{0x80, 60, 0}));   // the pause's note off
    EXPECT_EQ(got[1].time, 400ms);
    EXPECT_EQ(got[2].bytes, (Bytes{0x80, 60, 0}));   // the song's own, 1000 ms into the song
    // The song's note off is stamped at 400 played, plus 1000 paused, plus 600 played ms = 2000 ms
    // on the clock.
    EXPECT_EQ(got[2].time, 2000ms);
    // Played again from the end: it starts from the beginning.
    rig.capture->clear();
    rig.player.play();
    // From the end, play starts again at tick 0, so the note on at delta 0 goes out at once.
    EXPECT_EQ(rig.capture->messages().size(), 1u);
    rig.player.stop();
    EXPECT_EQ(rig.capture->messages().back().bytes, (Bytes{0x80, 60, 0}));
    EXPECT_EQ(rig.opens, 1);  // the output stays open from the first play to close
}

TEST(SequencerPlayer, OpenAndPlayErrorsCarryTheirTexts) {
    const TempDir dir;
    // The header stops after six bytes, so the file is not a Standard MIDI File.
    writeBytes(dir / "not_midi.mid", Bytes{'M', 'T', 'h', 'd', 0, 0});
    writeBytes(dir / "\x89\xcc" / "not_midi.mid", Bytes{'M', 'T', 'h', 'd', 0, 0});
    const std::string song = dir.shown("歌");  // a folder named in CP932 bytes, as it reads
    struct Case {
        fs::path file;
        MciError error;
        std::string text;
    };
    const Case cases[] = {
        {dir / "missing.mid", kSequencerFileNotFound, "cannot be found"},
        {dir / "not_midi.mid", kSequencerInvalidFile, "not a Standard MIDI File"},
        {dir.path(), kSequencerFileRead, "cannot be read"},
        // A FIFO held the open until a writer came.
        {dir / "fifo.mid", kSequencerFileRead, "not a regular file"},
        {dir / "loop.mid", kSequencerFileRead, "Too many levels of symbolic links"},
        // Files in a folder named in CP932 bytes were named by their bytes, "…/��/missing.mid".
        {dir / "\x89\xcc" / "missing.mid", kSequencerFileNotFound, "The MIDI file \"" + song + "/missing.mid\" cannot be found."},
        {dir / "\x89\xcc" / "not_midi.mid", kSequencerInvalidFile, "The file \"" + song + "/not_midi.mid\" is not a Standard"},
    };
    // The FIFO and the symlink are made once; every case below opens them from a fresh rig.
    ASSERT_EQ(::mkfifo((dir / "fifo.mid").c_str(), 0644), 0);
    // The link points at itself, so opening it fails with the system's symbolic link loop error.
    fs::create_symlink("loop.mid", dir / "loop.mid");
    for (const Case& c : cases) {
        Rig rig;
        rig.player.setFileName(c.file);
        EXPECT_EQ(rig.player.open(), c.error) << c.file;
        EXPECT_EQ(rig.player.error(), c.error);
        EXPECT_NE(rig.player.errorText().find(c.text), std::string::npos) << rig.player.errorText();
        // A failed open leaves the player not ready, and play is then refused with
        // MCIERR_INVALID_DEVICE_ID.
        EXPECT_EQ(rig.player.mode(), MCI_MODE_NOT_READY);
        EXPECT_EQ(rig.player.play(), MCIERR_INVALID_DEVICE_ID);
    }

    writeBytes(dir / "ok.mid", oneNoteSong(10));
    auto sink = std::make_shared<RecordingNotifySink>();
    // The output factory always fails, so the error can appear only when play asks for the output.
    SequencerPlayer player(SequencerSetup{
        []() -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
            return std::unexpected(platform::midi::MidiError{platform::midi::MidiError::Kind::Unavailable, "no SoundFont"});
        },
        std::make_shared<platform::timer::ManualTimer>(), 1});
    player.setNotifyTarget(sink);
    player.setFileName(dir / "ok.mid");
    // Open succeeds and reports no error, because the output is requested only by play.
    ASSERT_EQ(player.open(), 0u);
    EXPECT_EQ(player.error(), 0u);
    EXPECT_TRUE(player.errorText().empty());
    EXPECT_EQ(player.play(), kSequencerNoMidiOutput);
    EXPECT_NE(player.errorText().find("no SoundFont"), std::string::npos);
    // The failed play leaves the mode at stop and sends no notification.
    EXPECT_EQ(player.mode(), MCI_MODE_STOP);
    EXPECT_EQ(sink->size(), 0u);
}

TEST(SequencerPlayer, RealTimerPlaysToTheEndAndPostsTheNotice) {
    const TempDir dir;
    const fs::path song = dir / "one_note_real.mid";
    writeBytes(song, oneNoteSong(20));  // 100 ms
    auto capture = std::make_shared<platform::midi::MidiCapture>();
    auto poster = std::make_shared<platform::events::QueuePoster>();
    // No timer is given here, so play runs in real time, as the 99 ms gap checked below requires.
    SequencerPlayer player(SequencerSetup{
        [capture]() -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
            return std::make_unique<platform::midi::RecordingMidiOut>(capture);
        },
        {}, 1});
    player.setNotifyTarget(notifyPoster(poster), 3);
    player.setFileName(song);
    ASSERT_EQ(player.open(), 0u);
    ASSERT_EQ(player.play(), 0u);
    // Waits up to 5 s for the posted notice, well beyond the 100 ms song.
    ASSERT_TRUE(poster->waitForSize(1, 5s));
    const auto message = poster->take();
    EXPECT_EQ(message->number, MM_MCINOTIFY);
    EXPECT_EQ(message->wParam, static_cast<std::intptr_t>(MCI_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(message->lParam, 3);
    EXPECT_EQ(player.mode(), MCI_MODE_STOP);
    const auto got = capture->messages();
    ASSERT_EQ(got.size(), 2u);
    // The note on and note off are 20 ticks apart, 100 ms, so the gap on the real clock must be
    // close to that.
    EXPECT_GE(got[1].time - got[0].time, 99ms);
    player.close();
}
