// The play control through the windows: MML, MIDI and RCP files played from the file list with
// the real compiler and converters into a WAVE-file output, the stop entry of a converted song,
// the conversion commands with scripted open dialogs, and WAVE files through the media device.

#include "synth/app/tests/window_rig.h"

#include "platform/files/files.h"
#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/run_tool.h"
#include "platform/text/cp932.h"
#include "synth/app/media_device.h"
#include "synth/engine_tables.h"
#include "synth/rcp/tests/rcp_assembler.h"
#include "synth/smf/tests/midi_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using platform::ui::Answer;
using testsupport::runTool;
namespace fs = std::filesystem;
namespace audio = platform::audio;

namespace {

// The voice-definition file: program 0 plays the sine voice with its own envelope.
constexpr const char* kVoiceDefinitions = "*pcmfile\n0 sine\n*program\n0 0 1 0 0 0\n";

// Two quarter notes a second apart at 120 beats a minute, each kind written its own way.
void writeMml(const fs::path& p) {
    std::ofstream(p, std::ios::binary) << "T120,192\r\nV0,sine\r\nA o4 c4 r4 c4\r\n";
}

void writeMidi(const fs::path& p) {
    testsupport::writeBytes(p, synth::smf::testing::midoFile(
                                   "track(X('set_tempo', tempo=500000))\n"
                                   "t = track(M('control_change', control=7, value=127))\n"
                                   "t += [M('note_on', note=60, velocity=127, time=0), M('note_off', note=60, time=24),\n"
                                   "      M('note_on', note=60, velocity=127, time=72), M('note_off', note=60, time=24)]\n",
                                   48));
}

void writeRcp(const fs::path& p) {
    using namespace synth::rcp::testing;
    testsupport::writeBytes(p, assembleRcp(oneTrack({noteEvent(60, 96, 24, 127), noteEvent(60, 48, 24, 127)})));
}

// Starts of sounds in a WAVE file read back by Python's wave module, in seconds: a frame louder
// than 1000 after at least a tenth of a second quieter than a tenth of that.
std::vector<double> onsets(const fs::path& wave) {
    const char* script = R"PY(
import sys, wave, struct
w = wave.open(sys.argv[1])
n, ch, rate = w.getnframes(), w.getnchannels(), w.getframerate()
data = struct.unpack('<%dh' % (n * ch), w.readframes(n))
quiet = 10**9
for i in range(n):
    level = max(abs(data[i * ch + c]) for c in range(ch))
    if level > 1000:
        if quiet >= rate // 10: print(i / rate)
        quiet = 0
    elif level < 100:
        quiet += 1
)PY";
    const auto found = runTool({"/usr/bin/python3", "-c", script, wave.string()});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    std::istringstream lines(found.out);
    std::vector<double> out;
    for (double t; lines >> t;) out.push_back(t);
    return out;
}

