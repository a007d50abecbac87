// Two kvxwin processes. A second start with a file asks the running instance to save and quit,
// waits for it, and only then reads the settings (it used to read them first and write its stale
// copy at exit). A second start without a file raises the first and ends. A file given on the
// command line sounds, on a first start as after a hand-over.

#include "platform/shell/single_instance.h"
#include "platform/testing/real_program.h"
#include "platform/text/cp932_paths.h"
#include "synth/app/settings_file.h"
#include "synth/app/tests/song_files.h"
#include "synth/tests/sox_stat.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace synth;
using namespace synth::app;
using platform::shell::SingleInstance;
using testsupport::RealProgram;

namespace {

class KvxHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own requests and reads reach the instances' folders too.
        auto set = [&](const char* name, const std::filesystem::path& value) {
            ::setenv(name, value.c_str(), 1);
            environment_.push_back({QString::fromLatin1(name), value});
        };
        set("SUITE_RUNTIME_DIR", dir_.path() / "run");
        set("SUITE_CONFIG_HOME", dir_.path() / "config");
        set("SUITE_DATA_DIR", dir_.path() / "data");
        environment_.push_back({QStringLiteral("SUITE_AUDIO_OUT"), "null"});
        // A dialog in a child process would wait for ever: make it end the process instead.
        environment_.push_back({QStringLiteral("SUITE_NO_REAL_DIALOGS"), "1"});
        settings_ = dir_.path() / "config" / "kvxwin" / "kvx95.ini";
        song_ = synth::app::testing::writeOneNoteSong(dir_.path() / "data" / "kvxwin", 20).song;
    }
    void TearDown() override {
        processes_.clear();  // each killed when it still runs
        ::unsetenv("SUITE_RUNTIME_DIR");
        ::unsetenv("SUITE_CONFIG_HOME");
        ::unsetenv("SUITE_DATA_DIR");
    }

    // kvxwin with `args` (paths by their bytes); `more` adds to or overrides the environment.
    RealProgram& start(std::vector<std::string> args, const RealProgram::Environment& more = {}) {
        RealProgram::Environment environment = environment_;
        environment.insert(environment.end(), more.begin(), more.end());
        processes_.push_back(std::make_unique<RealProgram>("kvxwin", dir_.path(), RealProgram::ByteArguments(std::move(args)),
                                                           environment));
        return *processes_.back();
    }

    // Waits until an instance answers requests.
    bool waitListening(int ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (SingleInstance::request("kvxwin", "raise", "", std::chrono::seconds(2))) return true;
            QThread::msleep(50);
        }
        return false;
    }

    testsupport::TempDir dir_;
    RealProgram::Environment environment_;
    std::vector<std::unique_ptr<RealProgram>> processes_;
    std::filesystem::path settings_;
    std::filesystem::path song_;
};

}  // namespace

