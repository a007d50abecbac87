// Each settings dialog offscreen: clicks change only the scratch block, OK copies it back whole,
// Cancel leaves the settings as they were.

#include "synth/app/settings_dialog.h"
#include "platform/testing/drawn_lines.h"
#include "platform/testing/modal_steps.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/screen_runs.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/tests/window_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace synth;
using namespace synth::app;

namespace {

PlayerSettings startingSettings() {
    PlayerSettings s = PlayerSettings::defaults("/opt/kvxwin");
    s.midiReverb = 90;
    s.midiChorus = 100;
    return s;
}

// Clicks, in every radio group, a button whose value differs from the setting, and every check
// box; returns the values the clicks chose.
std::vector<std::int32_t> clickEverything(SettingsDialog& dialog, const SettingsDialogSpec& spec,
                                          const PlayerSettings& settings) {
    std::vector<std::int32_t> chosen;
    for (const RadioGroup& g : spec.groups) {
        const RadioButton* pick = nullptr;
        for (const RadioButton& b : g.buttons)
            if (b.value != settings.*g.field) pick = &b;
        auto* radio = dialog.findChild<QRadioButton*>(QString::number(pick->id));
        EXPECT_NE(radio, nullptr) << pick->id;
        radio->click();
        EXPECT_EQ(dialog.scratch().*g.field, pick->value);
        chosen.push_back(pick->value);
    }
    for (const CheckBox& c : spec.checks) dialog.findChild<QCheckBox*>(QString::number(c.id))->click();
    return chosen;
}

void click(SettingsDialog& dialog, int id) { dialog.findChild<QPushButton*>(QString::number(id))->click(); }

}  // namespace

TEST(KvxSettingsDialog, CancelLeavesTheSettingsUnchanged) {
    for (const SettingsDialogSpec& spec : settingsDialogs()) {
        PlayerSettings settings = startingSettings();
        const auto before = settings.toBytes();
        SettingsDialog dialog(spec, settings);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(spec.title.data(), static_cast<qsizetype>(spec.title.size())));
        clickEverything(dialog, spec, settings);
        for (const NumberEdit& n : spec.numbers) dialog.findChild<QLineEdit*>(QString::number(n.id))->setText("1");
        for (const TextEdit& t : spec.texts) dialog.findChild<QLineEdit*>(QString::number(t.id))->setText("/x");
        EXPECT_EQ(settings.toBytes(), before) << spec.resource << ": clicks changed the settings";
        click(dialog, kCancelId);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(settings.toBytes(), before) << spec.resource;
    }
}

TEST(KvxSettingsDialog, OkWritesEveryClickedValue) {
    for (const SettingsDialogSpec& spec : settingsDialogs()) {
        PlayerSettings settings = startingSettings();
        SettingsDialog dialog(spec, settings);
        const auto chosen = clickEverything(dialog, spec, settings);
        const PlayerSettings expected = dialog.scratch();
        click(dialog, kOkId);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        for (std::size_t i = 0; i < spec.groups.size(); ++i)
            EXPECT_EQ(settings.*spec.groups[i].field, chosen[i]) << spec.resource << " " << spec.groups[i].caption;
        for (const CheckBox& c : spec.checks) EXPECT_EQ(settings.*c.field, 1) << spec.resource;
        EXPECT_EQ(settings.toBytes(), expected.toBytes()) << spec.resource;
    }
}

// 300 is outside the reverb's range: the old reverb stays, the other fields and the keep setting
// are still taken.
TEST(KvxSettingsDialog, OutOfRangeNumberKeepsTheOldValueButTakesTheRest) {
    PlayerSettings settings = startingSettings();
    SettingsDialog dialog(*settingsDialogFor(180), settings);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("510")->text(), QStringLiteral("90"));
    dialog.findChild<QLineEdit*>("510")->setText("300");
    dialog.findChild<QLineEdit*>("511")->setText("50");
    dialog.findChild<QLineEdit*>("512")->setText("-15");
    dialog.findChild<QLineEdit*>("513")->setText("abc");
    dialog.findChild<QRadioButton*>("222")->click();
    click(dialog, kOkId);
    EXPECT_EQ(settings.midiReverb, 90);
    EXPECT_EQ(settings.midiChorus, 50);
    EXPECT_EQ(settings.midiMasterVolume, -15);
    EXPECT_EQ(settings.midiDrumVolume, 0);
    EXPECT_EQ(settings.keepFiles, 2);
}