// The voice set: one looped sine voice made from a sox recording by the kvvvoice tool.
void writeVoiceSet(WindowRig& rig) {
    std::ofstream(rig.dir / "data" / "kvx.cfg", std::ios::binary) << kVoiceDefinitions;
    const fs::path recording = rig.dir / "sine.wav";
    ASSERT_EQ(runTool({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", recording.string(), "synth", "1", "sine",
                       "261.63", "vol", "0.8"})
                  .exitCode,
              0);
    const auto made = runTool({testsupport::builtProgram("kvvvoice"), "--pitch", "261.63", "--loop-start", "0.5",
                               recording.string(), (rig.dir / "data" / "MUSICSAM" / "pcm1" / "sine.kvv").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
}

// Shows the current album's files and double clicks the last one.
void playLastFromTheFileList(WindowRig& rig, const fs::path& file) {
    AlbumStore& albums = rig.player->albums;
    ASSERT_TRUE(albums.album_add_file(albums.currentAlbum, file.string()));
    // The file list, filled again with the album's files.
    if (rig.window->listMode() == ListMode::Files) rig.window->command(601);
    rig.window->command(1);
    rig.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.window.get()));
    QListWidget* list = listOf(*rig.window);
    ASSERT_EQ(list->item(list->count() - 1)->text().toStdString(), platform::text::pathForDisplay(file));
    // As the desktop delivers a double click: a click, then the second press as a double click.
    list->scrollToItem(list->item(list->count() - 1));
    const QPoint at = list->visualItemRect(list->item(list->count() - 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QMenu* fileMenuOf(MainWindow& w) {
    for (QObject* o : w.menuAction(400)->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
}

}  // namespace

TEST(KvxPlayWindow, MmlMidiAndRcpFilesPlayFromTheFileList) {
    struct Case {
        const char* name;
        void (*write)(const fs::path&);
        PlayState state;
    };
    for (const Case& c : {Case{"song.mid", writeMidi, PlayState::PlayingConverted},
                          Case{"song.rcp", writeRcp, PlayState::PlayingConverted}, Case{"song.mml", writeMml, PlayState::PlayingSong}}) {
        testsupport::TempDir out;
        // The output plays only when the test moves its clock, a little at a time, so that every
        // buffer-done message is handled before the queued sound runs out.
        const auto clock = std::make_shared<audio::ManualClock>();
        WindowRig rig(PlayerSettings::defaults(""), audio::OutputTarget::waveFile(out / "out.wav", audio::Pacing::Manual, clock));
        ASSERT_NO_FATAL_FAILURE(writeVoiceSet(rig));
        const fs::path work = rig.dir / "work";
        fs::create_directories(work);
        c.write(work / c.name);
        std::ofstream(work / "song.doc", std::ios::binary) << "notes on the song";
        playLastFromTheFileList(rig, work / c.name);
        EXPECT_EQ(rig.player->state(), c.state) << c.name << "\n" << rig.player->msgbuf.text();
        EXPECT_EQ(rig.player->msgbuf.text(), "notes on the song") << c.name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                clock->advance(1024);
                return rig.player->idle() && !rig.player->streamer()->active();
            },
            60000))
            << c.name;
        const auto starts = onsets(out / "out.wav");
        ASSERT_EQ(starts.size(), 2u) << c.name;
        EXPECT_LT(starts[0], 0.1) << c.name;
        EXPECT_NEAR(starts[1] - starts[0], 1.0, 0.03) << c.name << " " << starts[0] << " " << starts[1];
    }
}

// With SUITE_AUDIO_OUT=wav-unpaced:PATH a song that repeats from its L once wrote without end
// (gigabytes of silence while the window refilled the buffers). The file holds the song: one
// pass, the fade of the second, and nothing more.
TEST(KvxPlayWindow, UnpacedWaveOutputEndsWithTheSong) {
    testsupport::TempDir out;
    WindowRig rig(PlayerSettings::defaults(""), audio::OutputTarget::waveFile(out / "out.wav", audio::Pacing::Unpaced));
    ASSERT_NO_FATAL_FAILURE(writeVoiceSet(rig));
    const fs::path song = rig.dir / "loop.mml";
    std::ofstream(song, std::ios::binary) << "T120,192\r\nV0,sine\r\nA o4 L c4 r4\r\n";
    playLastFromTheFileList(rig, song);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle() && !rig.player->streamer()->active(); }, 60000));
    const auto seconds = runTool({"soxi", "-D", (out / "out.wav").string()});
    ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
    // A pass of a second, then the fast fade's 128 steps and the last buffers: about 9 s
    // whatever the machine's speed (the old file held minutes of silence, more the slower the
    // window was).
    EXPECT_GT(std::stod(seconds.out), 1.0) << seconds.out;
    EXPECT_LT(std::stod(seconds.out), 10.0) << seconds.out;
}

