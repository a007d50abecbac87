// Command settings kept in CP932: the program word and the arguments reach the entries on disk
// that their bytes name, as stored paths do, and only those.
#include "platform/shell/command_line.h"
#include "platform/testing/argv_recorder.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using namespace platform::shell;
namespace fs = std::filesystem;

// The trail byte 5C of 表 (95 5C) in a CP932 line was read as a backslash escaping the quote
// after it, which swallowed the rest of the line into one word.
TEST(CommandLines, ACp932LineSplitsOnItsCharacters) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"\"/x/\x95\x5c\" -a", {"/x/\x95\x5c", "-a"}},
        {"\x95\x5c\\\" b", {"\x95\x5c\"", "b"}},                          // a real backslash after 表 still escapes
        {"\"\x95\x5c\x95\x5c \x89\xcc\"", {"\x95\x5c\x95\x5c \x89\xcc"}},  // a blank inside quotes
        {"\x89 \x89\"a b\"", {"\x89", "\x89" "a b"}},                      // a first byte before a blank or quote stands alone
        {"/\xff\xfe/\x89\xcc.DOC \"\xff \xfe\"", {"/\xff\xfe/\x89\xcc.DOC", "\xff \xfe"}},
        {"\x95\x5c\\", {"\x95\x5c\\"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line, CommandLineBytes::Cp932), c.args) << c.line;
}

class StoredCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // 歌 in CP932 (89 CC) and, beside it, in UTF-8, each with a program of the same name.
        testsupport::writeArgvRecorder(t + "/\x89\xcc/tool");
        testsupport::writeArgvRecorder(t + "/歌/tool");
        testsupport::writeArgvRecorder(t + "/歌/twin only");
        testsupport::writeArgvRecorder(t + "/\xff\xfe/tool");
        testsupport::writeArgvRecorder(t + "/bin/\x89\xcc");          // a program named 歌 in CP932
        testsupport::writeArgvRecorder(t + "/bin/表");                // and one named 表 in UTF-8
        testsupport::writeFile(t + "/\x89\xcc/notes", "");
        testsupport::writeFile(t + "/歌/notes", "");
        testsupport::writeFile(t + "/plain/\x95\x5c", "not executable");  // 表 in CP932
        testsupport::writeArgvRecorder(t + "/plain/表");
        testsupport::writeArgvRecorder(t + "/kana/\xC3\xBD.exe");  // ﾃｽ.exe in CP932
        testsupport::writeArgvRecorder(t + "/kana/ﾘｱ.exe");
    }
    testsupport::TempDir temp;
    std::string t = temp.str("t");
};

TEST_F(StoredCommands, ProgramWordsReachTheEntryOfTheirOwnBytesFirst) {
    struct Case {
        std::string word;
        std::vector<fs::path> folders;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {t + "/\x89\xcc/tool", {}, t + "/\x89\xcc/tool"},
        {t + "/歌/tool", {}, t + "/歌/tool"},  // a UTF-8 path as it stands
        {t + "/\xff\xfe/tool", {}, t + "/\xff\xfe/tool"},
        {t + "/\x89\xcc/twin only", {}, std::nullopt},
        {"\x89\xcc", {t + "/bin"}, t + "/bin/\x89\xcc"},
        {"\x95\x5c", {t + "/bin"}, t + "/bin/表"},  // by its UTF-8 form where its bytes name nothing
        {"\x95\x5c", {t + "/plain", t + "/bin"}, t + "/bin/表"},  // its own bytes name a file that cannot run
        {"TOOL", {t + "/\x89\xcc"}, t + "/\x89\xcc/tool"},
        {"", {t + "/bin"}, std::nullopt},
        // Without regard to case the word was looked up by its UTF-8 form, ﾃｽ, which missed the
        // file named in its CP932 bytes (c3 bd, which also read "ý").
        {"\xC3\xBD.EXE", {t + "/kana"}, t + "/kana/\xC3\xBD.exe"},
        {"\xD8\xB1.EXE", {t + "/kana"}, t + "/kana/ﾘｱ.exe"},
    };
    for (const Case& c : cases) {
        const auto found = findStoredProgram(c.word, c.folders);
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.word;
        if (found) {
            EXPECT_EQ(found->native(), *c.found) << c.word;
        }
    }
}

