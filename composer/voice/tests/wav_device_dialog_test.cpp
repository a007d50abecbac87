// The wave device dialog offscreen: its lists, what it selects for the stored numbers, OK
// writing "WAV Config" (read back by Python's configparser), Cancel writing nothing.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/wav_device_dialog.h"
#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/scripted_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using testsupport::runTool;
using testsupport::TempDir;
using voice_test::ToolExists;

namespace {

// Two inputs and one output; each list gets "Wave Mapper" appended, so the mapper sits at position
// 2 for input and position 1 for output, which the cases below rely on.
const WavDeviceLists kDevices{{"USB Microphone", "Line In"}, {"Speakers"}};

// Finds a combo box by its object name and gives null when no such child exists, so callers that
// dereference the result at once assume the dialog built that list.
QComboBox* List(QDialog& d, const char* id) { return d.findChild<QComboBox*>(QString::fromLatin1(id)); }

QStringList Entries(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// A gtest fatal assertion inside a helper returns only from the helper, so a missing button stops
// the click but the calling test carries on.
void Click(QDialog& d, const char* id) {
    auto* button = d.findChild<QPushButton*>(QString::fromLatin1(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

void Write(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(platform::files::writeFileAtomic(path, text));
}

// A missing or unreadable file reads as the empty string, so a comparison against expected text
// fails rather than throwing.
std::string Read(const std::filesystem::path& path) {
    auto bytes = platform::files::readWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

TEST(QorWavDeviceDialog, ListsHoldTheDevicesInNumberOrderThenWaveMapper) {
    TempDir dir;
    CWavDeviceDlg d(nullptr, dir / "qor.ini", kDevices);
    // Object names are numeric identifiers: "431" for the dialog, "467" and "468" for the input
    // and output lists, and "1" and "2" for OK and Cancel.
    EXPECT_EQ(d.objectName(), "431");
    EXPECT_EQ(d.windowTitle(), "WAVデバイス");
    auto* in = List(d, "467");
    auto* out = List(d, "468");
    ASSERT_TRUE(in && out);
    EXPECT_EQ(Entries(in), (QStringList{"USB Microphone", "Line In", "Wave Mapper"}));
    EXPECT_EQ(Entries(out), (QStringList{"Speakers", "Wave Mapper"}));
    EXPECT_FALSE(in->isEditable());
    EXPECT_FALSE(out->isEditable());
    QStringList labels;
    for (auto* l : d.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("ＷＡＶ入力デバイス"));
    EXPECT_TRUE(labels.contains("ＷＡＶ出力デバイス"));
    EXPECT_EQ(d.findChild<QPushButton*>("2")->text(), "ｷｬﾝｾﾙ");
}

// Each case pairs a file text with the list positions it should select. For example, WavInDevice=2
// with two inputs is one past the last device and selects position 2, the mapper, and negative
// numbers select the mapper too.
TEST(QorWavDeviceDialog, StoredNumbersSelectTheirEntriesAndAnythingElseTheMapper) {
    const struct {
        const char* ini;
        int inPosition, outPosition;
    } cases[] = {
        {"", 2, 1},                                                           // no file: the mapper
        {"[WAV Config]\r\nWavInDevice=1\r\nWavOutDevice=0\r\n", 1, 0},
        {"[WAV Config]\r\nWavInDevice=0\r\n", 0, 1},
        {"[WAV Config]\r\nWavInDevice=2\r\nWavOutDevice=1\r\n", 2, 1},      // one past the devices
        {"[WAV Config]\r\nWavInDevice=99\r\nWavOutDevice=-1\r\n", 2, 1},
        {"[wav config]\r\nwavindevice=-7\r\nWAVOUTDEVICE=0\r\n", 2, 0},      // names ignore case
    };
    for (const auto& c : cases) {
        TempDir dir;
        // An empty case string writes no file, so the dialog starts from a missing settings file.
        if (*c.ini) Write(dir / "qor.ini", c.ini);
        CWavDeviceDlg d(nullptr, dir / "qor.ini", kDevices);
        EXPECT_EQ(List(d, "467")->currentIndex(), c.inPosition) << c.ini;
        EXPECT_EQ(List(d, "468")->currentIndex(), c.outPosition) << c.ini;
    }
}

// OK stores the chosen numbers, the mapper as -1, "WavOutDevice" first, and keeps the rest of
// the file as it was.
TEST(QorWavDeviceDialog, OkWritesWavConfigThatConfigParserReads) {
    TempDir dir;
    const auto ini = dir / "qor.ini";
    // A Japanese value in CP932 ("歌" is 0x89 0xCC) and a comment that must survive.
    Write(ini, "; qor settings\r\n[MIDI Config]\r\nDevice=0\r\n[Project]\r\nName=\x89\xCC\r\n");
    CWavDeviceDlg d(nullptr, ini, kDevices);
    d.show();
    // Input position 1 is "Line In" and is stored as 1. Output position 1 is the mapper and is
    // stored as -1.
    List(d, "467")->setCurrentIndex(1);
    List(d, "468")->setCurrentIndex(1);  // Wave Mapper
    Click(d, "1");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());

    const std::string text = Read(ini);
    EXPECT_LT(text.find("WavOutDevice=-1"), text.find("WavInDevice=1"));
    // rfind with a start of 0 matches only at the very beginning, so this passes only if the
    // original bytes, including the CP932 value, are still the file's prefix.
    EXPECT_EQ(text.rfind("; qor settings\r\n[MIDI Config]\r\nDevice=0\r\n[Project]\r\nName=\x89\xCC\r\n", 0), 0u);

    // The byte checks above run without Python, and only the configparser cross-check is skipped.
    if (!ToolExists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const auto read = runTool({"/usr/bin/python3", "-c",
                               "import configparser, sys\n"
                               "c = configparser.ConfigParser(comment_prefixes=(';',))\n"
                               "c.read(sys.argv[1], encoding='cp932')\n"
                               "w = c['WAV Config']\n"
                               "print(w['WavInDevice'], w['WavOutDevice'], c['Project']['Name'] == '\\u6b4c')\n",
                               ini.string()});
    ASSERT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, "1 -1 True\n");
}

TEST(QorWavDeviceDialog, CancelWritesNothing) {
    TempDir dir;
    const auto ini = dir / "qor.ini";
    {
        // The inner scope destroys the first dialog before the file's existence is checked.
        CWavDeviceDlg d(nullptr, ini, kDevices);
        d.show();
        List(d, "467")->setCurrentIndex(0);
        Click(d, "2");
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(std::filesystem::exists(ini)) << "no file made";
    // Here a file exists with only the input entry, and after Cancel it must match these bytes
    // exactly.
    const std::string before = "[WAV Config]\r\nWavInDevice=1\r\n";
    Write(ini, before);
    CWavDeviceDlg d(nullptr, ini, kDevices);
    d.show();
    List(d, "467")->setCurrentIndex(0);
    List(d, "468")->setCurrentIndex(0);
    Click(d, "2");
    EXPECT_EQ(Read(ini), before);
}

// The lists are as long as the system's: device 22 of 25 can be chosen and is selected again.
TEST(QorWavDeviceDialog, MoreThanTwentyDevicesAreAllListed) {
    TempDir dir;
    const auto ini = dir / "qor.ini";
    WavDeviceLists many;
    // With 25 devices each list holds 26 entries, with the mapper last at position 25.
    for (int i = 0; i < 25; ++i) many.inputs.push_back("Capture " + std::to_string(i));
    many.outputs = many.inputs;
    {
        // The dialog is destroyed after OK, so the second dialog below can only learn 22 and 24
        // from the saved file.
        CWavDeviceDlg d(nullptr, ini, many);
        ASSERT_EQ(List(d, "467")->count(), 26);
        EXPECT_EQ(List(d, "467")->itemText(25), "Wave Mapper");
        List(d, "467")->setCurrentIndex(22);
        List(d, "468")->setCurrentIndex(24);
        EXPECT_EQ(d.SelectedChoice(), (WavDeviceChoice{22, 24}));
        d.show();
        Click(d, "1");
    }
    CWavDeviceDlg again(nullptr, ini, many);
    EXPECT_EQ(List(again, "467")->currentIndex(), 22);
    EXPECT_EQ(List(again, "468")->currentIndex(), 24);
}

// A settings file that cannot be written is reported and the dialog stays open with the choice.
TEST(QorWavDeviceDialog, FailedSaveSaysSoAndKeepsTheDialogOpen) {
    TempDir dir;
    // A regular file named "file" makes "file/qor.ini" a path under a non-folder, so saving it
    // fails.
    Write(dir / "file", "not a folder");
    const auto ini = dir / "file" / "qor.ini";
    // Any message not scripted is reported as a test failure, and the one expected message is
    // answered with OK.
    platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    dialogs.answerMessage(platform::ui::Answer::Ok, "設定ファイルに書き込めません。");
    CWavDeviceDlg d(nullptr, ini, kDevices);
    d.show();
    List(d, "467")->setCurrentIndex(1);
    Click(d, "1");
    // No pending answers means the failure message was shown exactly as scripted.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(List(d, "467")->currentIndex(), 1);
    // After the failed save the dialog still closes normally through Cancel.
    Click(d, "2");
    EXPECT_EQ(d.result(), QDialog::Rejected);
}
