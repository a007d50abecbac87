// Single play and automatic conversion without windows: the choice by extension, the
// converter's argument vector from its template, and the run against a fake starter and a
// fake poll timer (one conversion at a time, two polls, the result played alone).
#include "jukebox/auto_convert.h"
#include "jukebox/tests/fake_window_timer.h"
#include "platform/shell/process.h"
#include "platform/testing/argv_recorder.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace jukebox;
namespace fs = std::filesystem;

namespace {

void makeExecutable(const fs::path& file) {
    testsupport::writeFile(file, "#!/bin/sh\n");
    ::chmod(file.c_str(), 0755);
}

TEST(AutoConvertChoice, ByTheExtensionFromTheLastDot) {
    struct Case {
        const char* name;
        PickedKind kind;
        std::string_view key;  // for files to convert
    };
    const Case cases[] = {
        {"a.sng", PickedKind::Convert, "CNVTSNG"},
        {"song.M", PickedKind::Midi, ""},
        {"song.R", PickedKind::Convert, "CNVTRCP"},
        {"live.v2.mid", PickedKind::Midi, ""},
        {"/folder.x/B.MID", PickedKind::Midi, ""},
        {"b.Rcp", PickedKind::Convert, "CNVTRCP"},
        {"b.mcp", PickedKind::Convert, "CNVTMCP"},
        {"b.r36", PickedKind::Convert, "CNVTR36"},
        {"b.mm2", PickedKind::Convert, "CNVTMM2"},
        {"b.MMC", PickedKind::Convert, "CNVTMMC"},
        {"b.seq", PickedKind::Convert, "CNVTSEQ"},
        {"notes.txt", PickedKind::Unsupported, ""},
        {"song.", PickedKind::Unsupported, ""},
        {"song.mid.txt", PickedKind::Unsupported, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pickedFileKind(c.name), c.kind) << c.name;
        if (c.kind == PickedKind::Convert) {
            EXPECT_EQ(converterTemplateFor(c.name).key, c.key) << c.name;
        }
    }
    EXPECT_EQ(converterTemplateFor("x.zzz").key, "CNVTRCP") << "an unknown extension takes the RCP template";
    Settings s;
    EXPECT_EQ(s.*converterTemplateFor("b.sng").value, "SNG2S.EXE % /O#");
}

class Expansion : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(settingsDir);
        fs::create_directories(current);
        fs::create_directories(list0);
        makeExecutable(settingsDir / "cvs.exe");
    }
    std::expected<ConverterJob, ConvertRefusal> expand(std::string_view templ, const fs::path& input, const fs::path& out) {
        return expandConverter(templ, input, out, settingsDir, current);
    }
    testsupport::TempDir temp;
    fs::path settingsDir = temp / "config/TONEK96";
    fs::path current = temp / "cwd";
    fs::path list0 = temp / "list0";
    std::string list0Dir = list0.string() + "/";
};

TEST_F(Expansion, TheDefaultTemplateGivesTheCheckedProgramAndOneArgumentPerPath) {
    struct Case {
        const char* input;
        std::string out;
        std::vector<std::string> args;
        fs::path converted;
    };
    const std::string hostile = "/A/a b;touch x $(x) #1.rcp";
    const Case cases[] = {
        {"/A/B.RCP", list0Dir, {"/A/B.RCP", "-Flog", "-O" + list0Dir}, list0 / "B.MID"},
        {hostile.c_str(), list0Dir, {hostile, "-Flog", "-O" + list0Dir}, list0 / "a b;touch x $(x) #1.MID"},
        {"/A/B.RCP", "", {"/A/B.RCP", "-Flog", "-O"}, current / "B.MID"},
        {"/A/noext", list0Dir, {"/A/noext", "-Flog", "-O" + list0Dir}, list0 / "noext.MID"},
        {"/A/two.dots.rcp", list0Dir, {"/A/two.dots.rcp", "-Flog", "-O" + list0Dir}, list0 / "two.MID"},
    };
    for (const auto& c : cases) {
        const auto job = expand("CVS.EXE % -Flog -O#", c.input, c.out);
        ASSERT_TRUE(job) << c.input;
        EXPECT_EQ(job->launch.program, settingsDir / "cvs.exe") << "found without regard to case";
        EXPECT_EQ(job->launch.arguments, c.args) << c.input;
        EXPECT_EQ(job->launch.workingFolder, current);
        EXPECT_EQ(job->convertedFile, c.converted) << c.input;
    }
}

