// The voice parameters in "qor.ini": defaults, the dialog's ranges on load, writing them back.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"
#include "composer/voice/voice_params.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using platform::profile::Profile;

// A profile with no keys loads the defaults. A single present key sets only the field it names. A
// default-built analyzer starts from those same defaults.
TEST(QorVoiceParamsProfile, MissingKeysTakeTheDefaults) {
    EXPECT_EQ(LoadVoiceParams(Profile{}), DefaultVoiceParams());
    EXPECT_EQ(LoadVoiceParams(Profile::parse("[Voice Detect Parameters]\r\nAplox=7\r\n")).approximationPoint, 7);
    EXPECT_EQ(CVoiceAnalyzer().GetVoiceParams(), DefaultVoiceParams());
}

// Out-of-range values, e.g. "Aplox=100000" or "Note Low=0", gave non-finite pitch conversions
// and periods no sound can have; they are held at the settings dialog's bounds.
TEST(QorVoiceParamsProfile, ValuesAreHeldWithinTheDialogsRangesOnLoad) {
    // Each case writes one key into the section and reads back one field through a
    // pointer-to-member. Together the cases set the bounds: Aplox 1 to 9, notes 24 to 95, noise
    // 300 to 8000, rise and fall times 5 to 80, and the swing percent 10 to 120. They also show
    // that key names match in any case, that "0x50" reads as 80, and that "abc" ends at 5.
    const struct { const char* key; const char* value; std::uint16_t VoiceParams::*field; int want; } cases[] = {
        {"Aplox", "0", &VoiceParams::approximationPoint, 1},
        {"Aplox", "100000", &VoiceParams::approximationPoint, 9},
        {"Aplox", "-3", &VoiceParams::approximationPoint, 1},
        {"Aplox", "9", &VoiceParams::approximationPoint, 9},
        {"Note Low", "0", &VoiceParams::lowestNote, 24},
        {"Note Low", "-1", &VoiceParams::lowestNote, 24},
        {"Note Low", "65535", &VoiceParams::lowestNote, 95},
        {"Note Low", "48", &VoiceParams::lowestNote, 48},
        {"Note High", "127", &VoiceParams::highestNote, 95},
        {"Note High", "10", &VoiceParams::highestNote, 24},
        {"Noise Cut Level", "0", &VoiceParams::noiseLevel, 300},
        {"Noise Cut Level", "40000", &VoiceParams::noiseLevel, 8000},
        {"Noise Cut Level", "1234", &VoiceParams::noiseLevel, 1234},
        {"Rise Time for Melody", "0", &VoiceParams::melodyRiseMs, 5},
        {"Fall Time for Melody", "500", &VoiceParams::melodyFallMs, 80},
        {"Rise Time for Rhythm", "abc", &VoiceParams::rhythmRiseMs, 5},
        {"Fall Time for Rhythm", "81", &VoiceParams::rhythmFallMs, 80},
        {"Next Data Percent", "9", &VoiceParams::swingPercent, 10},
        {"Next Data Percent", "121", &VoiceParams::swingPercent, 120},
        {"next data percent", "0x50", &VoiceParams::swingPercent, 80},
    };
    for (const auto& c : cases) {
        // Uses CRLF line ends, as in the saved file.
        const std::string text = std::string("[Voice Detect Parameters]\r\n") + c.key + "=" + c.value + "\r\n";
        EXPECT_EQ(LoadVoiceParams(Profile::parse(text)).*c.field, c.want) << c.key << "=" << c.value;
    }
}

TEST(QorVoiceParamsProfile, TheEngineHoldsParametersWithinTheRangesToo) {
    // The field order here matches the saved keys: approximation, low note, high note, noise, then
    // the melody and rhythm rise/fall times, then swing. Each field is set either far above its
    // range or to zero, so both bounds are checked.
    VoiceParams wild{60000, 0, 60000, 0, 0, 60000, 0, 60000, 0};
    CVoiceAnalyzer a(wild);
    EXPECT_EQ(a.GetVoiceParams(), (VoiceParams{9, 24, 95, 300, 5, 80, 5, 80, 10}));
    // SetVoiceParams clamps just as the constructor does.
    a.SetVoiceParams(wild);
    EXPECT_EQ(a.GetVoiceParams(), (VoiceParams{9, 24, 95, 300, 5, 80, 5, 80, 10}));
}

TEST(QorVoiceParamsProfile, SavedValuesReadBackAndPythonSeesTheNineKeys) {
    const VoiceParams p{3, 36, 83, 2500, 30, 25, 15, 12, 70};
    // The unrelated [Other] section must survive the save.
    Profile profile = Profile::parse("[Other]\r\nKeep=1\r\n");
    ASSERT_TRUE(SaveVoiceParams(profile, p));
    EXPECT_EQ(LoadVoiceParams(profile), p);

    testsupport::TempDir dir;
    const auto ini = dir / "qor.ini";
    ASSERT_TRUE(profile.save(ini));
    // The skip comes after the in-memory round trip, so that part is still checked without
    // python3.
    if (!voice_test::ToolExists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const char* script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "print(c['Other']['Keep'])\n"
        "for k, v in c['Voice Detect Parameters'].items(): print(k + '=' + v)\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, ini.string()});
    ASSERT_EQ(r.exitCode, 0);
    // The keys come out in write order, with Note High before Note Low.
    EXPECT_EQ(r.out,
              "1\n"
              "Aplox=3\nNote High=83\nNote Low=36\nNoise Cut Level=2500\n"
              "Rise Time for Melody=30\nFall Time for Melody=25\n"
              "Rise Time for Rhythm=15\nFall Time for Rhythm=12\nNext Data Percent=70\n");
}