TEST(KvxSettingsDialog, FolderPatternsTakeTheEditedText) {
    PlayerSettings settings = startingSettings();
    SettingsDialog dialog(*settingsDialogFor(160), settings);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("270")->text(), QStringLiteral("/opt/kvxwin/pcm*"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("271")->text(), QStringLiteral("/opt/kvxwin"));
    dialog.findChild<QLineEdit*>("270")->setText("/home/u/voices/pcm*");
    // As long as its field holds; a longer one is refused (below), where it was stored cut.
    dialog.findChild<QLineEdit*>("271")->setText(QString(255, 'v'));
    click(dialog, kOkId);
    EXPECT_EQ(settings.voicePattern1, "/home/u/voices/pcm*");
    EXPECT_EQ(settings.voicePattern2, std::string(255, 'v'));
}

// A voice folder kept in CP932 bytes (an older settings file, a disk from Windows) was shown as
// UTF-8 and OK wrote that reading back, replacement characters and all: the folder was lost.
TEST(KvxSettingsDialog, AFolderPatternLeftAsItIsKeepsItsBytes) {
    PlayerSettings settings = startingSettings();
    settings.voicePattern1 = "/old/\x89\xb9\x90\xba/pcm*";  // 音声
    settings.voicePattern2 = "/old/\xff\xfe";
    SettingsDialog dialog(*settingsDialogFor(160), settings);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("270")->text(), QStringLiteral("/old/音声/pcm*"));
    click(dialog, kOkId);
    EXPECT_EQ(settings.voicePattern1, "/old/\x89\xb9\x90\xba/pcm*");
    EXPECT_EQ(settings.voicePattern2, "/old/\xff\xfe");
}

// A voice folder in bytes that are no text, "/old/\xff\xfe", shows as "/old/��": End and "/sub"
// stored "/old/\xef\xbf\xbd\xef\xbf\xbd/sub", stand-ins that reach no folder. A part left as it
// reads keeps its bytes, and so does a stand-in left in an edited part; a stand-in typed is
// refused, by name, and the dialog stays with the settings unchanged.
TEST(KvxSettingsDialog, AFolderEditedOverItsBytesKeepsThePartsLeftAsTheyRead) {
    const std::string odd = "/old/\xff\xfe";
    const std::string cp932 = "/old/\x89\xb9\x90\xba/pcm*";  // 音声
    const struct {
        const char* what;
        std::string loaded;
        std::vector<Qt::Key> keys;  // after a click in the field
        QString typed;
        std::optional<std::string> stored;  // none: refused
    } rows[] = {
        {"a folder added at the end", odd, {Qt::Key_End}, "/sub", odd + "/sub"},
        {"the start replaced", odd, {Qt::Key_Home, Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Delete}, "/new",
         std::string("/new/\xff\xfe")},
        {"a CP932 folder's last part replaced", cp932, {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace},
         "kvv*", std::string("/old/\x89\xb9\x90\xba/kvv*")},
        {"one of two stand-ins deleted, a letter typed", odd, {Qt::Key_End, Qt::Key_Backspace}, "x", std::string("/old/\xffx")},
        {"a stand-in typed", odd, {Qt::Key_End}, QStringLiteral("/\uFFFD"), std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        synth::app::testing::WindowRig rig;
        PlayerSettings settings = startingSettings();
        settings.voicePattern2 = r.loaded;
        const PlayerSettings before = settings;
        SettingsDialog dialog(*settingsDialogFor(160), settings);
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("271");
        QTest::mouseClick(field, Qt::LeftButton);
        for (const Qt::Key key : r.keys) QTest::keyClick(field, key);
        // A character past the keyboard's arrives as one key's text, as an input method sends it.
        if (r.typed.back().unicode() < 0x80) QTest::keyClicks(field, r.typed);
        else QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, r.typed, Qt::NoModifier);
        if (!r.stored)
            rig.dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("音色波形データのディレクトリ"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kOkId)), Qt::LeftButton);
        EXPECT_EQ(rig.dialogs.pending(), 0u);
        if (r.stored) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(settings.voicePattern2, *r.stored);
        } else {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(settings.voicePattern2, before.voicePattern2);
            EXPECT_EQ(settings.toBytes(), before.toBytes());
        }
        EXPECT_EQ(settings.voicePattern2.find("\xef\xbf\xbd"), std::string::npos);
    }
}

