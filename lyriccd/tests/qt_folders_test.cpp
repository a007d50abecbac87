// The real zelcdn's use of Qt's own dialogs, started with its folders named in other bytes.
#include "lyric_test_support.h"
#include "platform/testing/real_program.h"

#include <algorithm>
#include <csignal>
#include <iterator>

namespace {

using namespace zeltest;
using testsupport::RealProgram;

// The paths below `root`, relative to it, whose names hold a U+FFFD stand-in.
std::vector<std::string> standInNames(const fs::path& root) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename().native().find("\xEF\xBF\xBD") != std::string::npos)
            found.push_back(fs::relative(it->path(), root).native());
    return found;
}

// The colour dialog (ｵﾌﾟｼｮﾝ → ﾌﾟﾚｰﾔ本体の文字 → 色変更 → 文字色), chosen with OK, with
// XDG_CONFIG_HOME named in ff fe or HOME in 89 cc: Qt wrote what it keeps of the dialog
// (QtProject.conf) under a folder of its own making named in U+FFFD stand-ins, for HOME a whole
// false home tree. It keeps it in the player's settings folder now, and makes nothing else.
TEST(ZelcdnQtFolders, TheColourDialogKeepsQtsSettingsInThePlayersSettingsFolder) {
    TempDir images;
    const auto image = makeDiscImage(images.path(), "disc", {20.0});
    ASSERT_TRUE(image) << "sox is needed";
    struct Case {
        const char* what;
        const char* variable;
        fs::path folder;    // in the test folder: the variable's value
        fs::path settings;  // in the test folder: the player's settings folder
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME named in ff fe", "XDG_CONFIG_HOME", "\xff\xfe", "\xff\xfe/zelcdn"},
        {"HOME named in 89 cc", "HOME", "\x89\xcc", "\x89\xcc/.config/zelcdn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path work = dir / "work", settings = dir / c.settings;
        writeFile(work / "ZELCD.INI", "[ZELCD]\r\ninit=1\r\n");
        writeFile(settings / "registry.txt", "[Software\\Pelkoran\\Zelcdn]\r\n\"workdir\"=sz:\"" + testsupport::registryQuoted(work.native()) + "\"\r\n");
        RealProgram::Environment environment{
            {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")},
            {QStringLiteral("SUITE_CDAUDIO_IMAGE"), image->cue},
            {QStringLiteral("SUITE_CONFIG_HOME"), ""},  // settings where a user's are
            {QStringLiteral("XDG_CONFIG_HOME"), ""},
            {QString::fromLatin1(c.variable), dir / c.folder},
        };
        std::ranges::copy(testsupport::drivenBy("wait:ZELCD;menu:43;wait:ZELCOLOR;click:301;wait:QColorDialog;key:Return;"
                                                "wait:ZELCOLOR;click:304;wait:ZELCD;say:chosen"),
                          std::back_inserter(environment));
        {
            RealProgram program("zelcdn", dir.path(), {}, environment);
            ASSERT_TRUE(program.said("chosen")) << program.errors();
            program.signal(SIGTERM);
            ASSERT_TRUE(program.endedWell()) << program.errors();
        }
        EXPECT_EQ(standInNames(dir.path()), std::vector<std::string>{});
        EXPECT_NE(readFile(settings / "QtProject.conf").find("customColors"), std::string::npos);
    }
}

}  // namespace
