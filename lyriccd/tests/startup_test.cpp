// The start-up sequence of the settings over a temporary settings folder: a store with or
// without the key against an older version's ZELCD.INI that is absent, names a work directory
// that still holds its marker, names one that lost it, or lacks `init`; and a store that cannot
// be written. Each case shows exactly its dialogs and messages, in order.

#include "lyriccd/workdir_dialog.h"
#include "lyric_test_support.h"
#include "platform/files/files.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>

namespace {

using namespace zeltest;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;

enum class Legacy { Absent, Valid, LostMarker, NoInit };
enum class Store { None, Valid, LostMarker };

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog is answered by typing the new folder as it reads.
        typed = platform::text::pathForDisplay((dir / "new").native());
        settingsDir = platform::files::settingsDir("zelcdn");
        fs::create_directories(dir / "old");
        writeFile(dir / "old" / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
        fs::create_directories(dir / "lost");
        // The work-directory dialog, when it opens, is answered with a new directory and OK.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "DIA_DIR" && w->isVisible()) {
                    events.push_back("DIA_DIR after " + std::to_string(dialogs.shown().size()));
                    w->findChild<QLineEdit*>("101")->setText(QString::fromStdString(typed));
                    QTest::mouseClick(w->findChild<QPushButton*>("102"), Qt::LeftButton);
                }
        });
        watch.start(0);
    }
    void prepare(Store store, Legacy legacy) {
        Settings settings(platform::registry::userRegistryPath("zelcdn"));
        if (store != Store::None) {
            ASSERT_TRUE(settings.storeWorkdir(dir.stored(store == Store::Valid ? "old" : "lost")));
        }
        if (legacy == Legacy::Absent) return;
        std::vector<std::pair<std::string, std::string>> values;
        if (legacy != Legacy::NoInit) values.emplace_back("init", "1");
        // As text: configparser writes it in CP932, as the older version kept it.
        values.emplace_back("workdir", (dir / (legacy == Legacy::LostMarker ? "lost" : "old")).string());
        values.emplace_back("repeat", "1");
        ASSERT_TRUE(writeLegacyIni(settingsDir / "Zelcd.ini", values));
    }

    // A folder named in bytes that are no text reads with stand-ins, which no one can type.
    TempDir dir{testsupport::typableTempFolder()};
    testsupport::ScopedVariable configHome{"SUITE_CONFIG_HOME", (dir / "config").native()};
    std::string typed;  // the new work folder as it reads
    fs::path settingsDir;
    ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
    QTimer watch;
    std::vector<std::string> events;
};

constexpr const char* kLost = "以前に入力したﾃﾞｨﾚｸﾄﾘが存在しないか、\nZELCD 用のﾌｧｲﾙが壊れています。";
constexpr const char* kCopied = "ZELCD.INI の内容を、ﾚｼﾞｽﾄﾘにｺﾋﾟｰしました。\n詳細は、ZELCDN16.TXT を御覧下さい。";

TEST_F(StartupTest, EachCaseShowsItsDialogsAndMessages) {
    struct Case {
        Store store;
        Legacy legacy;
        std::vector<const char*> messages;  // in order
        std::vector<std::string> dirDialog;  // the work-directory dialog, after how many messages
        std::string workdir;                 // "old", "new" or ""
        std::optional<std::int32_t> repeat;  // as stored afterwards
    };
    const Case cases[] = {
        {Store::None, Legacy::Absent, {}, {"DIA_DIR after 0"}, "new", 0},
        {Store::None, Legacy::Valid, {kCopied}, {}, "old", 1},
        {Store::None, Legacy::LostMarker, {kLost, kCopied}, {"DIA_DIR after 1"}, "new", 1},
        {Store::None, Legacy::NoInit, {}, {"DIA_DIR after 0"}, "new", 0},
        {Store::Valid, Legacy::Absent, {}, {}, "old", std::nullopt},
        {Store::Valid, Legacy::Valid, {}, {}, "old", std::nullopt},
        {Store::LostMarker, Legacy::Absent, {kLost}, {"DIA_DIR after 1"}, "new", 0},
        {Store::LostMarker, Legacy::Valid, {kLost}, {"DIA_DIR after 1"}, "new", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        fs::remove_all(settingsDir);
        fs::remove_all(dir / "new");
        fs::create_directories(settingsDir);
        prepare(c.store, c.legacy);
        events.clear();
        const std::size_t shownBefore = dialogs.shown().size();
        for (const char* m : c.messages) dialogs.answerMessage(Answer::Ok, QString::fromUtf8(m));
        Settings settings(platform::registry::userRegistryPath("zelcdn"));
        const Workdir w = settleWorkdir(settings, VolumeCaps{true, true, 0});
        for (auto& e : events) e = "DIA_DIR after " + std::to_string(std::stoul(e.substr(13)) - shownBefore);
        EXPECT_EQ(events, c.dirDialog);
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(w.valid, !c.workdir.empty());
        EXPECT_EQ(w.path, c.workdir.empty() ? "" : dir.stored(c.workdir));
        EXPECT_FALSE(w.ended);
        Settings after(platform::registry::userRegistryPath("zelcdn"));
        EXPECT_EQ(after.workdir(), w.path);
        EXPECT_EQ(after.readInt("repeat"), c.repeat);
        // The older file is only ever read.
        if (c.legacy != Legacy::Absent) {
            EXPECT_TRUE(fs::exists(settingsDir / "Zelcd.ini"));
        }
    }
}

TEST_F(StartupTest, TheCopyIsMadeOnceAndTheNextStartReadsOnlyTheStore) {
    prepare(Store::None, Legacy::Valid);
    dialogs.answerMessage(Answer::Ok, QString::fromUtf8(kCopied));
    {
        Settings settings(platform::registry::userRegistryPath("zelcdn"));
        EXPECT_TRUE(settleWorkdir(settings, VolumeCaps{}).valid);
    }
    const std::string store = readFile(platform::registry::userRegistryPath("zelcdn"));
    ASSERT_TRUE(writeLegacyIni(settingsDir / "Zelcd.ini", {{"init", "1"}, {"workdir", "/elsewhere"}, {"repeat", "0"}}));
    Settings next(platform::registry::userRegistryPath("zelcdn"));
    const Workdir w = settleWorkdir(next, VolumeCaps{});
    EXPECT_EQ(w.path, dir.stored("old"));
    EXPECT_EQ(next.readInt("repeat"), 1);
    EXPECT_EQ(readFile(platform::registry::userRegistryPath("zelcdn")), store);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(StartupTest, AStoreThatCannotBeWrittenEndsTheStartWithTheKeyMessage) {
    prepare(Store::None, Legacy::Valid);
    dialogs.answerMessage(Answer::Ok, "ﾚｼﾞｽﾄﾘにZELCD用のｷｰを作成できません");
    Settings settings(platform::registry::userRegistryPath("zelcdn"));
    Workdir w;
    withTinyFileSizeLimit([&] { w = settleWorkdir(settings, VolumeCaps{}); });
    EXPECT_TRUE(w.ended);
    EXPECT_FALSE(w.valid);
    EXPECT_FALSE(fs::exists(platform::registry::userRegistryPath("zelcdn")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
    EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
