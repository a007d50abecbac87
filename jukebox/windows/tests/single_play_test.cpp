// Single play and automatic conversion offscreen with real clicks: the single-play key, the
// conversion target chooser, a converter of the tests' own in the settings folder (it records
// its arguments and holds until the test lets it go), the finished notice, the polls, and the
// result playing alone into the recording MIDI device; the refusals and failures.
#include "jukebox/auto_convert.h"
#include "jukebox/windows/sel_cnv_dlg.h"
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class SinglePlay : public SetUpWindow {
protected:
    void SetUp() override {
        SetUpWindow::SetUp();
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out0");
        settings.LST0DIR = (dir / "out0").string() + "/";
    }
    // The converter under the name the templates give, in the settings folder.
    fs::path installConverter(const char* name) {
        const fs::path target = dir / name;
        fs::copy_file(testsupport::builtProgram("tonek96_fake_converter"), target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_all);
        return target;
    }
    void openSetUp() {
        openAll();
        click("SetUpSpeedButton");
        ASSERT_TRUE(setUp().isVisible());
    }
    // Picks `file` with the single-play key; `inChooser` runs while the target chooser is up.
    void pick(const fs::path& file, const std::function<void(SelCnvDlg&)>& inChooser = {}) {
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.answerFile(QString::fromStdString(file.string()), -1, QString::fromUtf8(kSinglePlayTitle.data()));
        bool chooserShown = false;
        if (inChooser)
            QTimer::singleShot(0, [&] {
                SelCnvDlg& chooser = setUp().selCnv();
                chooserShown = chooser.isVisible();
                inChooser(chooser);
                if (chooser.isVisible()) chooser.reject();
            });
        dlgClick("SingleBitBtn");
        EXPECT_EQ(chooserShown, static_cast<bool>(inChooser)) << "the target chooser was up";
        ASSERT_EQ(files.shown().size(), 1u);
        EXPECT_EQ(files.shown()[0].file.filters.size(), 4u);
    }
    bool singleKeyEnabled() { return dlg<QPushButton>("SingleBitBtn")->isEnabled(); }
    bool programSeen(int p) {
        for (const auto& m : capture->messages())
            if (m.bytes == program(p)) return true;
        return false;
    }
};

TEST_F(SinglePlay, ConvertsInTheBackgroundThenPlaysTheResultAlone) {
    songs(2, 20000);
    const fs::path converter = installConverter("cvs.exe");
    testsupport::writeFile(converter.string() + ".hold", "");
    const fs::path input = dir / "in" / "a b;$(x) #1.RCP";
    testsupport::writeFile(input, "RCP");
    openSetUp();
    EXPECT_TRUE(singleKeyEnabled());
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));

    pick(input, [&](SelCnvDlg& chooser) {
        EXPECT_EQ(chooser.windowTitle(), "コンバート先フォルダの指定");
        EXPECT_EQ(findIn<QLabel>(&chooser, "Dir0Panel")->text().toStdString(), " " + settings.LST0DIR);
        EXPECT_EQ(findIn<QLabel>(&chooser, "Dir1Panel")->text(), " ");
        saveShot(chooser, "sel_cnv_dlg.png");
        clickIn(&chooser, "List0BitBtn");
    });
    EXPECT_TRUE(showing(".. Auto Convert Start"));
    ASSERT_TRUE(waitUntil([&] { return testsupport::readNulTerminated(converter.string() + ".args").size() == 3; }));
    EXPECT_EQ(testsupport::readNulTerminated(converter.string() + ".args"),
              (std::vector<std::string>{input.string(), "-Flog", "-O" + settings.LST0DIR}));

    // The converter runs: the windows answer, one conversion at a time.
    EXPECT_FALSE(singleKeyEnabled());
    click("RndSpeedButton");
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "NEW");
    click("SetUpSpeedButton", Qt::RightButton);  // no file dialog: none is scripted
    EXPECT_TRUE(showing(".. Auto Convert Start"));

    fs::remove(converter.string() + ".hold");
    ASSERT_TRUE(waitUntil([&] { return programSeen(42); }, 10000));
    const fs::path converted = dir / "out0" / "a b;$(x) #1.MID";
    EXPECT_EQ(mainForm().playback().order(), std::vector<std::string>{converted.string()});
    EXPECT_TRUE(mainForm().playback().SinglePlayFlag());
    EXPECT_TRUE(showing("a b;$(x) #1.MID"));
    EXPECT_TRUE(singleKeyEnabled());
}

TEST_F(SinglePlay, RefusalsFailuresAndCancels) {
    const fs::path input = dir / "in" / "b.rcp";
    testsupport::writeFile(input, "RCP");
    openSetUp();
    const auto chooseList0 = [&](SelCnvDlg& chooser) { clickIn(&chooser, "List0BitBtn"); };

    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. コンバータがない"));

    const fs::path converter = installConverter("CVS.EXE");
    testsupport::writeFile(dir / "out0" / "B.Mid", "MThd");
    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. 同名のファイルがある"));
    EXPECT_FALSE(fs::exists(converter.string() + ".args")) << "nothing started";
    fs::remove(dir / "out0" / "B.Mid");

    pick(input, [&](SelCnvDlg& chooser) { clickIn(&chooser, "CansBitBtn"); });
    pick(input, [&](SelCnvDlg& chooser) { chooser.close(); });
    EXPECT_FALSE(fs::exists(converter.string() + ".args")) << "CANS and the close box start nothing";
    EXPECT_TRUE(singleKeyEnabled());

    testsupport::writeFile(converter.string() + ".fail", "");
    pick(input, chooseList0);
    ASSERT_TRUE(waitUntil([&] { return showing(".. Auto Convert End"); }));
    EXPECT_FALSE(singleKeyEnabled()) << "until the polls end";
    ASSERT_TRUE(waitUntil([&] { return showing(".. コンバートに失敗した"); }, 10000));
    EXPECT_TRUE(singleKeyEnabled());
    EXPECT_TRUE(mainForm().playback().order().empty());

    testsupport::writeFile(dir / "in" / "notes.txt", "x");
    pick(dir / "in" / "notes.txt");
    EXPECT_TRUE(showing(".. 対象外ファイルです"));

    // A MIDI file named with more than one dot plays at once.
    testsupport::writeBytes(dir / "in" / "live.v2.mid", song(7, 100));
    pick(dir / "in" / "live.v2.mid");
    ASSERT_TRUE(waitUntil([&] { return programSeen(7); }));
    EXPECT_TRUE(showing("live.v2.mid"));
}

}  // namespace
