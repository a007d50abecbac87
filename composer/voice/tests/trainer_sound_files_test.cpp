// The trainers' four sounds as the build writes them into the program data folder, read by sox:
// 16-bit mono, shorter than 1.5 s, audible and never clipped.
#include "platform/files/files.h"
#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

namespace {

using testsupport::runTool;

// A value from `sox FILE -n stat` ("Maximum amplitude:     0.500000").
double StatValue(const std::string& stat, const std::string& label) {
    const auto at = stat.find(label + ":");
    if (at == std::string::npos) return -1;
    std::istringstream in(stat.substr(at + label.size() + 1));
    double v = -1;
    in >> v;
    return v;
}

TEST(QorTrainerSoundFiles, EachIsShortMonoSixteenBitAudibleAndUnclipped) {
    if (::access("/usr/bin/sox", X_OK) != 0 || ::access("/usr/bin/soxi", X_OK) != 0) GTEST_SKIP() << "sox is not installed";
    for (const char* name : {"prob.wav", "pinpon.wav", "buu.wav", "ganba.wav"}) {
        SCOPED_TRACE(name);
        const auto path = platform::files::programDataDir("qor") / name;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(runTool({"soxi", "-b", path.string()}).out, "16\n");
        EXPECT_EQ(runTool({"soxi", "-c", path.string()}).out, "1\n");
        EXPECT_EQ(runTool({"soxi", "-t", path.string()}).out, "wav\n");
        const double seconds = std::stod(runTool({"soxi", "-D", path.string()}).out);
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.5);
        const auto stat = runTool({"sox", path.string(), "-n", "stat"});
        ASSERT_EQ(stat.exitCode, 0) << stat.err;
        EXPECT_GT(StatValue(stat.err, "RMS     amplitude"), 0.05) << stat.err;
        EXPECT_LT(StatValue(stat.err, "Maximum amplitude"), 0.95) << stat.err;
        EXPECT_GT(StatValue(stat.err, "Minimum amplitude"), -0.95) << stat.err;
    }
}

}  // namespace