namespace {

constexpr std::int64_t kBufferFrames = WaveStreamer::kBlocksPerBuffer * kBlockFrames;

// Blocks the engine renders of a song up to and including the one that finds its end.
std::int64_t songBlocks(const fs::path& song, const PlayerSettings& s) {
    EngineRenderer engine;
    EXPECT_TRUE(engine.load(song, s.voicePattern1, s.voicePattern2)) << song;
    EXPECT_TRUE(engine.start(EngineSetup{s.playRate, 2 - s.playPan, s.playEffect}));
    std::vector<std::int16_t> work(kWorkSamples);
    std::int64_t n = 1;
    while (engine.render(WorkArea(work.data(), kWorkSamples)) != -1 && n < 100000) ++n;
    engine.free();
    return n;
}

// Frames of a WAVE file as sox reads them.
std::int64_t framesOf(const fs::path& wave) {
    const auto samples = runTool({"soxi", "-s", wave.string()});
    EXPECT_EQ(samples.exitCode, 0) << samples.err;
    return samples.exitCode == 0 ? std::stoll(samples.out) : -1;
}

// SUITE_AUDIO_OUT for one test, as the user sets it for the program.
struct AudioOutVariable {
    explicit AudioOutVariable(const std::string& value) { ::setenv("SUITE_AUDIO_OUT", value.c_str(), 1); }
    ~AudioOutVariable() { ::unsetenv("SUITE_AUDIO_OUT"); }
    AudioOutVariable(const AudioOutVariable&) = delete;
    AudioOutVariable& operator=(const AudioOutVariable&) = delete;
};

}  // namespace

// An output that does not keep real time finishes a buffer as soon as it has it, so a done
// message is nearly always waiting while the next buffer is filled. Counted as lateness, that
// asked "CPUが息切れしています．それでも演奏を続けますか？" in the middle of a song, the output
// waiting on the answer (No left seconds of a song that repeat one writes for an hour). No
// output asks anything here (the rig's dialogs fail the test on any box), and what is written
// is the song: its blocks in whole buffers, or in repeat one as much as was played, an unpaced
// file at most its documented hour.
struct NoOutputCase {
    const char* output;  // SUITE_AUDIO_OUT, before the file's path
    bool file, paced;
    std::int32_t programMode;  // 0 one song, 1 repeat one
};

// One test per case: the paced ones play in real time and the unpaced repeat writes an hour of
// sound, so each stands alone where the test runner can spread them.
class KvxPlayWindowOutput : public ::testing::TestWithParam<NoOutputCase> {};

TEST_P(KvxPlayWindowOutput, NoOutputAsksWhetherToGoOnAndTheSongIsWhatItWrites) {
    const NoOutputCase& c = GetParam();
    const std::string what = std::string(c.output) + (c.programMode == 1 ? " repeat one" : " one song");
    SCOPED_TRACE(what);
    testsupport::TempDir out;
    const fs::path wave = out / "out.wav";
    AudioOutVariable variable(c.file ? c.output + wave.string() : std::string(c.output));
    PlayerSettings settings = PlayerSettings::defaults("");
    settings.programMode = c.programMode;
    WindowRig rig(settings, audio::OutputTarget::defaultDevice());
    ASSERT_NO_FATAL_FAILURE(writeVoiceSet(rig));
    const fs::path song = rig.dir / "three.mml";
    std::ofstream(song, std::ios::binary) << "T120,192\r\nV0,sine\r\nA o4 c1 c1 c1\r\n";  // six seconds
    playLastFromTheFileList(rig, song);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
    const auto compiled = platform::files::findCaseInsensitive(rig.dir.path(), "three.fm");
    ASSERT_TRUE(compiled);
    const std::int64_t blocks = songBlocks(*compiled, rig.player->settings);
    const std::int64_t songBuffers = (blocks + WaveStreamer::kBlocksPerBuffer - 1) / WaveStreamer::kBlocksPerBuffer;
    const int rate = kSampleRates[static_cast<std::size_t>(rig.player->settings.playRate)];
    const std::int64_t cap = std::int64_t{audio::kUnpacedWaveFileSeconds} * rate;
    WaveStreamer& streamer = *rig.player->streamer();
    if (c.programMode == 1) {
        // Into the second pass in real time; unpaced, past the hour a file holds.
        const std::int64_t enough = c.paced ? songBuffers + 2 : cap / kBufferFrames + 3;
        ASSERT_TRUE(testsupport::waitFor([&] { return !streamer.active() || streamer.queued() >= enough; }, 600000));
        ASSERT_TRUE(streamer.active()) << "repeat one stopped after " << streamer.queued() << " buffers";
        rig.window->command(110);
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.player->idle() && !streamer.active(); }, 600000));
    EXPECT_TRUE(rig.dialogs.shown().empty());
    if (!c.file) return;
    const std::int64_t handed = streamer.queued();
    const std::int64_t frames = framesOf(wave);
    if (c.programMode == 0) {
        // Every block before the end, and less than a buffer more.
        EXPECT_EQ(frames % kBufferFrames, 0) << frames;
        EXPECT_GE(frames, (blocks - 1) * kBlockFrames);
        EXPECT_LT(frames, std::max<std::int64_t>(blocks * kBlockFrames + kBufferFrames, 3 * kBufferFrames + 1));
    } else {
        // Every buffer handed over was played before the output closed.
        EXPECT_EQ(frames, c.paced ? handed * kBufferFrames : cap);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, KvxPlayWindowOutput,
                         ::testing::Values(NoOutputCase{"wav:", true, true, 0}, NoOutputCase{"wav:", true, true, 1},
                                           NoOutputCase{"wav-unpaced:", true, false, 0},
                                           NoOutputCase{"wav-unpaced:", true, false, 1},
                                           NoOutputCase{"null-unpaced", false, false, 0},
                                           NoOutputCase{"null-unpaced", false, false, 1}));

