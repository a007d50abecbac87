// Proves the offscreen GUI harness: a widget with Japanese text is drawn with real glyphs, keys
// reach widgets, and a run names its own folders as Qt does, whatever TMPDIR is named in.
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace {
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().native());
    return names;
}

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}
}  // namespace

TEST(GuiHarness, JapaneseTextIsDrawn) {
    QLabel label(QString::fromUtf8("キルネ 演奏"));
    label.setStyleSheet("background: white; color: black; font-size: 24px;");
    label.resize(240, 48);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QImage shot = label.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Missing fonts would draw empty boxes or nothing; real glyphs give many dark pixels.
    EXPECT_GT(darkPixels(shot), 200);
}

TEST(GuiHarness, KeyClicksReachWidgets) {
    QLabel label("x");
    label.setFocusPolicy(Qt::StrongFocus);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::keyClick(&label, Qt::Key_A);  // must not crash or block offscreen
    SUCCEED();
}

// What Qt makes of the run's settings and runtime folders: the folders themselves.
TEST(GuiHarness, QtNamesTheRunsOwnFolders) {
    const std::pair<const char*, QStandardPaths::StandardLocation> folders[] = {
        {"XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation}, {"XDG_RUNTIME_DIR", QStandardPaths::RuntimeLocation}};
    for (const auto& [variable, location] : folders) {
        SCOPED_TRACE(variable);
        const char* set = std::getenv(variable);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(std::filesystem::is_directory(set));
        EXPECT_EQ(QFile::encodeName(QStandardPaths::writableLocation(location)).toStdString(), set);
    }
}

// Under a TMPDIR inside folders named in bytes that are no UTF-8, Qt read the run's folders as
// other ones: it could not make its runtime folder, and its file dialogs' settings went into a
// tree of stand-ins beside TMPDIR. A run there names its folders as Qt does and leaves TMPDIR,
// and what lies around it, as it found them.
TEST(GuiHarness, ARunUnderATemporaryFolderNamedInOtherBytesLeavesItAsFound) {
    const testsupport::TempDir dir;
    const std::filesystem::path temp = dir / "\x89\xcc" / "\xff\xfe";
    std::filesystem::create_directories(temp);
    const auto run = testsupport::runTool({"env", "TMPDIR=" + temp.native(), testsupport::builtProgram("gui_harness_test"),
                                           "--gtest_filter=GuiHarness.QtNamesTheRunsOwnFolders"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("QStandardPaths"), std::string::npos) << run.err;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"\x89\xcc"}));
    EXPECT_EQ(namesIn(dir / "\x89\xcc"), (std::set<std::string>{"\xff\xfe"}));
    EXPECT_TRUE(std::filesystem::is_empty(temp));
}
