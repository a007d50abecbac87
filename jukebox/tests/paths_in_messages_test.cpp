// Paths in the jukebox's messages read as the folder chooser shows them: a folder named in CP932
// bytes (歌, 89 cc) inside a file's path, and a UTF-8 name a list keeps as its bytes (no CP932
// form), were shown with stand-ins or as other text.
#include "jukebox/list_editor.h"
#include "jukebox/playback.h"
#include "jukebox/settings.h"
#include "jukebox/setup_rules.h"
#include "jukebox/song_list.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace jukebox;
namespace fs = std::filesystem;

TEST(PathsInMessages, EveryMessageShowsItsPathAsItReads) {
    testsupport::TempDir temp;
    const std::string base = temp.path().string(), read = temp.shown();  // the test folder, and as it reads
    const std::string uta = "\x89\xCC", note = "\xF0\x9F\x8E\xB5";
    fs::create_directories(temp / uta);
    fs::create_directories(temp / note);
    fs::create_directory(temp / uta / "TONEK96.INI");  // a folder where the settings file should be
    const fs::path list = temp / uta / "TONEK.DT0";
    ASSERT_TRUE(writeListFile(list, {"Gone\t" + base + "/" + note + "/gone.mid\t+0\t1"}));
    SongList songs;
    ASSERT_FALSE(songs.load(0, list, temp / uta / badLineFileName(0)).listError);

    struct Case {
        const char* what;
        std::string message;
        std::string shown;  // the path as it reads
    };
    const Case cases[] = {
        {"a song not there", missingMidiFileMessage(base + "/" + note + "/gone.mid"), read + "/" + note + "/gone.mid"},
        {"a song that cannot be read", openErrorMessage(OpenError::Unreadable, base + "/" + note + "/x.mid"),
         read + "/" + note + "/x.mid"},
        {"a song that cannot be played", openErrorMessage(OpenError::NotPlayable, base + "/" + note + "/x.mid"),
         read + "/" + note + "/x.mid"},
        {"a list not there", listReadErrorMessage(temp / uta / "TONEK.DT1", platform::files::FileError::Kind::NotFound),
         read + "/歌/TONEK.DT1"},
        {"settings that cannot be read", loadSettings(temp / uta / "TONEK96.INI").error().message, read + "/歌/TONEK96.INI"},
        {"settings that cannot be saved", saveSettings(temp / uta / "none" / "TONEK96.INI", Settings{}).error().message,
         read + "/歌/none/TONEK96.INI"},
        {"a list that cannot be written", saveList(songs, temp / uta / "none" / "TONEK.DT0").error().message,
         read + "/歌/none/TONEK.DT0"},
        {"the play-list check", checkListPaths(list).missing.at(0), read + "/" + note + "/gone.mid"},
    };
    for (const Case& c : cases) EXPECT_NE(c.message.find(c.shown), std::string::npos) << c.what << ": " << c.message;
}