TEST(KvxPlayWindow, StopEntryComesWithAConvertedSongAndStopTidiesIt) {
    WindowRig rig;
    rig.player->settings.keepFiles = 0;
    std::ofstream(rig.dir / "data" / "kvx.cfg", std::ios::binary) << kVoiceDefinitions;
    const fs::path work = rig.dir / "work";
    fs::create_directories(work);
    writeMidi(work / "tune.mid");
    playLastFromTheFileList(rig, work / "tune.mid");
    ASSERT_EQ(rig.player->state(), PlayState::PlayingConverted) << rig.player->msgbuf.text();
    EXPECT_TRUE(fs::exists(work / "tune.fm"));
    QAction* stop = rig.window->menuAction(110);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("演奏中止(&A)"));
    QMenu* fileMenu = fileMenuOf(*rig.window);
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->actions().indexOf(stop) + 1, fileMenu->actions().indexOf(rig.window->menuAction(400)));

    QTest::mouseClick(rig.window->findChild<QPushButton*>(QStringLiteral("110")), Qt::LeftButton);
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_EQ(rig.window->menuAction(110), nullptr);
    EXPECT_FALSE(fs::exists(work / "tune.fm"));
    EXPECT_TRUE(fs::exists(work / "tune.mid"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.player->idle() && !rig.player->streamer()->active(); }, 5000));
}

TEST(KvxPlayWindow, FailedConversionLeavesItsLogAndNoBox) {
    WindowRig rig;
    std::ofstream(rig.dir / "data" / "kvx.cfg", std::ios::binary) << kVoiceDefinitions;
    const fs::path work = rig.dir / "work";
    fs::create_directories(work);
    std::ofstream(work / "broken.mid", std::ios::binary) << "MThd not really";
    playLastFromTheFileList(rig, work / "broken.mid");
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_TRUE(rig.dialogs.shown().empty());
    EXPECT_NE(rig.player->msgbuf.text().find("ERROR"), std::string::npos) << rig.player->msgbuf.text();
    EXPECT_FALSE(fs::exists(work / "broken.fm"));
}

