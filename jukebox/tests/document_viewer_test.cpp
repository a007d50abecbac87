#include "jukebox/document_viewer.h"
#include "jukebox/file_names.h"
#include "platform/testing/argv_recorder.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

using namespace jukebox;
namespace fs = std::filesystem;

TEST(DocumentViewer, TheFileIsAlwaysOneArgumentAfterTheProgramAndItsOptions) {
    testsupport::TempDir temp;
    const fs::path viewer = temp.write("my tools/view er", "#!/bin/sh\n");
    ::chmod(viewer.c_str(), 0755);
    const fs::path file = "/songs/a b; $(x)/song.TXT";
    struct Case {
        std::string edtpath;  // the temporary folder's bytes and ASCII, as TONEK96.INI may keep them
        std::optional<std::string> program;
        std::vector<std::string> arguments;
    };
    const std::string sh = platform::shell::findProgram("sh")->string();
    const std::string stored = programPath(viewer.native());  // the setting that names the viewer
    const Case cases[] = {
        {stored, viewer.string(), {file.string()}},                                // a path with blanks as a whole
        {"\"" + stored + "\" -n 2", viewer.string(), {"-n", "2", file.string()}},
        {"sh -c", sh, {"-c", file.string()}},                                      // a name found in PATH
        {stored + " -n", std::nullopt, {}},                                        // unquoted blank: no such program
        {"/no/such/viewer", std::nullopt, {}},
        {"   ", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        auto command = viewerCommand(c.edtpath, file);
        ASSERT_EQ(command.has_value(), c.program.has_value()) << c.edtpath;
        if (!command) continue;
        EXPECT_EQ(command->program, *c.program) << c.edtpath;
        EXPECT_EQ(command->arguments, c.arguments) << c.edtpath;
    }
    // Without a setting the desktop's opener, when there is one.
    auto fallback = viewerCommand("", file);
    EXPECT_EQ(fallback.has_value(), platform::shell::findProgram(kDefaultViewer).has_value());
    const auto missing = ViewDocument("/no/such/viewer", file);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->notice, kNoViewerNotice);
    EXPECT_EQ(missing->message, "") << "a viewer that is not there is told on the display line only";
}

// A viewer that is there and cannot run was "not there" (no x bit) or could not start without a
// word of why (a script without "#!"). The display line says it cannot start, and a box why,
// naming the file as it reads.
TEST(DocumentViewer, AViewerThatCannotRunIsToldSoByTheNameItReads) {
    testsupport::TempDir temp;
    const std::string t = temp.str("t");
    const std::string shown = platform::text::pathForDisplay(t);
    testsupport::writeFile(t + "/\x89\xcc/plain", "echo hi\n");
    testsupport::writeFile(t + "/\x89\xcc/no hash bang", "echo hi\n");
    ::chmod((t + "/\x89\xcc/no hash bang").c_str(), 0755);
    struct Case {
        std::string edtpath;  // as TONEK96.INI keeps it
        std::string message;
    };
    const Case cases[] = {
        {t + "/\x89\xcc/plain", "ファイルを実行できません。実行が許可されていません。\n" + shown + "/歌/plain"},
        {"\"" + t + "/\x89\xcc/plain\" -n", "ファイルを実行できません。実行が許可されていません。\n" + shown + "/歌/plain"},
        {t + "/\x89\xcc/no hash bang",
         "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown + "/歌/no hash bang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edtpath);
        const auto refused = ViewDocument(c.edtpath, temp / "a.TXT");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->notice, kViewerFailedNotice);
        EXPECT_EQ(refused->message, c.message);
    }
}

// EDTPATH was read as display text before the viewer was looked up: a viewer in a folder named
// in CP932 bytes (歌 89 CC) or in bytes that are no text was not there, and where a folder 歌
// named in UTF-8 stood beside the CP932 one, its viewer ran instead.
TEST(DocumentViewer, TheViewerAndItsPathArgumentsAreFoundByTheirBytes) {
    testsupport::TempDir temp;
    const std::string t = temp.str("t");
    const fs::path viewer = testsupport::writeArgvRecorder(t + "/\x89\xcc/viewer");
    const fs::path twin = testsupport::writeArgvRecorder(t + "/歌/viewer");
    const fs::path noText = testsupport::writeArgvRecorder(t + "/\xff\xfe/viewer");
    const fs::path table = testsupport::writeArgvRecorder(t + "/\x95\x5c/\x95\x5c");  // 表/表: trail bytes 5C
    testsupport::writeArgvRecorder(t + "/歌/twin only");
    testsupport::writeFile(t + "/\x89\xcc/style", "");
    testsupport::writeFile(t + "/歌/style", "");
    const fs::path doc = temp.write("t/\xff\xfe/\x89\xcc.DOC", "words");
    struct Case {
        std::string edtpath;  // as TONEK96.INI keeps it
        std::optional<fs::path> runs;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {t + "/\x89\xcc/viewer", viewer, {doc.native()}},
        {"\"" + t + "/\x89\xcc/viewer\" -n \"" + t + "/\x89\xcc/style\"", viewer, {"-n", t + "/\x89\xcc/style", doc.native()}},
        {t + "/\xff\xfe/viewer", noText, {doc.native()}},
        {"\"" + t + "/\x95\x5c/\x95\x5c\" -n", table, {"-n", doc.native()}},
        {t + "/\x89\xcc/twin only", std::nullopt, {}},  // only the UTF-8 folder holds one
        // A path joined to its option was re-coded whole as UTF-8, reaching the twin or nothing.
        {"\"" + t + "/\x89\xcc/viewer\" -I" + t + "/\x89\xcc/style --in=" + t + "/\x89\xcc/none", viewer,
         {"-I" + t + "/\x89\xcc/style", "--in=" + t + "/\x89\xcc/none", doc.native()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edtpath);
        for (const fs::path& p : {viewer, twin, noText, table}) fs::remove(testsupport::recordOf(p));
        const auto refused = ViewDocument(c.edtpath, doc);
        if (!c.runs) {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->notice, kNoViewerNotice);
            continue;
        }
        ASSERT_FALSE(refused) << refused->notice;
        for (int i = 0; i < 3000 && !fs::exists(testsupport::recordOf(*c.runs)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds{10});
        std::vector<std::string> argv{c.runs->native()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(testsupport::recordedArgv(*c.runs), argv);
        EXPECT_FALSE(fs::exists(testsupport::recordOf(twin))) << "the viewer of the UTF-8 folder ran";
    }
}
