// A program told to end by a signal closes what it shows, runs its end once from the outermost
// loop and leaves its event loop, also when the signal comes before that loop runs.
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramEnd, ASignalClosesWhatShowsAndRunsTheEndOnceFromTheMainLoop) {
    struct Case {
        const char* mode;
        const char* out;
        const char* err;  // what a box that could not be shown wrote
    };
    const Case cases[] = {
        {"box", "answer no\nend\nreturned\n", ""},
        {"nested", "answer cancel\ndialog rejected\nend\nreturned\n", ""},
        // The start-up box is closed; the one after the signal is not shown but answered, and
        // the end runs in place of the main loop.
        {"startup", "answer ok\nanswer no\nend\nreturned\n", "probe: 設定を保存できません。\n"},
        // A program that asked again after a signal in its start-up, with a dialog or box of its
        // own, waited there for nobody, and a second signal did nothing: only SIGKILL ended it.
        {"late", "answer ok\ndialog rejected\nmessage box closed\nend\nreturned\n", ""},
        // The end itself is not held by a dialog it opens.
        {"end-asks", "dialog rejected\nend\nreturned\n", ""},
        // The event loop ended by closing every window, so a window the end left open got a
        // close event as if the user had closed it (and saved itself as closed).
        {"window", "end\nreturned\n", ""},
        // logind sends SIGHUP right after SIGTERM, and a closing terminal's SIGHUP comes twice;
        // the second of such a burst ended the program by the default action, before its end.
        {"burst", "survived\nend\nreturned\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto r = testsupport::runTool({testsupport::builtProgram("platform_program_end_probe"), c.mode},
                                            {.timeout = std::chrono::seconds(30)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// A program that has not ended a few seconds after the signal is held somewhere the end cannot
// reach; a second signal then ends it as the system's default would, instead of needing SIGKILL:
// blocked outside its event loop (say in an open() that waits), so that it never took the
// signal, or held in a window's own event loop after a signal in its start-up. A second signal
// at once changes nothing.
TEST(ProgramEnd, ALaterSignalEndsAProgramThatDidNotEnd) {
    struct Case {
        const char* mode;
        const char* out;
    };
    const Case cases[] = {
        {"stuck", ""},
        {"held", "answer ok\nstill here\nsignalled again\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto r = testsupport::runTool({testsupport::builtProgram("platform_program_end_probe"), c.mode},
                                            {.timeout = std::chrono::seconds(30)});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, -1) << "ended by the signal";
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
