// The MML manual's examples, taken from the page as users read it: each example compiles without
// an error, and each error example stops with the error its page names.

#include "platform/testing/build_paths.h"
#include "platform/testing/regex.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/tests/help_examples.h"
#include "synth/mml/mml_compiler.h"
#include "synth/mml/mml_error.h"

#include <gtest/gtest.h>

#include <set>

using namespace synth;

namespace {

// A voice-definition text naming every voice, as the program's KVX.CFG does.
mml::VoiceDefinitionSource allVoices() {
    return [] {
        std::string cfg = "*pcmfile\r\n";
        for (int v = 0; v < 256; ++v) cfg += std::to_string(v) + " voice" + std::to_string(v) + "\r\n";
        return std::expected<mml::Bytes, mml::SourceFailure>(mml::Bytes(cfg.begin(), cfg.end()));
    };
}

}  // namespace

TEST(KvxHelpPages, MmlManualExamplesCompileAndErrorExamplesFail) {
    const std::string page = testsupport::readFile(testsupport::sourceDir() / "synth/app/res/help/mml.html");
    ASSERT_FALSE(page.empty());
    const auto examples = testsupport::mmlExamplesOf(page);
    int good = 0;
    std::set<int> errors;
    for (const testsupport::HelpExample& e : examples) {
        MessageBuffer log;
        const auto song = mml::compileMml(mml::Bytes(e.text.begin(), e.text.end()), allVoices(), log);
        if (e.error < 0) {
            EXPECT_TRUE(song) << e.text << "\n" << log.text();
            EXPECT_EQ(log.text().find("ERROR!"), std::string::npos) << log.text();
            ++good;
            continue;
        }
        EXPECT_FALSE(song) << e.text;
        const std::string expected = "ERROR! " + std::string(mml::errorText(e.error).message);
        EXPECT_NE(log.text().find(expected), std::string::npos) << e.text << "\nwants " << expected << "\n" << log.text();
        errors.insert(e.error);
    }
    EXPECT_GE(good, 15);
    // Every error a text can cause has its example (0, 1 and 7 need files or 128 lines; 4 and 24 never occur).
    EXPECT_EQ(errors, (std::set<int>{2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}));
}

// The page once promised time bases from 1 while the compiler refuses 1..3: the ranges the page
// gives for the T line are the ones the compiler takes, ends included, and nothing beyond them.
TEST(KvxHelpPages, TempoLineRangesAreTheCompilers) {
    const std::string page = testsupport::readFile(testsupport::sourceDir() / "synth/app/res/help/mml.html");
    const auto found = testsupport::regexSearch(page, R"(テンポは (\d+)～(\d+).*タイムベースは全音符の長さ (\d+)～(\d+))");
    ASSERT_TRUE(found);
    const auto& m = *found;
    const int tempoLow = std::stoi(m[1]), tempoHigh = std::stoi(m[2]), baseLow = std::stoi(m[3]), baseHigh = std::stoi(m[4]);
    auto compiles = [](int tempo, int timebase) {
        const std::string text = "T" + std::to_string(tempo) + "," + std::to_string(timebase) + "\r\nA c\r\n";
        MessageBuffer log;
        return mml::compileMml(mml::Bytes(text.begin(), text.end()), allVoices(), log).has_value();
    };
    for (int tempo : {tempoLow, tempoHigh}) {
        for (int timebase : {baseLow, baseHigh}) EXPECT_TRUE(compiles(tempo, timebase)) << tempo << "," << timebase;
    }
    EXPECT_FALSE(compiles(tempoLow - 1, 192));
    EXPECT_FALSE(compiles(tempoHigh + 1, 192));
    EXPECT_FALSE(compiles(120, baseLow - 1));
    EXPECT_FALSE(compiles(120, baseHigh + 1));
}