TEST_F(Expansion, MarksProgramsAndRefusals) {
    makeExecutable(temp / "elsewhere/conv");
    makeExecutable(temp / "elsewhere/conv\x95\x5c");  // conv表, named in CP932 bytes
    testsupport::writeFile(settingsDir / "NOTEXEC.EXE", "x");
    const std::string abs = (temp / "elsewhere/conv").string();
    struct Case {
        std::string templ;
        std::optional<fs::path> program;  // nullopt: refused
        std::vector<std::string> args;
        ConvertError refusal = ConvertError::NoConverter;
    };
    const Case cases[] = {
        {abs + " % /O#", temp / "elsewhere/conv", {"/A/B.RCP", "/O" + list0Dir}},
        {"CVS.EXE % -O# tail dropped", settingsDir / "cvs.exe", {"/A/B.RCP", "-O" + list0Dir}},
        {"CVS.EXE -x % -y", std::nullopt, {}},      // the program is all the text before " %"
        {"cvs.exe %", settingsDir / "cvs.exe", {"/A/B.RCP"}},
        {"\"CVS.EXE\" % #", settingsDir / "cvs.exe", {"/A/B.RCP", list0Dir}},
        // The second byte of 表 before the closing quote was read as a backslash escaping it.
        {"\"" + abs + "\x95\x5c\" % /O#", temp / "elsewhere/conv\x95\x5c", {"/A/B.RCP", "/O" + list0Dir}},
        // An argument that names no entry reaches the program as the text it reads as.
        {abs + " % \"/O\x95\x5c\" #", temp / "elsewhere/conv", {"/A/B.RCP", "/O表", list0Dir}},
        {"sh % -O#", std::nullopt, {}},              // only on PATH
        {"NOTEXEC.EXE % -O#", std::nullopt, {}, ConvertError::ConverterCannotRun},  // not executable
        {"MISSING.EXE % -O#", std::nullopt, {}},
        {"CVS.EXE -Flog", std::nullopt, {}},          // no input mark
        {"% -O#", std::nullopt, {}},
        {(settingsDir / "..").string() + " % -O#", std::nullopt, {}, ConvertError::ConverterCannotRun},  // a folder
    };
    for (const auto& c : cases) {
        const auto job = expand(c.templ, "/A/B.RCP", list0Dir);
        if (!c.program) {
            ASSERT_FALSE(job) << c.templ;
            EXPECT_EQ(job.error().kind, c.refusal) << c.templ;
            continue;
        }
        ASSERT_TRUE(job) << c.templ;
        EXPECT_EQ(job->launch.program, *c.program) << c.templ;
        EXPECT_EQ(job->launch.arguments, c.args) << c.templ;
    }
}

TEST_F(Expansion, AnExistingTargetInAnyLetterCaseIsRefused) {
    testsupport::writeFile(list0 / "b.mid", "MThd");
    const auto job = expand("CVS.EXE % -Flog -O#", "/A/B.RCP", list0Dir);
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().kind, ConvertError::TargetExists);
    testsupport::writeFile(current / "B.Mid", "MThd");
    EXPECT_FALSE(expand("CVS.EXE % -Flog -O#", "/A/B.RCP", ""));
    EXPECT_TRUE(expand("CVS.EXE % -Flog -O#", "/A/C.RCP", ""));
}

class FakeStarter final : public ConverterStarter {
public:
    std::optional<std::string> start(const ConverterLaunch& launch) override {
        started.push_back(launch);
        return refusal;
    }
    std::vector<ConverterLaunch> started;
    std::optional<std::string> refusal;  // what a start that fails tells
};

