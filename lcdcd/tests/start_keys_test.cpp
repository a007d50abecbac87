// The real QXCD32 started over a disc image, with keys pressed inside it by the test's plugin as a
// user presses them.
#include "lcd_test_support.h"
#include "platform/testing/real_program.h"

#include <csignal>
#include <string>

namespace {

using namespace lcdtest;
using testsupport::RealProgram;

// The power switch comes first among the keys, and the focus lay on it at start: the first Return
// or Space released it and the player ended. Now the first keys press nothing; the switch Tabbed
// to still ends the player.
TEST(QxcdStartKeys, TheFirstReturnOrSpaceLeavesThePlayerOn) {
    TempDir images;
    ASSERT_TRUE(makeImage(images.path(), "disc", "30,30")) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    struct Case {
        const char* keys;  // the plugin's steps
        bool ends;
    };
    const Case cases[] = {
        {"key:Return", false},
        {"key:Space", false},
        {"key:Enter;key:Return;key:Space", false},
        {"key:Tab;key:Return", true},
        {"key:Tab;key:Space", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        for (const char* folder : {"config", "run", "tmp", "sound"}) fs::create_directories(dir / folder);
        fs::permissions(dir / "run", fs::perms::owner_all);  // as Qt wants a runtime folder
        const std::string steps = std::string("wait:MAIN;") + c.keys + (c.ends ? "" : ";wait:MAIN;say:on");
        RealProgram::Environment env = testsupport::drivenBy(steps);
        env.push_back({QStringLiteral("SUITE_CDAUDIO_IMAGE"), images / "disc.cue"});
        env.push_back({QStringLiteral("SUITE_AUDIO_OUT"), "wav:" + (dir / "sound" / "out.wav").native()});
        RealProgram program("QXCD32", dir.path(), {}, env);
        if (c.ends) {
            EXPECT_TRUE(program.endedWell()) << program.errors();
        } else {
            const bool on = program.said("on");
            EXPECT_TRUE(on) << program.errors();
            if (!on) continue;
            program.signal(SIGTERM);
            EXPECT_TRUE(program.endedWell()) << program.errors();
        }
    }
}

}  // namespace