TEST(KvxPlayWindow, ConversionCommandsWriteTheirOutputs) {
    struct Case {
        int command;
        const char* input;
        void (*write)(const fs::path&);
        std::vector<const char*> outputs;
    };
    for (const Case& c : {Case{120, "c.mml", writeMml, {"c.FM"}}, Case{121, "c.mid", writeMidi, {"c.fm"}},
                          Case{123, "c.rcp", writeRcp, {"c.mid"}}, Case{124, "c.rcp", writeRcp, {"c.mid", "c.fm"}}}) {
        WindowRig rig;
        std::ofstream(rig.dir / "data" / "kvx.cfg", std::ios::binary) << kVoiceDefinitions;
        const fs::path work = rig.dir / "work";
        fs::create_directories(work);
        c.write(work / c.input);
        rig.dialogs.answerFileBytes((work / c.input).native());
        rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("変換が終了しました"));
        rig.window->command(c.command);
        for (const char* o : c.outputs) EXPECT_TRUE(fs::exists(work / o)) << c.command << " " << o << "\n" << rig.player->msgbuf.text();
        ASSERT_EQ(rig.dialogs.shown().size(), 2u) << c.command << "\n" << rig.player->msgbuf.text();
        EXPECT_EQ(rig.dialogs.shown()[0].file.filters.at(0).patterns.at(0),
                  QString::fromLatin1(c.command == 120 ? "*.mml" : c.command == 121 ? "*.mid" : "*.rcp"));
        EXPECT_EQ(rig.dialogs.shown()[1].message.caption, QStringLiteral("OK"));
        EXPECT_TRUE(rig.viewer->isVisible());
        EXPECT_EQ(rig.player->state(), PlayState::Idle);
    }
    // A cancelled dialog does nothing.
    WindowRig rig;
    rig.dialogs.cancelFile();
    rig.window->command(121);
    EXPECT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_FALSE(rig.viewer->isVisible());
}

namespace {

// A WAVE file of `seconds` of a 440 Hz tone made by sox.
fs::path soxWave(const fs::path& folder, double seconds) {
    const fs::path p = folder / "tone.wav";
    const auto made = runTool({"sox", "-n", "-r", "22050", "-c", "2", "-b", "16", p.string(), "synth",
                               std::to_string(seconds), "sine", "440", "vol", "0.5"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return p;
}

// The sample bytes of a WAVE file, read by Python's wave module.
std::string samplesOf(const fs::path& wave) {
    const auto read = runTool({"/usr/bin/python3", "-c",
                               "import sys, wave\nw = wave.open(sys.argv[1])\n"
                               "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes()).hex())",
                               wave.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    return read.out;
}

}  // namespace

TEST(KvxPlayWindow, WaveFilePlaysThroughTheMediaDevice) {
    WindowRig rig;
    const fs::path tone = soxWave(rig.dir.path(), 0.5);
    testsupport::TempDir out;
    rig.player->setMediaDevice(std::make_unique<WaveAudioMedia>(
        platform::events::posterFor(rig.window.get()), audio::OutputTarget::waveFile(out / "out.wav", audio::Pacing::Unpaced)));
    playLastFromTheFileList(rig, tone);
    EXPECT_EQ(rig.player->state(), PlayState::PlayingWave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 10000));
    EXPECT_EQ(rig.window->menuAction(110), nullptr);
    EXPECT_EQ(samplesOf(out / "out.wav"), samplesOf(tone));
}

TEST(KvxPlayWindow, StopDuringAWaveFileWaitsForTheNotice) {
    WindowRig rig;
    const fs::path tone = soxWave(rig.dir.path(), 30);
    rig.player->setMediaDevice(std::make_unique<WaveAudioMedia>(platform::events::posterFor(rig.window.get()),
                                                                audio::OutputTarget::null(audio::Pacing::RealTime)));
    playLastFromTheFileList(rig, tone);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingWave);
    ASSERT_NE(rig.window->menuAction(110), nullptr);
    QTest::mouseClick(rig.window->findChild<QPushButton*>(QStringLiteral("110")), Qt::LeftButton);
    EXPECT_EQ(rig.player->stopFlag(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 5000));
    EXPECT_EQ(rig.window->menuAction(110), nullptr);
    EXPECT_FALSE(rig.window->findChild<QPushButton*>(QStringLiteral("110"))->isEnabled());
}

TEST(KvxPlayWindow, BrokenWaveFilesCannotPlay) {
    WindowRig rig;
    const fs::path tone = soxWave(rig.dir.path(), 0.2);
    auto bytes = testsupport::readBytes(tone);
    const fs::path truncated = rig.dir / "truncated.wav";
    testsupport::writeBytes(truncated, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30));
    const fs::path corrupt = rig.dir / "corrupt.wav";
    for (std::size_t i = 12; i < 44; ++i) bytes[i] = 0xFF;
    testsupport::writeBytes(corrupt, bytes);
    rig.player->setMediaDevice(std::make_unique<WaveAudioMedia>(platform::events::posterFor(rig.window.get()),
                                                                audio::OutputTarget::null(audio::Pacing::Unpaced)));
    for (const fs::path& p : {truncated, corrupt}) {
        rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("Can't Play!"));
        playLastFromTheFileList(rig, p);
        EXPECT_EQ(rig.player->state(), PlayState::Idle) << p;
        EXPECT_EQ(rig.dialogs.pending(), 0u) << p;
    }
}

