#include "jukebox/document_viewer.h"
#include "jukebox/file_names.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace jukebox;
namespace fs = std::filesystem;

TEST(DocumentViewer, TheFileIsAlwaysOneArgumentAfterTheProgramAndItsOptions) {
    testsupport::TempDir temp;
    const fs::path viewer = temp.write("my tools/view er", "#!/bin/sh\n");
    ::chmod(viewer.c_str(), 0755);
    const fs::path file = "/songs/a b; $(x)/song.TXT";
    struct Case {
        std::string edtpath;  // CP932, as TONEK96.INI keeps it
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
    EXPECT_EQ(ViewDocument("/no/such/viewer", file), std::string(kNoViewerNotice));
}

// EDTPATH was read as text: a viewer in a folder named in CP932 bytes (歌) was looked for under
// the UTF-8 name of that text, and never found.
TEST(DocumentViewer, AViewerInAFolderNamedInCp932BytesIsFound) {
    testsupport::TempDir temp;
    const fs::path viewer = temp.write("\x89\xcc/view er", "#!/bin/sh\n");
    ::chmod(viewer.c_str(), 0755);
    const fs::path file = "/songs/song.TXT";
    const std::string stored = programPath(viewer.native());
    ASSERT_NE(stored.find("\x89\xcc/view er"), std::string::npos) << "the setting keeps the folder's bytes";
    for (const std::string& edtpath : {stored, "\"" + stored + "\" -n"}) {
        auto command = viewerCommand(edtpath, file);
        ASSERT_TRUE(command) << edtpath;
        EXPECT_EQ(command->program, viewer.string()) << edtpath;
        EXPECT_EQ(command->arguments.back(), file.string()) << edtpath;
    }
}