// A voice folder ending in a lone first byte (<dir>/g/89/y, shown <dir>/g/�/y) with 'a' typed right
// after the stand-in was refused with "the stand-in was rewritten, the folder cannot be told",
// though nothing was: the kept byte would pair with the typed one (89 61 reads 餌). The box says
// that; with the stand-in deleted first, or a '/' between, OK stores.
TEST(KvxSettingsDialog, ALetterTypedRightAfterALoneFirstByteIsRefusedForPairingWithIt) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "g" / "\x89" / "y");
    const std::string loaded = dir.str("g/\x89/y");
    const struct {
        const char* what;
        std::vector<Qt::Key> keys;  // after a click in the field and End
        QString typed;
        std::optional<std::string> stored;  // none: refused
        QString why;                        // the refusal's reason
    } rows[] = {
        {"a letter right after the stand-in", {Qt::Key_Left, Qt::Key_Left}, "a", std::nullopt,
         QStringLiteral("フォルダ名の読めない文字 � のすぐ後の文字が、� とつながって別の文字になるため、保存できません。\n"
                        "� を消すか、すぐ後の文字を消して下さい。")},
        {"the stand-in deleted first", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Backspace}, "a", dir.str("g/a/y"), {}},
        {"a folder between", {Qt::Key_Left, Qt::Key_Left}, "/a", dir.str("g/\x89/a/y"), {}},
        {"a stand-in typed after it", {Qt::Key_Left, Qt::Key_Left}, QStringLiteral("\uFFFD"), std::nullopt,
         QStringLiteral("フォルダ名の読めない文字 � が書き換えられたため、どのフォルダか分かりません。\n"
                        "元に戻すか、名前を書き直して下さい。")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        synth::app::testing::WindowRig rig;
        PlayerSettings settings = startingSettings();
        settings.voicePattern2 = loaded;
        const PlayerSettings before = settings;
        SettingsDialog dialog(*settingsDialogFor(160), settings);
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("271");
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        for (const Qt::Key key : r.keys) QTest::keyClick(field, key);
        if (r.typed.front().unicode() < 0x80) QTest::keyClicks(field, r.typed);
        else QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, r.typed, Qt::NoModifier);
        const QString text = field->text();
        if (!r.stored) rig.dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("音色波形データのディレクトリ"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kOkId)), Qt::LeftButton);
        EXPECT_EQ(rig.dialogs.pending(), 0u);
        if (r.stored) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(settings.voicePattern2, *r.stored);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(settings.toBytes(), before.toBytes());
        ASSERT_EQ(rig.dialogs.shown().size(), 1u);
        EXPECT_EQ(rig.dialogs.shown()[0].message.text, QStringLiteral("音色波形データのディレクトリ 2 行目\n") + text + "\n" + r.why);
    }
}

// OK cut the box's text at 255 UTF-8 bytes before the stored bytes were known: a folder whose
// stand-ins (three bytes of text for one stored) passed that was stored cut, and so was a path
// typed past it, without a word. The limit is the field's 255 stored bytes, and a path past it is
// refused by the box's name.
TEST(KvxSettingsDialog, AFolderIsStoredWholeOrRefusedWhenItsFieldCannotHoldIt) {
    const std::string odd = "/" + std::string(230, 'a') + "/" + std::string(10, '\xff');  // 242 bytes
    const std::string a250 = "/" + std::string(249, 'a');
    const struct {
        const char* what;
        std::string loaded;
        QString typed;  // after End
        std::optional<std::string> stored;  // none: refused
    } rows[] = {
        {"a folder added after stand-ins", odd, QStringLiteral("/b"), odd + "/b"},
        {"255 bytes", a250, QStringLiteral("/bcde"), a250 + "/bcde"},
        {"256 bytes", a250, QStringLiteral("/bcdef"), std::nullopt},
        {"a long name typed", "/opt", "/" + QString(260, QLatin1Char('x')), std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        synth::app::testing::WindowRig rig;
        PlayerSettings settings = startingSettings();
        settings.voicePattern2 = r.loaded;
        const PlayerSettings before = settings;
        SettingsDialog dialog(*settingsDialogFor(160), settings);
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("271");
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, r.typed);
        if (!r.stored) rig.dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("長すぎる"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kOkId)), Qt::LeftButton);
        EXPECT_EQ(rig.dialogs.pending(), 0u);
        const auto block = settings.toBytes();
        const std::string field271(reinterpret_cast<const char*>(block.data()) + 276);  // up to its NUL
        if (r.stored) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(field271, *r.stored);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(rig.dialogs.shown().size(), 1u);
        EXPECT_TRUE(rig.dialogs.shown()[0].message.text.startsWith(QStringLiteral("音色波形データのディレクトリ 2 行目\n")));
        EXPECT_EQ(block, before.toBytes());
    }
}