// A song whose voice is named in CP932 bytes (歌), with no such voice file: the box named the
// voice by its bytes, "�� is not found.".
TEST(KvxPlayWindow, AMissingVoiceNamedInCp932IsNamedAsItReads) {
    WindowRig rig;
    synth::testing::SongSpec spec;
    spec.voices = {{0, "\x89\xcc"}};
    spec.channels[0] = {0x24, 20, 0xFF};
    const fs::path song = rig.dir / "songs" / "v.fm";
    testsupport::writeBytes(song, synth::testing::buildSong(spec));
    const QString message = QStringLiteral("歌 is not found.\nPlease Check PCM data Directory.");
    rig.dialogs.answerMessage(Answer::Ok, message);
    playLastFromTheFileList(rig, song);
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
    ASSERT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.shown()[0].message.text.toStdString(), message.toStdString());
}

// The voice folder as a pattern with a Japanese character: "…/kvxv/表*" typed in the settings
// dialog, as the box says wild cards are allowed, was matched to the folder names byte for byte,
// so the voice in the folder an old disk names 表 in CP932 (95 5c) was "not found". The pattern
// finds every folder whose name reads as it matches; kvx95.ini keeps it as the box reads, in
// UTF-8, as it keeps a name typed anew, and it still finds the voice after a restart.
TEST(KvxPlayWindow, AVoiceFolderPatternWithAJapaneseCharacterFindsAFolderNamedInCp932) {
    WindowRig rig;
    const fs::path musicsam = rig.dir / "data" / "MUSICSAM";
    fs::create_directories(musicsam / "kvxv");
    fs::rename(musicsam / "pcm1", musicsam / "kvxv" / "\x95\x5c");  // 表
    // 票 (95 5b) shares 表's first byte and sorts before it: its voice is no voice.
    testsupport::writeBytes(musicsam / "kvxv" / "\x95\x5b" / "sine.kvv", std::vector<std::uint8_t>(300, 0));
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("270"));
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        for (int i = 0; i < 4; ++i) QTest::keyClick(field, Qt::Key_Backspace);  // "pcm*"
        QTest::keyClicks(field, QStringLiteral("kvxv/"));
        // 表 arrives as an input method commits it.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("表"), Qt::NoModifier);
        QTest::keyClicks(field, QStringLiteral("*"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    rig.window->command(160);
    const std::string pattern = rig.dir.str("data/MUSICSAM/kvxv/") + "\xe8\xa1\xa8*";
    EXPECT_EQ(rig.player->settings.voicePattern1, pattern);

    playLastFromTheFileList(rig, rig.song.song);
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
    EXPECT_EQ(rig.dialogs.shown().size(), 0u);

    rig.restart();
    const auto py = runTool({"/usr/bin/python3", "-c",
                             "import sys\nd = open(sys.argv[1], 'rb').read()\n"
                             "sys.stdout.buffer.write(d[20:276].split(b'\\0')[0])",
                             (rig.config() / "kvx95.ini").string()});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    EXPECT_EQ(py.out, pattern);
    playLastFromTheFileList(rig, rig.song.song);
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
    EXPECT_EQ(rig.dialogs.shown().size(), 0u);
}

// In album order the file list follows the songs and the last one ends the sequence.
TEST(KvxPlayWindow, AlbumOrderPlaysTheNextFileAndSelectsIt) {
    WindowRig rig;
    rig.player->settings.programMode = 2;
    AlbumStore& albums = rig.player->albums;
    Album* album = albums.album(albums.currentAlbum);
    ASSERT_NE(album, nullptr);
    ASSERT_GE(album->files.size(), 2u);
    album->files.resize(2);
    album->currentFile = 0;
    rig.window->command(1);
    rig.window->command(1);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->currentPath == album->files[1]; }, 10000));
    EXPECT_EQ(listOf(*rig.window)->currentRow(), 1);
    EXPECT_EQ(rig.window->findChild<QLineEdit*>(QStringLiteral("102"))->text().toStdString(), platform::text::pathForDisplay(album->files[1]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle() && !rig.player->streamer()->active(); }, 10000));
    EXPECT_EQ(album->currentFile, 1);
    EXPECT_EQ(rig.player->currentPath, album->files[1]);
}