class Run : public Expansion {
protected:
    Run()
        : convert({settings, settingsDir, starter, poll, [this](std::string_view t) { notices.emplace_back(t); },
                   [this] { ++paints; }, [this](const fs::path& p) { played.push_back(p); },
                   [this] {
                       ++chooserShown;
                       return chosen;
                   },
                   [this](bool on) { runningLog.push_back(on); }, [this] { return current; },
                   [this](std::string_view m) { messages.emplace_back(m); }}) {
        settings.LST0DIR = list0Dir;
        settings.LST1DIR = "";
    }
    Settings settings;
    FakeStarter starter;
    FakeTimer poll;
    std::vector<std::string> notices;
    std::vector<std::string> messages;  // the boxes
    int paints = 0;
    std::vector<fs::path> played;
    int chooserShown = 0;
    std::string chosen = "0";
    std::vector<bool> runningLog;
    AutoConvert convert;
};

TEST_F(Run, ConvertsWaitsForTheEndPollsAndPlaysTheResultAlone) {
    convert.SingleFile("/A/b.sng");
    ASSERT_EQ(starter.started.size(), 0u) << "no SNG2S.EXE in the settings folder";
    EXPECT_EQ(notices.back(), kNoConverterNotice);
    EXPECT_FALSE(convert.running());

    makeExecutable(settingsDir / "SNG2S.EXE");
    convert.SingleFile("/A/b.sng");
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, settingsDir / "SNG2S.EXE");
    EXPECT_EQ(starter.started[0].arguments, (std::vector<std::string>{"/A/b.sng", "/O" + list0Dir}));
    EXPECT_EQ(convert.ConvertedFile(), list0 / "b.MID");
    EXPECT_EQ(notices.back(), kConvertStartNotice);
    EXPECT_TRUE(convert.running());
    EXPECT_FALSE(poll.enabled()) << "no poll before the converter ended";

    // One conversion at a time: a second pick meanwhile starts nothing and keeps ConvertedFile.
    convert.SingleFile("/A/other.rcp");
    convert.SingleFile("/A/x.mid");
    EXPECT_EQ(starter.started.size(), 1u);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(convert.ConvertedFile(), list0 / "b.MID");

    convert.converterEnded();
    EXPECT_EQ(notices.back(), kConvertEndNotice);
    EXPECT_TRUE(poll.enabled());
    EXPECT_EQ(poll.interval(), kPollMs);
    convert.Timer1Timer();  // nothing yet: one more poll
    EXPECT_EQ(poll.interval(), kLastPollMs);
    EXPECT_TRUE(convert.running());
    testsupport::writeFile(list0 / "B.mid", "MThd....");
    convert.Timer1Timer();
    EXPECT_EQ(notices.back(), kAutoPlayNotice);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], list0 / "B.mid") << "found without regard to case";
    EXPECT_FALSE(poll.enabled());
    EXPECT_EQ(poll.interval(), kPollMs);
    EXPECT_FALSE(convert.running());
    EXPECT_EQ(runningLog, (std::vector<bool>{true, false}));
}

TEST_F(Run, NothingWrittenFailsAfterTwoPolls) {
    chosen = "1";  // list 1's folder is empty: the current folder
    convert.SingleFile("/A/b.rcp");
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].arguments.back(), "-O");
    EXPECT_EQ(convert.ConvertedFile(), current / "b.MID");
    convert.converterEnded();
    convert.converterEnded();  // a second notice is ignored
    testsupport::writeFile(current / "b.MID", "");  // an empty file counts as none
    convert.Timer1Timer();
    EXPECT_TRUE(convert.running());
    convert.Timer1Timer();
    EXPECT_EQ(notices.back(), kConvertFailedNotice);
    EXPECT_FALSE(poll.enabled());
    EXPECT_EQ(poll.interval(), kPollMs);
    EXPECT_FALSE(convert.running());
    EXPECT_TRUE(played.empty());
}

