// The composer as the program wires it: the tools its menus open.
#include "composer/app/qor_program.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/voice/vocal_practice_dlg.h"
#include "composer/voice/voice_basics_dlg.h"
#include "composer/voice/wave_device_config.h"
#include "platform/profile/profile.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

#include <algorithm>
#include <functional>

namespace qor::testing {
namespace {

class QorProgram : public AppTest {
protected:
    QorProgram() { useProgramWindows(); }
};

// The window system shows a set display name after every caption ("キルネ-調号の設定 — キルネ"):
// the program sets none, and Qt's own dialogs come in Japanese.
TEST(QorApplication, CaptionsGetNoSuffixAndQtsDialogsSpeakJapanese) {
    const QString name = QCoreApplication::applicationName();
    const bool hadOverride = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    if (!hadOverride) qputenv("QT_STYLE_OVERRIDE", QApplication::style()->name().toUtf8());
    PrepareApplication(*qApp);
    const QString displayName = QGuiApplication::applicationDisplayName();
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) delete t;
    QCoreApplication::setApplicationName(name);
    if (!hadOverride) qunsetenv("QT_STYLE_OVERRIDE");

    EXPECT_EQ(displayName, QStringLiteral("qor")) << "only the application name, which Qt does not append";
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    EXPECT_NE(cancel, QStringLiteral("Cancel"));
}

// The Tools menu's wave device command was always greyed: the program never gave the main frame
// the dialog.
TEST_F(QorProgram, TheWaveDeviceDialogOpensFromTheToolsMenuAndWritesTheSettingsFile) {
    start();
    for (bool score : {false, true}) {
        SCOPED_TRACE(score ? "score window active" : "no score window");
        if (score) {
            ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
        }
        QString title;
        clickMenuItem(cmd::kWaveDevice, [&](QDialog& dialog) {
            title = dialog.windowTitle();
            EXPECT_EQ(dialog.objectName(), QStringLiteral("431"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        EXPECT_EQ(title, QStringLiteral("WAVデバイス"));
    }
    EXPECT_EQ(platform::profile::readProfileString(iniPath, kWavConfigSection, kWavInDeviceKey, "none"), "-1")
        << "OK writes the composer's own settings file";
}

// "発声基礎" and "聴音" of the "ｿﾖｷﾞ" menu were greyed: the program gave the frame no trainer.
TEST_F(QorProgram, TheSoyogiMenuOpensTheTwoTrainers) {
    start();
    const struct {
        int command;
        const char* id;
        const char* title;
    } trainers[] = {{cmd::kVocalBasics, "121", "ソヨギ-発声基礎"}, {cmd::kEarTraining, "116", "ソヨギ-聴音"}};
    for (const auto& t : trainers) {
        SCOPED_TRACE(t.title);
        QString title;
        clickMenuItem(t.command, [&](QDialog& dialog) {
            title = dialog.windowTitle();
            EXPECT_EQ(dialog.objectName(), QString::fromLatin1(t.id));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(title, QString::fromUtf8(t.title));
    }
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "Soyogi", "low", "none"), "none")
        << "Escape stores nothing";
}

// The trainer's "ドの検出" opens the program's own Do detection over it; the key clicked there
// becomes the trainer's Do, which only the trainer's OK would store.
TEST_F(QorProgram, TheBasicsTrainerTakesItsDoFromTheDoDetection) {
    start();
    QString shown;
    bool opened = false;
    clickMenuItem(cmd::kVocalBasics, [&](QDialog& basics) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* detect = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!detect || detect == &basics || opened) return;
            opened = true;
            EXPECT_EQ(detect->objectName(), QStringLiteral("377"));
            // D4 (62): the second white key of the keyboard's fourth octave, drawn at (8, 36).
            QTest::mouseClick(detect, Qt::LeftButton, {}, QPoint(8 + 3 * 56 + 8 + 3, 36 + 45));
            auto* ok = detect->findChild<QPushButton*>(QStringLiteral("1"));
            EXPECT_TRUE(pumpUntil([&] { return ok->isEnabled(); })) << "the test note ends";
            clickControl(detect, 1);
        });
        watch.start(10);
        clickControl(&basics, CVoiceBasicsDlg::kDetectDoButton);
        shown = basics.findChild<QLabel*>(QString::number(CVoiceBasicsDlg::kDoStatic))->text();
        QTest::keyClick(&basics, Qt::Key_Escape);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, QStringLiteral("62"));
    EXPECT_EQ(platform::profile::readProfileString(iniPath, "User Data for Transpose", "User Data", "none"), "none");
}

// "発声実践" opens the trainer over the copied lines; Escape closes it with nothing running.
TEST_F(QorProgram, TheVocalPracticeOpensFromTheSoyogiMenuOverTheCopiedLines) {
    start();
    LineRecord line{};
    InitLine(line, DefaultSongSettings());
    line.kindDots = kQuarterNote;
    NoteSetAdd(60, line.notes);
    const std::vector<LineRecord> lines(3, line);
    ASSERT_TRUE(frame().Clipboard().SetClipboardLines(3, lines.data(), DefaultSongSettings()));
    int count = -1;
    QString title;
    frame().Commands().updateAll();
    ASSERT_TRUE(frame().Commands().action(cmd::kVocalPractice)->isEnabled());
    // The item sits in the "ｿﾖｷﾞ" popup of the Tools menu; its command runs as the item would.
    withModalDialog([&] { frame().Commands().execute(cmd::kVocalPractice); }, [&](QDialog& dialog) {
        title = dialog.windowTitle();
        count = static_cast<CVoicePracticeDlg&>(dialog).Practice().Melody().Count();
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("362"))->isEnabled()) << "Adjust opens the settings dialog";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(title, QStringLiteral("ソヨギ-発声実践"));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(frame().IsPlayerIdle());
}

// Every item of the menu bar and the tool bars that is enabled now has a handler.
std::vector<int> EnabledWithoutHandler(CMainFrame& frame) {
    const platform::ui::CommandTable& commands = frame.Commands();
    frame.Commands().updateAll();
    std::vector<int> found;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->menu()) walk(a->menu()->actions());
            const int id = platform::ui::CommandTable::idOf(a);
            if (id != 0 && a->isEnabled() && a->isVisible() && !commands.handles(id)) found.push_back(id);
        }
    };
    walk(frame.menuBar()->actions());
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        if (bar->isVisible()) walk(bar->actions());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Items whose commands were not built yet were enabled and did nothing when chosen.
TEST_F(QorProgram, NoMenuItemOrToolButtonIsEnabledWithoutAHandler) {
    start();
    EXPECT_EQ(EnabledWithoutHandler(frame()), std::vector<int>{}) << "no score window";
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    EXPECT_EQ(EnabledWithoutHandler(frame()), std::vector<int>{}) << "a score window active";
    ASSERT_TRUE(frame().Commands().execute(cmd::kHumming));
    ASSERT_TRUE(frame().IsHummingMode());
    EXPECT_EQ(EnabledWithoutHandler(frame()), std::vector<int>{}) << "the humming tool on";
}

}  // namespace
}  // namespace qor::testing