// Songs and MML files copied from an old Windows disk keep names in CP932 bytes. The open
// dialogs read names as UTF-8, so such a file could not be picked, or the path taken named its
// UTF-8 twin (or nothing). Every open dialog now picks by bytes: the file plays or converts, what
// a conversion writes lands beside it under its own bytes, the next dialog starts in its folder,
// and the windows show the name as it reads.
TEST(KvxPlayWindow, FilesNamedInCp932BytesOpenByTheirBytes) {
    const std::string tes = "\x83\x65\x83\x58", tesuto = "\x83\x65\x83\x58\x83\x67";  // テス, テスト
    struct Case {
        const char* what;
        int command;
        const char* extension;
        void (*write)(const fs::path&);  // none: the rig's song
        std::vector<const char*> outputs;
        bool plays;
    };
    const Case cases[] = {
        {"追加 an MML file", 107, ".MML", writeMml, {".FM"}, true},
        {"開く a song", 106, ".fm", nullptr, {}, true},
        {"MML -> FM", 120, ".mml", writeMml, {".FM"}, false},
        {"MIDI -> FM", 121, ".mid", writeMidi, {".fm"}, false},
        {"FM -> WAV", 122, ".fm", nullptr, {".wav"}, false},
        {"RCP -> MIDI", 123, ".rcp", writeRcp, {".mid"}, false},
        {"RCP -> FM", 124, ".rcp", writeRcp, {".mid", ".fm"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        std::ofstream(rig.dir / "data" / "kvx.cfg", std::ios::binary) << kVoiceDefinitions;
        const fs::path work = rig.dir / tes;
        fs::create_directories(work);
        const fs::path file = work / (tesuto + c.extension);
        if (c.write)
            c.write(file);
        else
            testsupport::writeBytes(file, testsupport::readBytes(rig.song.song));
        const std::string shown = rig.dir.shown(std::string("テス/テスト") + c.extension);
        rig.player->settings.openFolder = work.string() + "/";
        if (c.command == 106 || c.command == 107) rig.window->command(1);  // the sample album's files

        rig.dialogs.answerFileBytes(file.native());
        if (c.plays) {
            // The album keeps it (it said the path held characters outside Shift-JIS) and 演奏
            // plays it.
        } else if (c.command == 122) rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("WAV出力終了しました"));
        else rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("変換が終了しました"));
        rig.window->command(c.command);
        if (c.plays) {
            const Album* album = rig.player->albums.album(rig.player->albums.currentAlbum);
            ASSERT_TRUE(album && !album->files.empty());
            EXPECT_EQ(album->files.back(), file.native());
            rig.window->command(1);
        }
        EXPECT_EQ(rig.dialogs.pending(), 0u) << rig.player->msgbuf.text();
        ASSERT_GE(rig.dialogs.shown().size(), 1u);
        EXPECT_EQ(rig.dialogs.shown()[0].file.nativeFolder, work.string() + "/");
        EXPECT_EQ(rig.player->settings.openFolder, work.string() + "/");
        for (const char* o : c.outputs) {
            EXPECT_TRUE(fs::exists(work / (tesuto + o))) << o << "\n" << rig.player->msgbuf.text();
            EXPECT_FALSE(fs::exists(rig.dir / "テス" / (std::string("テスト") + o))) << o;
        }
        if (c.command == 122) {
            EXPECT_EQ(rig.player->statusLine, "Converting : " + shown);
        }
        if (!c.plays) continue;
        EXPECT_EQ(rig.player->currentPath, file.native());
        EXPECT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
        EXPECT_EQ(rig.player->viewerStatusLine(), "File  : " + shown);
        EXPECT_EQ(rig.window->findChild<QLineEdit*>(QStringLiteral("102"))->text().toStdString(), shown);
        rig.window->command(110);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
        // The next dialog offers the file picked, as it reads.
        rig.dialogs.cancelFile();
        rig.window->command(c.command);
        EXPECT_EQ(rig.dialogs.shown().back().file.fileName.toStdString(), shown);
    }

    // A sample song named in CP932 is listed as it reads.
    WindowRig rig;
    testsupport::writeBytes(rig.dir / "data" / "MUSICSAM" / (tesuto + ".fm"), testsupport::readBytes(rig.song.song));
    rig.restart();
    rig.window->show();
    rig.window->command(1);
    QStringList listed;
    for (int i = 0; i < listOf(*rig.window)->count(); ++i) listed << listOf(*rig.window)->item(i)->text();
    EXPECT_TRUE(listed.contains(QString::fromStdString(rig.dir.shown("data/MUSICSAM/テスト.fm")))) << listed.join(' ').toStdString();

    // The real dialog, with keys: it starts in the folder named in CP932, lists the song as it
    // reads, and End and Return pick it.
    const fs::path work = rig.dir / tes;
    fs::create_directories(work);
    const fs::path song = work / (tesuto + ".fm");
    testsupport::writeBytes(song, testsupport::readBytes(rig.song.song));
    rig.player->settings.openFolder = work.string() + "/";
    testsupport::ByteDialogKeys keys{Qt::Key_End, Qt::Key_Return};
    {
        testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kFiles);
        QTest::mouseClick(rig.window->findChild<QPushButton*>(QStringLiteral("107")), Qt::LeftButton);
    }
    EXPECT_EQ(keys.folder.toStdString(), rig.dir.shown("テス"));
    EXPECT_EQ(keys.names, (QStringList{"..", "テスト.fm"}));
    EXPECT_EQ(rig.player->currentPath, song.native());
    QTest::mouseClick(rig.window->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);  // 演奏
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong) << rig.player->msgbuf.text();
    EXPECT_EQ(rig.dialogs.pending(), 0u);

    // Opened again, the dialog presets the song; another filter (MIDIﾃﾞｰﾀ), which does not list
    // it, left its CP932 name standing for nothing, and Return said the file was not found.
    rig.window->command(110);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
    const Album* album = rig.player->albums.album(rig.player->albums.currentAlbum);
    ASSERT_TRUE(album);
    const std::size_t files = album->files.size();
    QStringList underMidi;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (++polls > 1000 && d) {
            poll.stop();
            ADD_FAILURE() << "the file dialog never took the keys";
            d->close();
        }
        if (!d || QApplication::activeWindow() != d) return;
        poll.stop();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::ALT | Qt::Key_T));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::Key_Down));
        if (auto* entries = d->findChild<QListView*>(QStringLiteral("entryList")))
            for (int i = 0; i < entries->model()->rowCount(); ++i) underMidi << entries->model()->index(i, 0).data().toString();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::Key_Return));
        if (d->isVisible()) {
            ADD_FAILURE() << "the song was not opened";
            d->close();
        }
    });
    poll.start(5);
    {
        testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kFiles);
        QTest::mouseClick(rig.window->findChild<QPushButton*>(QStringLiteral("107")), Qt::LeftButton);
    }
    EXPECT_EQ(underMidi, (QStringList{".."}));
    ASSERT_EQ(album->files.size(), files + 1);
    EXPECT_EQ(album->files.back(), song.native());
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}