TEST_F(Run, ChooserAnswersMidiFilesAndRefusals) {
    chosen = "";  // cancelled
    convert.SingleFile("/A/b.rcp");
    EXPECT_EQ(chooserShown, 1);
    EXPECT_TRUE(starter.started.empty());
    EXPECT_TRUE(notices.empty());

    chosen = (temp / "other").string();  // "Other Folders"
    convert.SingleFile("/A/b.rcp");
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].arguments.back(), "-O" + chosen + "/");
    convert.converterEnded();
    convert.Timer1Timer();
    convert.Timer1Timer();

    chosen = "0";
    testsupport::writeFile(list0 / "B.MID", "MThd");
    convert.SingleFile("/A/B.rcp");
    EXPECT_EQ(notices.back(), kTargetExistsNotice);
    EXPECT_EQ(starter.started.size(), 1u);

    convert.SingleFile("/A/live.v2.mid");
    convert.SingleFile("/A/song.M");
    EXPECT_EQ(played, (std::vector<fs::path>{"/A/live.v2.mid", "/A/song.M"}));
    convert.SingleFile("/A/notes.txt");
    EXPECT_EQ(notices.back(), kNotSupportedNotice);
    EXPECT_EQ(chooserShown, 3) << "MIDI files and refusals show no chooser";
}

// A converter that is there and cannot run was "not there" (no x bit), or started, ended and was
// polled for twice before "failed" (a script without "#!", which never started). The display
// line says it cannot start, and a box why, naming the file as it reads; nothing is polled.
TEST_F(Run, AConverterThatCannotRunIsToldSoByTheNameItReads) {
    testsupport::writeFile(settingsDir / "PLAIN.EXE", "x");
    settings.CNVTRCP = "PLAIN.EXE % -O#";
    convert.SingleFile("/A/b.rcp");
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(notices.back(), kConverterCannotStartNotice);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ファイルを実行できません。実行が許可されていません。\n" +
                               platform::text::pathForDisplay((settingsDir / "PLAIN.EXE").native()));
    EXPECT_FALSE(convert.running());

    // What the starter answers of one that did not start.
    settings.CNVTRCP = "CVS.EXE % -O#";
    starter.refusal = "ファイルを実行できません。";
    convert.SingleFile("/A/b.rcp");
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(notices.back(), kConverterCannotStartNotice);
    EXPECT_EQ(messages.back(), "ファイルを実行できません。");
    EXPECT_FALSE(convert.running());
    EXPECT_EQ(runningLog, (std::vector<bool>{true, false}));
    convert.converterEnded();  // its notice of no start
    EXPECT_FALSE(poll.enabled()) << "nothing to poll for";
    EXPECT_EQ(notices.back(), kConverterCannotStartNotice);
}