TEST_F(StoredCommands, ArgumentsNamingEntriesGetTheirBytesAndOthersTheirText) {
    struct Case {
        std::string word;
        std::string got;
    };
    const Case cases[] = {
        {t + "/\x89\xcc/notes", t + "/\x89\xcc/notes"},        // not the UTF-8 twin
        {t + "/\x89\xcc/none", t + "/\x89\xcc/none"},          // in a CP932 folder that is there
        {t + "/\x95\x5c/none", t + "/表/none"},                 // nothing there: as it reads
        {"--title=\x89\xcc", "--title=歌"},
        {"-\xff\xfe", "-\xff\xfe"},                            // no text: its bytes
        {"-n", "-n"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(storedArgument(c.word), c.got) << c.word;
}

// A file that is there and cannot run was "not there" (「ファイルが見つかりません。」). The look-up
// names the first file of the program's name that is there and cannot run, and why.
TEST_F(StoredCommands, AFileThatIsThereAndCannotRunIsNamed) {
    fs::create_directories(t + "/\x89\xcc/folder");
    struct Case {
        std::string word;
        std::vector<fs::path> folders;
        std::optional<CannotRun> cannotRun;  // nullopt: nothing of its name
    };
    const Case cases[] = {
        {t + "/plain/\x95\x5c", {}, CannotRun{t + "/plain/\x95\x5c", EACCES}},
        {t + "/\x89\xcc/notes", {}, CannotRun{t + "/\x89\xcc/notes", EACCES}},
        {t + "/\x89\xcc/folder", {}, CannotRun{t + "/\x89\xcc/folder", EISDIR}},
        {"NOTES", {t + "/\x89\xcc"}, CannotRun{t + "/\x89\xcc/notes", EACCES}},
        {t + "/\x89\xcc/none", {}, std::nullopt},
        {"none", {t + "/\x89\xcc"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto found = findStoredProgram(c.word, c.folders, AlsoInPath::No);
        ASSERT_FALSE(found);
        ASSERT_EQ(found.error().has_value(), c.cannotRun.has_value());
        if (c.cannotRun) {
            EXPECT_EQ(found.error()->file.native(), c.cannotRun->file.native());
            EXPECT_EQ(found.error()->why, c.cannotRun->why);
        }
    }
    const auto command = storedCommand("\"" + t + "/plain/\x95\x5c\" -a");
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error().kind, StoredCommandError::ProgramCannotRun);
    ASSERT_TRUE(command.error().cannotRun);
    EXPECT_EQ(command.error().cannotRun->file.native(), t + "/plain/\x95\x5c");
    EXPECT_EQ(cannotRunMessage(*command.error().cannotRun),
              "ファイルを実行できません。実行が許可されていません。\n" + platform::text::pathForDisplay(t) + "/plain/表");
}

// A path joined to its option ("-I/x", "--in=/x", "/O/x") was taken whole for one path, whose
// first name ("-I") is nowhere: every name after it was re-coded as UTF-8, naming nothing or the
// twin 歌 folder in UTF-8. The path after the option reaches the disk as one standing alone.
TEST_F(StoredCommands, APathJoinedToItsOptionReachesTheEntryOfItsBytes) {
    struct Case {
        std::string word;
        std::string got;
    };
    const Case cases[] = {
        {"-I" + t + "/\x89\xcc/notes", "-I" + t + "/\x89\xcc/notes"},      // not the UTF-8 twin
        {"-I" + t + "/\x89\xcc/none", "-I" + t + "/\x89\xcc/none"},        // a file to be made there
        {"--in=" + t + "/\x89\xcc/notes", "--in=" + t + "/\x89\xcc/notes"},
        {"-o=" + t + "/\xff\xfe/tool", "-o=" + t + "/\xff\xfe/tool"},
        {"/O" + t + "/\x89\xcc/", "/O" + t + "/\x89\xcc/"},                // a Windows-style option
        {"/OUT:" + t + "/\x89\xcc/none", "/OUT:" + t + "/\x89\xcc/none"},
        {"-I" + t + "/\x95\x5c/none", "-I" + t + "/表/none"},                // nothing there: as it reads
        {"--in=\x89\xcc/none", "--in=歌/none"},                              // no path after '=': text
        {"-I" + t + "/plain/\x95\x5c", "-I" + t + "/plain/\x95\x5c"},
        {t + "/plain/\x95\x5c", t + "/plain/\x95\x5c"},                    // standing alone, as before
    };
    for (const Case& c : cases) EXPECT_EQ(storedArgument(c.word), c.got) << c.word;
}

TEST_F(StoredCommands, ALineBecomesTheProgramAndItsArguments) {
    const auto command = storedCommand("\"" + t + "/\x89\xcc/tool\" \"" + t + "/\x89\xcc/notes\" -\x95\x5c\\\" x");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program.native(), t + "/\x89\xcc/tool");
    EXPECT_EQ(command->arguments, (std::vector<std::string>{t + "/\x89\xcc/notes", "-表\"", "x"}));
    EXPECT_EQ(storedCommand("  ").error().kind, StoredCommandError::NoProgram);
    EXPECT_EQ(storedCommand("\"\" x").error().kind, StoredCommandError::NoProgram);
    EXPECT_EQ(storedCommand("\"" + t + "/\x89\xcc/twin only\"").error().kind, StoredCommandError::ProgramMissing);
    const auto named = storedCommand("TOOL -a", {t + "/\xff\xfe"});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->program.native(), t + "/\xff\xfe/tool");
}

}  // namespace
