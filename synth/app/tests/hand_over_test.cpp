// Two kvxwin processes. A second start with a file asks the running instance to save and quit,
// waits for it, and only then reads the settings (it used to read them first and write its stale
// copy at exit). A second start without a file raises the first and ends. A file given on the
// command line sounds, on a first start as after a hand-over.

#include "platform/shell/single_instance.h"
#include "platform/testing/build_paths.h"
#include "synth/app/settings_file.h"
#include "synth/app/tests/song_files.h"
#include "synth/tests/sox_stat.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace synth;
using namespace synth::app;
using platform::shell::SingleInstance;

namespace {

class KvxHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = QProcessEnvironment::systemEnvironment();
        auto set = [&](const char* name, const std::filesystem::path& value) {
            env_.insert(QString::fromLatin1(name), QString::fromStdString(value.string()));
            ::setenv(name, value.c_str(), 1);
        };
        set("SUITE_RUNTIME_DIR", dir_.path() / "run");
        set("SUITE_CONFIG_HOME", dir_.path() / "config");
        set("SUITE_DATA_DIR", dir_.path() / "data");
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null"));
        // A dialog in a child process would wait for ever: make it end the process instead.
        env_.insert(QStringLiteral("SUITE_NO_REAL_DIALOGS"), QStringLiteral("1"));
        settings_ = dir_.path() / "config" / "kvxwin" / "kvx95.ini";
        song_ = synth::app::testing::writeOneNoteSong(dir_.path() / "data" / "kvxwin", 20).song;
    }
    void TearDown() override {
        for (QProcess* p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        ::unsetenv("SUITE_RUNTIME_DIR");
        ::unsetenv("SUITE_CONFIG_HOME");
        ::unsetenv("SUITE_DATA_DIR");
    }

    QProcess* start(const QStringList& args, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
        auto* p = new QProcess;
        processes_.push_back(p);
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(channels);
        p->start(QString::fromStdString(testsupport::builtProgram("kvxwin")), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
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
    QProcessEnvironment env_;
    std::vector<QProcess*> processes_;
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
    QProcess* first = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(waitListening());
    // The file on disk now differs from what the first instance holds (defaults: rate 4).
    PlayerSettings stale = PlayerSettings::defaults("/nowhere");
    stale.playRate = 0;
    ASSERT_TRUE(saveSettingsFile(settings_, stale));

    QProcess* second = start({QString::fromStdString(song_.string())});
    ASSERT_TRUE(first->waitForFinished(30000)) << "the first instance did not quit";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // A sanitizer build reports only our own leaks: those inside system libraries are suppressed
    // in the program as in the tests.
    EXPECT_FALSE(first->readAllStandardError().contains("LeakSanitizer"));
    ASSERT_TRUE(waitListening()) << "the second instance does not answer";
    EXPECT_EQ(second->state(), QProcess::Running);

    // The first saved its own block over the stale file before the second read it.
    const PlayerSettings handedOver = loadSettingsFile(settings_, "/nowhere");
    EXPECT_EQ(handedOver.playRate, 4);

    // A start without a file raises the running instance and ends at once.
    QProcess* third = start({});
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running);

    // The second instance saves and quits on request: what it read was the first's block, and it
    // took the file (the album's file list was opened for it).
    const auto reply = SingleInstance::request("kvxwin", "quit", "", std::chrono::seconds(30));
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, "saved");
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    const PlayerSettings last = loadSettingsFile(settings_, "/nowhere");
    EXPECT_EQ(last.playRate, 4);
    EXPECT_EQ(last.listMode, 1);
    EXPECT_EQ(last.voicePattern1, (dir_.path() / "data" / "kvxwin" / "pcm*").string());
    // The album file went through both instances: the song joined "Mine".
    EXPECT_EQ(testsupport::readFile(albums), "[Mine]\r\n/old/one.fm\r\n" + song_.string() + "\r\n\r\n");
}

// No settings yet, so the album list shows: the file given on the command line, to a first start
// or handed over to a running instance, sounds at once.
TEST_F(KvxHandOver, AFileOnTheCommandLinePlaysFromFreshSettings) {
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "handed over" : "first start");
        const auto config = dir_.path() / (handOver ? "config-handed" : "config-first");
        const auto wave = dir_.path() / (handOver ? "handed.wav" : "first.wav");
        env_.insert(QStringLiteral("SUITE_CONFIG_HOME"), QString::fromStdString(config.string()));
        // Unpaced: the short song is written at once, and the file is complete when it ends.
        env_.insert(QStringLiteral("SUITE_AUDIO_OUT"), QString::fromStdString("wav-unpaced:" + wave.string()));
        QProcess* first = nullptr;
        if (handOver) {
            first = start({});
            ASSERT_TRUE(waitListening());
        }
        QProcess* player = start({QString::fromStdString(song_.string())});
        if (first) {
            ASSERT_TRUE(first->waitForFinished(30000)) << "the first instance did not quit";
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
        ASSERT_TRUE(player->waitForFinished(30000));
        // It left the album list for the file list it played from.
        EXPECT_EQ(loadSettingsFile(config / "kvxwin" / "kvx95.ini", "/nowhere").listMode, 1);
    }
}

// A start that could not listen ran on alone, unaware of any other instance.
TEST_F(KvxHandOver, AStartThatCannotListenSaysWhyAndEnds) {
    std::filesystem::create_directories(dir_.path() / "run");
    std::filesystem::permissions(dir_.path() / "run", std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    QProcess* p = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(p->waitForFinished(30000)) << "it runs on alone";
    // Test runs forbid real dialogs: the message box it was about to show ends it.
    const QString err = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("ほかに起動しているKVX95を確かめられないため、起動できません。"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("other users"))) << err.toStdString();
}