// A refused paste was told with the path whole: 32,766 characters made a box 9,286 pixels tall,
// its OK key off the screen. The box fits the screen, the path shortened in its middle.
TEST(KvxSettingsDialog, ALongPasteIsRefusedInABoxThatFitsTheScreen) {
    synth::app::testing::WindowRig rig;
    PlayerSettings settings = startingSettings();
    const PlayerSettings before = settings;
    SettingsDialog dialog(*settingsDialogFor(160), settings);
    dialog.show();
    QString pasted = QStringLiteral("/tmp");
    while (pasted.size() < 32766 - 10) pasted += QStringLiteral("/abcdefghi");
    pasted = pasted.left(32766 - 10) + QStringLiteral("/voice.kvv");
    QApplication::clipboard()->setText(pasted);
    auto* field = dialog.findChild<QLineEdit*>("271");
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keySequence(field, QKeySequence::Paste);
    ASSERT_EQ(field->text().size(), 32766);

    testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kMessages);
    testsupport::ModalSteps modal;
    QString told;
    modal.next([&](QWidget* w) { told = testsupport::clickOkOnABoxThatFits(w, testsupport::LinesDrawn::Unchecked); });
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kOkId)), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal.pending() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings.toBytes(), before.toBytes());
    const QStringList lines = told.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << told.left(200).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("音色波形データのディレクトリ 2 行目"));
    const qsizetype cut = lines[1].indexOf(QStringLiteral("…"));
    ASSERT_GT(cut, 0);
    EXPECT_TRUE(pasted.startsWith(lines[1].left(cut)));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("/voice.kvv")));
    const std::string_view why = folderRefusalText(FolderRefusal::TooLong);
    EXPECT_EQ(lines[2] + QLatin1Char('\n') + lines[3], QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())));
}

// A voice folder of 256 bytes typed into its box, with a name that has no place to wrap, was
// refused in a box that showed the path whole and cut it at its edge, "END.mid" lost. Each line
// is drawn whole, the path shortened to one row with its file name at its end.
TEST(KvxSettingsDialog, AFolderPastItsFieldIsRefusedInABoxThatShowsEachLineWhole) {
    if (!testsupport::onScreensOf({{640, 480}, {1280, 1024}})) return;
    synth::app::testing::WindowRig rig;
    PlayerSettings settings = startingSettings();
    const PlayerSettings before = settings;
    SettingsDialog dialog(*settingsDialogFor(160), settings);
    dialog.show();
    const QString typed = QStringLiteral("/START/") + QString(256 - 15, QLatin1Char('a')) + QStringLiteral("/END.mid");
    auto* field = dialog.findChild<QLineEdit*>("271");
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keyClicks(field, typed);
    ASSERT_EQ(field->text().size(), 256);

    testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kMessages);
    testsupport::ModalSteps modal;
    QString told;
    modal.next([&](QWidget* w) { told = testsupport::clickOkOnABoxThatFits(w, testsupport::LinesDrawn::EachWhole); });
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kOkId)), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal.pending() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings.toBytes(), before.toBytes());
    const QStringList lines = told.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << told.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("音色波形データのディレクトリ 2 行目"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("/START/"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("/END.mid"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("…"))) << lines[1].toStdString();
}

TEST(KvxSettingsDialog, TheScreenSaverBoxTogglesItsField) {
    PlayerSettings settings = startingSettings();
    SettingsDialog dialog(*settingsDialogFor(140), settings);
    auto* box = dialog.findChild<QCheckBox*>("535");
    EXPECT_FALSE(box->isChecked());
    box->click();
    box->click();
    box->click();
    click(dialog, kOkId);
    EXPECT_EQ(settings.noScreenSaver, 1);
}

// Every settings command of the main window opens its own dialog, modally.
TEST(KvxSettingsDialog, MenuCommandsOpenTheirDialogs) {
    synth::app::testing::WindowRig rig;
    const std::pair<int, const char*> commands[] = {
        {140, "tavimdlg"}, {160, "tavimdlg2"}, {180, "tavimdlg_mid"}, {190, "tavimdlg4"}, {195, "tavimdlg5"}};
    for (const auto& [command, resource] : commands) {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            seen = modal->objectName();
            modal->findChild<QPushButton*>("2")->click();
        });
        rig.window->command(command);
        EXPECT_EQ(seen, QString::fromLatin1(resource)) << command;
    }
    // The reserved option has no dialog: nothing opens.
    rig.window->command(139);
    EXPECT_EQ(rig.player->settings.reservedOption, 0);
}
