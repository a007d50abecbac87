#include "jukebox/document_viewer.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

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
        std::string edtpath;  // UTF-8
        std::optional<std::string> program;
        std::vector<std::string> arguments;
    };
    const std::string sh = platform::shell::findProgram("sh")->string();
    const Case cases[] = {
        {viewer.string(), viewer.string(), {file.string()}},                       // a path with blanks as a whole
        {"\"" + viewer.string() + "\" -n 2", viewer.string(), {"-n", "2", file.string()}},
        {"sh -c", sh, {"-c", file.string()}},                                      // a name found in PATH
        {viewer.string() + " -n", std::nullopt, {}},                               // unquoted blank: no such program
        {"/no/such/viewer", std::nullopt, {}},
        {"   ", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        auto command = viewerCommand(platform::text::toCp932(c.edtpath), file);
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