// The template was read as display text before the converter was looked up: a converter in a
// folder named in CP932 bytes (歌 89 CC) or in bytes that are no text was not there, and where a
// folder 歌 named in UTF-8 stood beside the CP932 one, its converter ran instead.
TEST_F(Run, TheConverterAndItsPathArgumentsAreFoundByTheirBytes) {
    const std::string t = temp.str("t");
    const fs::path conv = testsupport::writeArgvRecorder(t + "/\x89\xcc/conv");
    const fs::path twin = testsupport::writeArgvRecorder(t + "/歌/conv");
    const fs::path noText = testsupport::writeArgvRecorder(t + "/\xff\xfe/conv");
    testsupport::writeArgvRecorder(t + "/歌/twin only");
    testsupport::writeFile(t + "/\x89\xcc/opts", "");
    testsupport::writeFile(t + "/歌/opts", "");
    const fs::path input = temp.write("t/\xff\xfe/\x89\xcc.RCP", "RCP");
    struct Case {
        std::string templ;  // as TONEK96.INI keeps it
        std::optional<fs::path> runs;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {t + "/\x89\xcc/conv % -Flog -O#", conv, {input.native(), "-Flog", "-O" + list0Dir}},
        {"\"" + t + "/\xff\xfe/conv\" % -O#", noText, {input.native(), "-O" + list0Dir}},
        {"\"" + t + "/\x89\xcc/conv\" % \"" + t + "/\x89\xcc/opts\" -O#", conv, {input.native(), t + "/\x89\xcc/opts", "-O" + list0Dir}},
        {t + "/\x89\xcc/twin only %", std::nullopt, {}},  // only the UTF-8 folder holds one
        // A path joined to its option was re-coded whole as UTF-8, reaching the twin or nothing.
        {t + "/\x89\xcc/conv % -I" + t + "/\x89\xcc/opts --in=" + t + "/\x89\xcc/opts /O" + t + "/\x89\xcc/new.log -O#",
         conv,
         {input.native(), "-I" + t + "/\x89\xcc/opts", "--in=" + t + "/\x89\xcc/opts", "/O" + t + "/\x89\xcc/new.log",
          "-O" + list0Dir}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        settings.CNVTRCP = c.templ;
        starter.started.clear();
        convert.SingleFile(input);
        if (!c.runs) {
            EXPECT_EQ(notices.back(), kNoConverterNotice);
            EXPECT_TRUE(starter.started.empty());
            continue;
        }
        ASSERT_EQ(starter.started.size(), 1u) << notices.back();
        const ConverterLaunch& launch = starter.started[0];
        EXPECT_EQ(launch.program, *c.runs);
        // What the converter gets when it runs.
        for (const fs::path& p : {conv, twin, noText}) fs::remove(testsupport::recordOf(p));
        ASSERT_TRUE(platform::shell::runAndWait({launch.program.native(), launch.arguments, launch.workingFolder.native()},
                                                platform::shell::WhileWaiting::Block));
        std::vector<std::string> argv{c.runs->native()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(testsupport::recordedArgv(*c.runs), argv);
        EXPECT_FALSE(fs::exists(testsupport::recordOf(twin)));
        convert.converterEnded();
        convert.Timer1Timer();
        convert.Timer1Timer();
        EXPECT_FALSE(convert.running());
    }
}

// Case was ignored in the second byte of a CP932 character too: a converter set as ア.EXE
// (83 41) found ヂ.exe (83 61) in the settings folder and ran it on the user's file, also with a
// UTF-8 ア.exe beside it. ヂ.exe is no converter for it now; ア.exe in either code is.
TEST_F(Run, AConverterNamedInCp932IsNotTakenForOneWhoseSecondByteDiffersInCase) {
    const fs::path wrong = testsupport::writeArgvRecorder(settingsDir / "\x83\x61.exe");
    settings.CNVTRCP = "\x83\x41.EXE % -O#";
    convert.SingleFile("/A/b.rcp");
    EXPECT_EQ(notices.back(), kNoConverterNotice);
    EXPECT_TRUE(starter.started.empty());

    struct Case {
        const char* beside;  // the converter that is there too
        fs::path runs;
    };
    const Case cases[] = {
        {"ア.exe", settingsDir / "ア.exe"},
        {"\x83\x41.Exe", settingsDir / "\x83\x41.Exe"},  // its own bytes before the UTF-8 one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beside);
        testsupport::writeArgvRecorder(settingsDir / c.beside);
        starter.started.clear();
        convert.SingleFile("/A/b.rcp");
        ASSERT_EQ(starter.started.size(), 1u) << notices.back();
        const ConverterLaunch& launch = starter.started[0];
        EXPECT_EQ(launch.program, c.runs);
        ASSERT_TRUE(platform::shell::runAndWait({launch.program.native(), launch.arguments, launch.workingFolder.native()},
                                                platform::shell::WhileWaiting::Block));
        EXPECT_EQ(testsupport::recordedArgv(c.runs), (std::vector<std::string>{c.runs.native(), "/A/b.rcp", "-O" + list0Dir}));
        EXPECT_FALSE(fs::exists(testsupport::recordOf(wrong)));
        convert.converterEnded();
        convert.Timer1Timer();
        convert.Timer1Timer();
        EXPECT_FALSE(convert.running());
    }
}

// A converter set as ﾃｽ.EXE (c3 bd in CP932, bytes that also read "ý") was looked up as its
// UTF-8 form ﾃｽ.EXE, which missed ﾃｽ.exe named in those bytes beside the settings: the display
// line said ".. コンバータがない". The setting's own bytes find it.
TEST_F(Run, AConverterNamedInBytesThatAlsoReadAsUtf8IsFound) {
    const fs::path converter = testsupport::writeArgvRecorder(settingsDir / "\xC3\xBD.exe");
    settings.CNVTMCP = "\xC3\xBD.EXE % -O#";
    convert.SingleFile("/A/b.mcp");
    ASSERT_EQ(starter.started.size(), 1u) << notices.back();
    EXPECT_EQ(starter.started[0].program, converter);
    EXPECT_EQ(starter.started[0].arguments, (std::vector<std::string>{"/A/b.mcp", "-O" + list0Dir}));
}

}  // namespace
