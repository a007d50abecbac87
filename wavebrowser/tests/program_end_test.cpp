// The real PELNIX, told to end by a signal as a desktop session ends its programs at log-out.
#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The program as a user starts it, offscreen, with its settings and temporary folders in `dir` and
// no sound device. Qt's painting log on its standard error tells when a window first reaches the
// screen, so a test can signal the program in the state it means.
class RealProgram {
public:
    explicit RealProgram(const fs::path& dir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("SUITE_NO_REAL_DIALOGS"));  // its boxes are real, as a user sees them
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
        env.insert(QStringLiteral("SUITE_CONFIG_HOME"), q(dir / "config"));
        env.insert(QStringLiteral("TMPDIR"), q(dir / "tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), q(dir / "run"));
        env.insert(QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null"));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(q(dir));
        process_.start(QString::fromStdString(testsupport::builtProgram("PELNIX")), {});
        EXPECT_TRUE(process_.waitForStarted(30000));
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

    // `window` is part of how the log names it: `name="main"`, `QMessageBox(`. A generous wait
    // for slow (sanitizer) builds.
    bool waitForWindow(const QString& window) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("Flushing")) && line.contains(window)) return true;
            if (process_.state() == QProcess::NotRunning || clock.elapsed() > 60000) return false;
            process_.waitForReadyRead(20);
            err_ += process_.readAllStandardError();
        }
    }
    void signal(int number) { ASSERT_EQ(::kill(static_cast<pid_t>(process_.processId()), number), 0); }
    // True when it ended by itself, with status 0.
    bool endedWell() {
        if (!process_.waitForFinished(30000)) return false;
        err_ += process_.readAllStandardError();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Standard error without Qt's log.
    std::string errors() const {
        std::string out;
        for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1String("qt.")) && !line.isEmpty()) out += line.toStdString() + "\n";
        return out;
    }

private:
    QProcess process_;
    QByteArray err_;
};

// Every entry of a folder: a file's bytes, a folder as "<folder>", a link as "-> target".
std::map<std::string, std::string> contentOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) out[name] = "<folder>";
        else out[name] = testsupport::readFile(e.path());
    }
    return out;
}

// A log-out ended the browser by the signal's default action. At SIGTERM or SIGHUP it now ends
// as "e&Xit" does, without waiting for anybody: an open box is closed, the sound stopped, and the
// folder list, written as it changes, is left as it stands (no backup file behind).
TEST(PelnixProgramEnd, ASignalEndsTheProgramAsItsExitButtonDoes) {
    struct Case {
        const char* what;
        int signal;
        std::function<void(const fs::path& config)> prepare;
        QString shownBeforeTheSignal;
    };
    const auto aList = [](const fs::path& c) {
        std::ofstream(c / "pelnix.dat", std::ios::binary) << (c / "snd").string() << "\r\n/media/cd\r\n";
    };
    const Case cases[] = {
        {"idle", SIGTERM, aList, QStringLiteral("name=\"main\"")},
        {"idle, its terminal gone", SIGHUP, aList, QStringLiteral("name=\"main\"")},
        {"a box at start-up (the list cannot be read)", SIGTERM,
         [](const fs::path& c) { fs::create_directory(c / "pelnix.dat"); }, QStringLiteral("QMessageBox(")},
        {"the list file not writable", SIGTERM,
         [](const fs::path& c) { fs::create_symlink("no-such-folder/pelnix.dat", c / "pelnix.dat"); },
         QStringLiteral("name=\"main\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path config = dir.path() / "config" / "PELNIX";
        for (const fs::path& f : {config, dir.path() / "run", dir.path() / "tmp"}) fs::create_directories(f);
        fs::permissions(dir.path() / "run", fs::perms::owner_all);  // as Qt wants a runtime folder
        c.prepare(config);
        const auto before = contentOf(config);
        {
            RealProgram program(dir.path());
            ASSERT_TRUE(program.waitForWindow(c.shownBeforeTheSignal)) << program.errors();
            program.signal(c.signal);
            ASSERT_TRUE(program.endedWell()) << program.errors();
        }
        EXPECT_EQ(contentOf(config), before) << "the list is as it was, and no backup is left";
        EXPECT_TRUE(contentOf(dir.path() / "tmp").empty());

        // A later start shows its window (or, while the list stays unreadable, its box again).
        RealProgram later(dir.path());
        ASSERT_TRUE(later.waitForWindow(c.shownBeforeTheSignal)) << later.errors();
        later.signal(SIGTERM);
        EXPECT_TRUE(later.endedWell()) << later.errors();
    }
}

}  // namespace
