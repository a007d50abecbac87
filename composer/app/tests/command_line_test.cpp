// The command line: -e and -t as switches, everything else a song part to open. On this system
// an absolute path starts with '/', which the original switch test would take for "/t".
#include "composer/app/command_line.h"

#include <gtest/gtest.h>

using qor::CommandLine;
using qor::ParseCommandLine;

namespace {

// One table row holds the arguments passed in, and the switch and absolute paths the parse should
// give for them.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    CommandLine::Switch expectedSwitch;
    std::vector<std::string> expectedPaths;
};

// Switches are a dash or slash, in either case, followed by t or e. A dash switch may run on into
// more letters (-train, -Embedding), but a slash switch must be the letter alone, so /tmp, /etc
// and /t/song.qor stay paths. Once a switch comes first, the later arguments give no paths.
// Relative paths are expected joined to /home/user with . and .. folded away, and empty arguments
// are skipped.
const Case kCases[] = {
    {"nothing", {}, CommandLine::Switch::None, {}},
    {"dash t", {"-t"}, CommandLine::Switch::StartMode, {}},
    {"dash capital T", {"-T"}, CommandLine::Switch::StartMode, {}},
    {"slash t whole", {"/t"}, CommandLine::Switch::StartMode, {}},
    {"slash capital T whole", {"/T"}, CommandLine::Switch::StartMode, {}},
    {"dash t with more letters", {"-train"}, CommandLine::Switch::StartMode, {}},
    {"dash e", {"-e"}, CommandLine::Switch::Embedding, {}},
    {"slash capital E", {"/E"}, CommandLine::Switch::Embedding, {}},
    {"dash Embedding", {"-Embedding"}, CommandLine::Switch::Embedding, {}},
    {"switch first, later arguments ignored", {"-t", "song.qor"}, CommandLine::Switch::StartMode, {}},
    // The fault: a song under /tmp or /etc is a path, not the switch.
    {"song under /tmp", {"/tmp/song.QOR"}, CommandLine::Switch::None, {"/tmp/song.QOR"}},
    {"song under /etc", {"/etc/e.qor"}, CommandLine::Switch::None, {"/etc/e.qor"}},
    {"folder named t", {"/t/song.qor"}, CommandLine::Switch::None, {"/t/song.qor"}},
    {"relative path", {"song.qor"}, CommandLine::Switch::None, {"/home/user/song.qor"}},
    {"relative path with dots", {"../a/./b.qor"}, CommandLine::Switch::None, {"/home/a/b.qor"}},
    {"name with a space is one path", {"my song.qor"}, CommandLine::Switch::None, {"/home/user/my song.qor"}},
    {"dash file through ./", {"./-t.qor"}, CommandLine::Switch::None, {"/home/user/-t.qor"}},
    {"other dash letters are paths", {"-x"}, CommandLine::Switch::None, {"/home/user/-x"}},
    {"two songs", {"a.qor", "/b/c.qor"}, CommandLine::Switch::None, {"/home/user/a.qor", "/b/c.qor"}},
    {"empty argument skipped", {"", "a.qor"}, CommandLine::Switch::None, {"/home/user/a.qor"}},
    {"Japanese name", {"曲/夏.qor"}, CommandLine::Switch::None, {"/home/user/曲/夏.qor"}},
};

}  // namespace

TEST(QorCommandLine, SwitchesAndPaths) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // /home/user is the working folder that relative arguments are joined to, which is why the
        // expected relative results in the table start with it.
        const CommandLine line = ParseCommandLine(c.arguments, "/home/user");
        EXPECT_EQ(line.startSwitch, c.expectedSwitch);
        std::vector<std::string> paths;
        // The parsed filesystem paths are turned into strings so they can be compared against the
        // table's plain-text expectations.
        for (const auto& p : line.paths) paths.push_back(p.string());
        EXPECT_EQ(paths, c.expectedPaths);
    }
}