TEST_F(KvxHandOver, SecondStartWithAFileReadsTheSettingsTheFirstSaved) {
    // The user's album "Mine" is the current one.
    const auto albums = settings_.parent_path() / "album.txt";
    testsupport::writeFile(albums, "[Mine]\r\n/old/one.fm\r\n\r\n");
    PlayerSettings mine = PlayerSettings::defaults((dir_.path() / "data" / "kvxwin").string());
    mine.currentAlbum = 2;
    ASSERT_TRUE(saveSettingsFile(settings_, mine));
    RealProgram& first = start({});
    ASSERT_TRUE(waitListening());
    // The file on disk now differs from what the first instance holds (defaults: rate 4).
    PlayerSettings stale = PlayerSettings::defaults("/nowhere");
    stale.playRate = 0;
    ASSERT_TRUE(saveSettingsFile(settings_, stale));

    RealProgram& second = start({song_.native()});
    EXPECT_TRUE(first.endedWell()) << "the first instance did not quit with status 0: " << first.errors();
    // A sanitizer build reports only our own leaks: those inside system libraries are suppressed
    // in the program as in the tests.
    EXPECT_EQ(first.errors().find("LeakSanitizer"), std::string::npos) << first.errors();
    ASSERT_TRUE(waitListening()) << "the second instance does not answer";
    EXPECT_EQ(second.process().state(), QProcess::Running);

    // The first saved its own block over the stale file before the second read it.
    const PlayerSettings handedOver = loadSettingsFile(settings_, "/nowhere");
    EXPECT_EQ(handedOver.playRate, 4);

    // A start without a file raises the running instance and ends at once.
    RealProgram& third = start({});
    EXPECT_TRUE(third.endedWell()) << third.errors();
    EXPECT_EQ(second.process().state(), QProcess::Running);

    // The second instance saves and quits on request: what it read was the first's block, and it
    // took the file (the album's file list was opened for it).
    const auto reply = SingleInstance::request("kvxwin", "quit", "", std::chrono::seconds(30));
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, "saved");
    EXPECT_TRUE(second.endedWell()) << second.errors();
    const PlayerSettings last = loadSettingsFile(settings_, "/nowhere");
    EXPECT_EQ(last.playRate, 4);
    EXPECT_EQ(last.listMode, 1);
    EXPECT_EQ(last.voicePattern1, (dir_.path() / "data" / "kvxwin" / "pcm*").string());
    // The album file went through both instances: the song joined "Mine".
    EXPECT_EQ(testsupport::readFile(albums),
              "[Mine]\r\n/old/one.fm\r\n" + platform::text::cp932PathOf(song_.native()).value_or("(no CP932 form)") + "\r\n\r\n");
}

// No settings yet, so the album list shows: the file given on the command line, to a first start
// or handed over to a running instance, sounds at once.
TEST_F(KvxHandOver, AFileOnTheCommandLinePlaysFromFreshSettings) {
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "handed over" : "first start");
        const auto config = dir_.path() / (handOver ? "config-handed" : "config-first");
        const auto wave = dir_.path() / (handOver ? "handed.wav" : "first.wav");
        // Unpaced: the short song is written at once, and the file is complete when it ends.
        const RealProgram::Environment own{{QStringLiteral("SUITE_CONFIG_HOME"), config},
                                           {QStringLiteral("SUITE_AUDIO_OUT"), "wav-unpaced:" + wave.native()}};
        RealProgram* first = nullptr;
        if (handOver) {
            first = &start({}, own);
            ASSERT_TRUE(waitListening());
        }
        RealProgram& player = start({song_.native()}, own);
        if (first) {
            ASSERT_TRUE(first->process().waitForFinished(30000)) << "the first instance did not quit";
        }
        ASSERT_TRUE(waitListening());
        QElapsedTimer clock;
        clock.start();
        while (!std::filesystem::exists(wave) && clock.elapsed() < 30000) QThread::msleep(50);
        ASSERT_TRUE(std::filesystem::exists(wave)) << "nothing played";
        const double peak = synth::testing::soxStat(synth::testing::soxStatText(wave.string()), "Maximum amplitude");
        EXPECT_GT(peak, 0.02);

        const auto reply = SingleInstance::request("kvxwin", "quit", "", std::chrono::seconds(30));
        ASSERT_TRUE(reply) << reply.error().message;
        ASSERT_TRUE(player.process().waitForFinished(30000));
        // It left the album list for the file list it played from.
        EXPECT_EQ(loadSettingsFile(config / "kvxwin" / "kvx95.ini", "/nowhere").listMode, 1);
    }
}

// A start that could not listen ran on alone, unaware of any other instance.
TEST_F(KvxHandOver, AStartThatCannotListenSaysWhyAndEnds) {
    const std::filesystem::path open = dir_.path() / "open";
    std::filesystem::create_directories(open);
    std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    RealProgram& p = start({}, {{QStringLiteral("SUITE_RUNTIME_DIR"), open}});
    // Test runs forbid real dialogs: the message box it was about to show ends it.
    ASSERT_TRUE(p.waitUntil([&] { return p.process().state() == QProcess::NotRunning; })) << "it runs on alone";
    const std::string err = p.errors();
    EXPECT_NE(err.find("ほかに起動しているKVX95を確かめられないため、起動できません。"), std::string::npos) << err;
    EXPECT_NE(err.find("other users"), std::string::npos) << err;
}
