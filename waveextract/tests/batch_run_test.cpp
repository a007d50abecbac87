// The batch search's folder walk and the batch save's loop with scripted services, over folder
// trees and WAVE data made at test time (sox; real programs from /bin as carriers).

#include "waveextract/batch_run.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace waveextract;
using testsupport::readFile;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// A short WAVE file made by sox.
std::string soxWave(const TempDir& dir, const std::string& name, const char* rate) {
    const fs::path file = dir / name;
    const auto r = runTool({"sox", "-n", "-r", rate, "-b", "16", "-c", "1", file.string(), "synth", "0.05", "sine", "440"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return readFile(file);
}

// Records what the walk visits.
struct Walk {
    std::vector<std::string> scanned;
    BatchSearch::Services services() {
        BatchSearch::Services s;
        s.scan = [this](const std::string& file) {
            scanned.push_back(file);
            return ScanOutcome{static_cast<int>(scanned.size()), std::nullopt, false};
        };
        return s;
    }
};

int depthOf(const std::string& path, const fs::path& root) {
    const std::string rel = path.substr(root.string().size());
    return static_cast<int>(std::count(rel.begin(), rel.end(), '/'));
}

}  // namespace

TEST(BatchPattern, WindowsPatternsIgnoreCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"a.exe", "*.EXE", true},      {"A.EXE", "*.exe", true},     {"a.exe.txt", "*.EXE", false},
        {"README", "*.*", true},       {"a.b.c", "*.*", true},       {"README", "*.EXE", false},
        {"x.dll", "?.DLL", true},      {"xy.dll", "?.DLL", false},   {"sound.wav", "s*d.WAV", true},
        {"exe", "*.EXE", false},       {"", "*", true},              {"abc", "a*c*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(BatchSearchWalk, GeneratedTreeYieldsExactlyItsFilesBreadthFirst) {
    TempDir dir;
    const fs::path root = dir / "root";
    for (const char* f : {"a.exe", "b.EXE", "README", "notes.txt", ".hidden.exe", "sub1/c.exe", "sub1/deep/d.exe",
                          "sub1/deep/deeper/x.exe", "sub2/e.exe", "ro/f.exe", ".dotdir/g.exe"}) {
        writeFile(root / f, "data");
    }
    ASSERT_EQ(::mkfifo((root / "pipe.exe").c_str(), 0644), 0);
    fs::create_symlink(root / "a.exe", root / "link.exe");
    fs::create_symlink(root, root / "sub2" / "loop");  // a link loop
    fs::create_symlink(root / "sub1", root / "tosub1");
    fs::create_symlink("loop2.exe", root / "loop1.exe");  // link loops: no file, no folder
    fs::create_symlink("loop1.exe", root / "loop2.exe");
    fs::create_symlink("selfdir", root / "sub1" / "selfdir");
    ::chmod((root / "ro").c_str(), 0555);

    Walk walk;
    BatchSearch search(walk.services());
    ASSERT_TRUE(search.dirscan(root.string(), "*.EXE", true));
    EXPECT_EQ(search.state(), BatchSearch::Idle);
    const std::set<std::string> expected = {(root / "a.exe").string(),           (root / "b.EXE").string(),
                                            (root / "link.exe").string(),        (root / "sub1/c.exe").string(),
                                            (root / "sub2/e.exe").string(),      (root / "sub1/deep/d.exe").string(),
                                            (root / "sub1/deep/deeper/x.exe").string()};
    EXPECT_EQ(std::set<std::string>(walk.scanned.begin(), walk.scanned.end()), expected);
    EXPECT_EQ(walk.scanned.size(), expected.size());  // each once: no link followed into a folder
    for (std::size_t i = 1; i < walk.scanned.size(); ++i)
        EXPECT_LE(depthOf(walk.scanned[i - 1], root), depthOf(walk.scanned[i], root)) << walk.scanned[i];

    Walk all;
    BatchSearch everything(all.services());
    everything.dirscan(root.string(), "*.*", false);
    EXPECT_EQ(std::set<std::string>(all.scanned.begin(), all.scanned.end()),
              (std::set<std::string>{(root / "a.exe").string(), (root / "b.EXE").string(), (root / "README").string(),
                                     (root / "notes.txt").string(), (root / "link.exe").string()}));
    ::chmod((root / "ro").c_str(), 0755);
}

// 一括検索's pattern (対象拡張子) is typed as text and was matched against the names' bytes: 表*.WAV
// found nothing in a folder holding 表1.WAV in CP932 bytes (95 5c 31 2e 57 41 56), which *.WAV
// lists; and a name with a lone first byte before its dot (89 2e) took the dot for a second byte,
// so *.wav did not list it. A pattern matches names as they read, in either code.
TEST(BatchSearchWalk, APatternMatchesNamesAsTheyReadInEitherCode) {
    TempDir dir;
    const fs::path root = dir / "root";
    for (const char* f : {"\x95\x5c" "1.WAV", "表2.wav", "\x95\x5b" "3.WAV", "x.WAV", "\x89.WAV"}) writeFile(root / f, "data");
    struct Case {
        const char* pattern;
        std::set<std::string> scanned;
    };
    const Case cases[] = {
        {"表*.WAV", {"\x95\x5c" "1.WAV", "表2.wav"}},
        {"*.wav", {"\x95\x5c" "1.WAV", "表2.wav", "\x95\x5b" "3.WAV", "x.WAV", "\x89.WAV"}},
        {"?.WAV", {"x.WAV", "\x89.WAV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Walk walk;
        BatchSearch search(walk.services());
        ASSERT_TRUE(search.dirscan(root.string(), c.pattern, false));
        std::set<std::string> expected;
        for (const std::string& name : c.scanned) expected.insert((root / name).string());
        EXPECT_EQ(std::set<std::string>(walk.scanned.begin(), walk.scanned.end()), expected);
    }
}

// A folder the user may not enter is passed by: the walk goes on with the folders after it.
TEST(BatchSearchWalk, AFolderOneMayNotEnterIsPassedBy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder: this needs an ordinary user";
    TempDir dir;
    const fs::path root = dir / "root";
    for (const char* f : {"a.exe", "a_locked/hidden.exe", "b/c.exe", "b/z_locked/deeper.exe"}) writeFile(root / f, "data");
    // Writable, so not read-only, and not listable: opening it fails.
    for (const char* locked : {"a_locked", "b/z_locked"}) ::chmod((root / locked).c_str(), 0300);

    Walk walk;
    BatchSearch search(walk.services());
    ASSERT_TRUE(search.dirscan(root.string(), "*.*", true));
    EXPECT_EQ(walk.scanned, (std::vector<std::string>{(root / "a.exe").string(), (root / "b/c.exe").string()}));
    for (const char* locked : {"a_locked", "b/z_locked"}) ::chmod((root / locked).c_str(), 0755);
}

TEST(BatchSearchWalk, StopEndsAWalkWithoutMatchesAndRefusesASecondRun) {
    TempDir dir;
    for (int i = 0; i < 40; ++i) writeFile(dir / ("f" + std::to_string(i)) / "nothing.txt", "x");
    Walk walk;
    auto services = walk.services();
    int listed = 0;
    services.list = [&](const std::string& folder) {
        ++listed;
        return ListFolder(folder);
    };
    BatchSearch* self = nullptr;
    bool nestedStarted = true;
    services.pumpEvents = [&] {
        nestedStarted = self->dirscan(dir.path().string(), "*.*", true);  // a second click while running
        self->requestStop();
    };
    BatchSearch search(services);
    self = &search;
    ASSERT_TRUE(search.dirscan(dir.path().string(), "*.EXE", true));
    EXPECT_FALSE(nestedStarted);
    EXPECT_EQ(listed, 1);  // the start folder only
    EXPECT_EQ(search.state(), BatchSearch::Idle);
    EXPECT_TRUE(walk.scanned.empty());
}

TEST(BatchSearchWalk, FindsEqualScanningEachFileAlone) {
    TempDir dir;
    const std::string w1 = soxWave(dir, "w1.wav", "8000"), w2 = soxWave(dir, "w2.wav", "11025");
    const std::string carrier = readFile("/bin/true");
    ASSERT_FALSE(carrier.empty());
    writeFile(dir / "tree/prog.exe", carrier + w1 + carrier.substr(0, 333) + w2);
    writeFile(dir / "tree/sub/two.exe", w2 + carrier);
    writeFile(dir / "tree/sub/plain.exe", carrier);
    writeFile(dir / "tree/sub/skip.dll", w1);

    FoundTable table;
    std::vector<std::string> shown;
    std::vector<int> counts;
    BatchSearch::Services s;
    s.scan = [&](const std::string& file) { return ScanWaveData(table, file); };
    s.showFile = [&](const std::string& file) { shown.push_back(file); };
    s.showCount = [&](int n) { counts.push_back(n); };
    BatchSearch search(s);
    ASSERT_TRUE(search.dirscan(dir.str("tree"), "*.exe", true));
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(counts.back(), 3);

    FoundTable alone;
    for (const auto& f : shown) ScanWaveData(alone, f);
    ASSERT_EQ(table.count(), alone.count());
    for (int i = 1; i <= table.count(); ++i) {
        EXPECT_EQ(table.entry(i)->FileName, alone.entry(i)->FileName);
        EXPECT_EQ(table.entry(i)->Address, alone.entry(i)->Address);
        EXPECT_EQ(table.entry(i)->SampleRate, alone.entry(i)->SampleRate);
    }
    EXPECT_EQ(CheckSearchFolder("  "), kSearchNoFolderText);
    EXPECT_EQ(CheckSearchFolder(dir.str("missing")), kSearchBadFolderText);
    EXPECT_EQ(CheckSearchFolder(dir.str("tree/prog.exe")), kSearchBadFolderText);
    EXPECT_EQ(CheckSearchFolder(" " + dir.str("tree") + " "), std::nullopt);
}

// A walk whose finds passed 32,767 dropped the rest without a word (a later file's find simply
// missing); it says so once, as opening a single file does, also when one file filled the
// table exactly and the next holds a find.
TEST(BatchSearchWalk, FindsPastAFullTableAreLeftOutWithOneMessage) {
    const std::string header("RIFF\x1a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0", 34);
    for (const int headers : {33000, FoundTable::kMaxEntries}) {
        SCOPED_TRACE(headers);
        TempDir dir;
        std::string many;
        for (int i = 0; i < headers; ++i) many += header;
        writeFile(dir / "many.bin", many);
        soxWave(dir, "other.wav", "8000");
        FoundTable table;
        std::vector<std::string> told;
        BatchSearch::Services s;
        s.list = [](const std::string&) { return FolderListing{{"many.bin", "other.wav"}, {}}; };
        s.scan = [&](const std::string& file) { return ScanWaveData(table, file); };
        s.showFindsLeftOut = [&](const std::string& text) { told.push_back(text); };
        BatchSearch search(s);
        ASSERT_TRUE(search.dirscan(dir.path().string(), "*.*", false));
        ASSERT_TRUE(search.dirscan(dir.path().string(), "*.*", false));  // the same table again: said already
        EXPECT_EQ(table.count(), FoundTable::kMaxEntries);
        EXPECT_EQ(told, std::vector<std::string>{std::string(kFindsLeftOutText)});
    }
}

// A SIGTERM during a walk closed the form but the walk went on over the whole tree; once the
// program is ending the walk stops at its next file, also when the end came inside a box.
TEST(BatchSearchWalk, AWalkStopsAtItsNextFileOnceTheProgramEnds) {
    enum class When { AfterAScan, InTheErrorBox };
    for (const When when : {When::AfterAScan, When::InTheErrorBox}) {
        SCOPED_TRACE(static_cast<int>(when));
        bool ending = false;
        std::vector<std::string> scanned;
        BatchSearch::Services s;
        s.list = [](const std::string& folder) {
            return folder.ends_with("sub/") ? FolderListing{{"c.exe"}, {}} : FolderListing{{"a.exe", "b.exe"}, {"sub"}};
        };
        s.scan = [&](const std::string& file) {
            scanned.push_back(file);
            if (when == When::AfterAScan) ending = true;
            ScanOutcome outcome;
            if (when == When::InTheErrorBox) outcome.error = ScanError{ScanFailure{ScanFailure::Kind::ReadFailed, 5, 0}};
            return outcome;
        };
        s.showScanError = [&](const std::string&) { ending = true; };
        s.ending = [&] { return ending; };
        BatchSearch search(s);
        ASSERT_TRUE(search.dirscan("/tree", "*.exe", true));
        EXPECT_EQ(scanned, std::vector<std::string>{"/tree/a.exe"});
        EXPECT_FALSE(search.running());
    }
}

namespace {

// A table of finds over WAVE data made by sox, and a save run with scripted answers.
class BatchSaveRun : public ::testing::Test {
protected:
    void SetUp() override {
        waves = {soxWave(dir, "a.wav", "8000"), soxWave(dir, "b.wav", "11025"), soxWave(dir, "c.wav", "22050")};
        writeFile(dir / "src/prog.exe", "MZ head " + waves[0] + "gap" + waves[1] + "gap" + waves[2] + "tail");
        ScanWaveData(table, dir.str("src/prog.exe"));
        ASSERT_EQ(table.count(), 3);
        fs::create_directory(dir / "out");
    }

    BatchSave::Services services() {
        BatchSave::Services s;
        s.write = [this](int entry, const std::string& target) { return ExtractWave(table, entry, target); };
        s.ask = [this](const std::string& question) {
            questions.push_back(question);
            const auto a = answers.empty() ? BatchSave::Answer::Cancel : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        };
        s.message = [this](const std::string& text, BoxIcon icon) { messages.push_back({text, icon}); };
        s.progress = [this](int percent) { bar.push_back(percent); };
        return s;
    }

    SaveRequest request(SameName choice, const std::string& number = "7") {
        return SaveRequest{dir.str("out"), "samp", number, choice};
    }
    std::string out(const std::string& name) { return readFile(dir / "out" / name); }
    bool done() const {
        return std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.first == kSaveDoneText; });
    }
    // The run closed as every run does: the end message last, the bar full and then back at 0.
    bool closed() const {
        return !messages.empty() && messages.back() == std::pair(std::string(kSaveDoneText), BoxIcon::Information) &&
               bar.size() >= 2 && bar[bar.size() - 2] == 100 && bar.back() == 0;
    }

    TempDir dir;
    std::vector<std::string> waves;
    FoundTable table;
    std::vector<BatchSave::Answer> answers;
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, BoxIcon>> messages;
    std::vector<int> bar;
};

}  // namespace

TEST_F(BatchSaveRun, NumberedFilesEqualTheirOriginals) {
    BatchSave save(table, services());
    std::vector<std::string> samples;
    auto s = services();
    s.showSample = [&](const std::string& name) { samples.push_back(name); };
    BatchSave shown(table, s);
    ASSERT_EQ(shown.run(request(SameName::Ask)), BatchSave::Ending::Complete);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "samp000" + std::to_string(7 + i) + ".WAV";
        EXPECT_EQ(out(name), waves[static_cast<std::size_t>(i)]) << name;
        const auto soxi = runTool({"soxi", "-t", dir.str("out/" + name)});
        EXPECT_EQ(soxi.exitCode, 0) << soxi.err;
    }
    EXPECT_EQ(samples.front(), dir.str("out/samp0007.WAV"));
    EXPECT_TRUE(done());
    EXPECT_EQ(bar, (std::vector<int>{33, 66, 100, 100, 0}));
    EXPECT_TRUE(questions.empty());
}

TEST_F(BatchSaveRun, TakenNamesByChoice) {
    // 無視: the first entry goes to 0008.
    writeFile(dir / "out/samp0007.WAV", "kept");
    ASSERT_EQ(BatchSave(table, services()).run(request(SameName::Skip)), BatchSave::Ending::Complete);
    EXPECT_EQ(out("samp0007.WAV"), "kept");
    EXPECT_EQ(out("samp0008.WAV"), waves[0]);
    EXPECT_EQ(out("samp0010.WAV"), waves[2]);

    // ユーザーに確認: No moves on, Yes overwrites, Cancel ends the run.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    for (const char* n : {"samp0007.WAV", "samp0008.WAV", "samp0010.WAV"}) writeFile(dir / "out" / n, "old");
    answers = {BatchSave::Answer::No, BatchSave::Answer::Yes, BatchSave::Answer::Cancel};
    messages.clear();
    ASSERT_EQ(BatchSave(table, services()).run(request(SameName::Ask)), BatchSave::Ending::Cancelled);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], "同一ファイル名がありました。\n" + dir.shown("out/samp0007.WAV") + "ファイルに上書きしますか?");
    EXPECT_EQ(out("samp0007.WAV"), "old");
    EXPECT_EQ(out("samp0008.WAV"), waves[0]);
    EXPECT_EQ(out("samp0009.WAV"), waves[1]);
    EXPECT_EQ(out("samp0010.WAV"), "old");
    EXPECT_TRUE(closed());

    // 処理を中断
    messages.clear();
    ASSERT_EQ(BatchSave(table, services()).run(request(SameName::Stop)), BatchSave::Ending::StopChoice);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, kSaveStopChoiceText);
    EXPECT_EQ(messages[0].second, BoxIcon::Critical);

    // 上書き
    messages.clear();
    ASSERT_EQ(BatchSave(table, services()).run(request(SameName::Overwrite)), BatchSave::Ending::Complete);
    EXPECT_EQ(out("samp0007.WAV"), waves[0]);
    EXPECT_TRUE(done());
}

TEST_F(BatchSaveRun, OverwriteNeverReplacesASourceNorTheRunsOwnFiles) {
    // The sources are samp0000..0002.WAV in the target folder itself.
    FoundTable own;
    for (int i = 0; i < 3; ++i) {
        const fs::path f = dir / "out" / ("samp000" + std::to_string(i) + ".WAV");
        writeFile(f, waves[static_cast<std::size_t>(i)]);
        ScanWaveData(own, f.string());
    }
    ASSERT_EQ(own.count(), 3);
    auto s = services();
    s.write = [&](int entry, const std::string& target) { return ExtractWave(own, entry, target); };
    ASSERT_EQ(BatchSave(own, s).run(request(SameName::Overwrite, "0")), BatchSave::Ending::Complete);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out("samp000" + std::to_string(i) + ".WAV"), waves[static_cast<std::size_t>(i)]);
        EXPECT_EQ(out("samp000" + std::to_string(i + 3) + ".WAV"), waves[static_cast<std::size_t>(i)]);
    }

    // Every one of the 10,000 names taken: the run says so and stops.
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "full%04d.WAV", i);
        writeFile(dir / "out" / name, "");
    }
    messages.clear();
    SaveRequest full = request(SameName::Skip, "0");
    full.base = "full";
    ASSERT_EQ(BatchSave(table, services()).run(full), BatchSave::Ending::NoNameLeft);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, kSaveNoNameLeftText);
    EXPECT_TRUE(closed());
}

// A run ended by 中断, Cancel, the "処理を中断" choice or a failed write used to end without
// "一括保存が終了しました" and left the bar where it stood; every ending closes the same way.
TEST_F(BatchSaveRun, EveryEndingShowsTheEndMessageAndEmptiesTheBar) {
    enum class Setup { Plain, NameTaken, WriteFails, StopPressed };
    struct Case {
        Setup setup;
        SameName choice;
        BatchSave::Ending ending;
    };
    const Case cases[] = {
        {Setup::Plain, SameName::Ask, BatchSave::Ending::Complete},
        {Setup::NameTaken, SameName::Ask, BatchSave::Ending::Cancelled},
        {Setup::NameTaken, SameName::Stop, BatchSave::Ending::StopChoice},
        {Setup::WriteFails, SameName::Ask, BatchSave::Ending::WriteFailed},
        {Setup::StopPressed, SameName::Ask, BatchSave::Ending::StopRequested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (c.setup == Setup::NameTaken) writeFile(dir / "out/samp0008.WAV", "old");
        messages.clear();
        bar.clear();
        answers = {BatchSave::Answer::Cancel};
        auto s = services();
        if (c.setup == Setup::WriteFails) {
            s.write = [](int, const std::string&) {
                return std::expected<void, ExtractError>(std::unexpected(ExtractError{ExtractError::Kind::WriteFailed, 28}));
            };
        }
        BatchSave* self = nullptr;
        if (c.setup == Setup::StopPressed) s.pumpEvents = [&self] { self->requestStop(); };  // 中断 after the first write
        BatchSave run(table, s);
        self = &run;
        EXPECT_EQ(run.run(request(c.choice)), c.ending);
        EXPECT_TRUE(closed()) << (messages.empty() ? std::string("no message") : messages.back().first);
        EXPECT_FALSE(run.running());
    }
}

// A SIGTERM during a save run closed the form but the run went on writing every find; once the
// program is ending the run stops before its next file and says nothing more (nobody is left
// to read "一括保存が終了しました"), also when the end came inside the same-name question.
TEST_F(BatchSaveRun, ARunStopsSilentlyBeforeItsNextFileOnceTheProgramEnds) {
    enum class When { AfterAWrite, InTheQuestion };
    for (const When when : {When::AfterAWrite, When::InTheQuestion}) {
        SCOPED_TRACE(static_cast<int>(when));
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        writeFile(dir / "out/samp0008.WAV", "old");
        messages.clear();
        bar.clear();
        bool ending = false;
        auto s = services();
        if (when == When::AfterAWrite) s.pumpEvents = [&] { ending = true; };
        s.ask = [&](const std::string&) {
            ending = true;
            return BatchSave::Answer::No;  // what a box closed by the end answers
        };
        s.ending = [&] { return ending; };
        BatchSave run(table, s);
        EXPECT_EQ(run.run(request(SameName::Ask)), BatchSave::Ending::Abandoned);
        EXPECT_EQ(out("samp0007.WAV"), waves[0]);
        EXPECT_EQ(out("samp0008.WAV"), "old");
        EXPECT_FALSE(fs::exists(dir / "out/samp0009.WAV"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2) << "no file left half-written";
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(bar.back(), 0);
        EXPECT_FALSE(run.running());
    }
}

TEST_F(BatchSaveRun, ManyEntriesFailuresStopsAndChecks) {
    // 150 entries fill the bar to 100.
    FoundTable many;
    std::string body;
    for (int i = 0; i < 150; ++i) body += waves[static_cast<std::size_t>(i % 3)] + "pad";
    writeFile(dir / "src/many.exe", body);
    ScanWaveData(many, dir.str("src/many.exe"));
    ASSERT_EQ(many.count(), 150);
    auto s = services();
    int writes = 0;
    s.write = [&](int entry, const std::string& target) {
        ++writes;
        return ExtractWave(many, entry, target);
    };
    ASSERT_EQ(BatchSave(many, s).run(request(SameName::Ask, "10000")), BatchSave::Ending::Complete);
    EXPECT_EQ(writes, 150);
    EXPECT_EQ(bar[bar.size() - 3], 100);
    EXPECT_EQ(out("samp0000.WAV"), waves[0]);  // 10000 keeps its last four digits
    EXPECT_EQ(out("samp0149.WAV"), waves[149 % 3]);

    // A failed write: the extractor's message, the question, and the end.
    messages.clear();
    bar.clear();
    auto failing = services();
    failing.write = [](int, const std::string&) { return std::expected<void, ExtractError>(std::unexpected(ExtractError{ExtractError::Kind::WriteFailed, 28})); };
    ASSERT_EQ(BatchSave(table, failing).run(request(SameName::Ask, "500")), BatchSave::Ending::WriteFailed);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].first.ends_with(dir.shown("src/prog.exe") + " -> " + dir.shown("out/samp0500.WAV"))) << messages[0].first;
    EXPECT_EQ(messages[1].first, kSaveWriteFailedText);
    EXPECT_EQ(messages[1].second, BoxIcon::Question);
    EXPECT_TRUE(closed());

    // A stop request during the run; a second run refused while one goes on.
    BatchSave* self = nullptr;
    std::optional<BatchSave::Ending> nested = BatchSave::Ending::Complete;
    auto stopping = services();
    stopping.pumpEvents = [&] {
        nested = self->run(request(SameName::Overwrite, "600"));
        self->requestStop();
    };
    BatchSave stopped(table, stopping);
    self = &stopped;
    messages.clear();
    EXPECT_EQ(stopped.run(request(SameName::Overwrite, "700")), BatchSave::Ending::StopRequested);
    EXPECT_EQ(nested, std::nullopt);
    EXPECT_TRUE(fs::exists(dir / "out/samp0700.WAV"));
    EXPECT_FALSE(fs::exists(dir / "out/samp0701.WAV"));
    EXPECT_FALSE(fs::exists(dir / "out/samp0600.WAV"));
    EXPECT_TRUE(done());
    EXPECT_FALSE(stopped.running());

    struct Check {
        SaveRequest r;
        std::optional<std::string_view> text;
        int box;
    };
    const Check checks[] = {
        {{"", "samp", "0"}, kSaveNoFolderText, 0},
        {{dir.str("missing"), "samp", "0"}, kSaveBadFolderText, 0},
        {{dir.str("out"), "", "0"}, kSaveNoBaseText, 1},
        {{dir.str("out"), "samp", "abc"}, kSaveBadNumberText, 2},
        {{dir.str("out"), "samp", "-1"}, kSaveBadNumberText, 2},
        {{dir.str("out"), "samp", "32768"}, kSaveBadNumberText, 2},
        {{dir.str("out"), "samp", "7x"}, kSaveBadNumberText, 2},
        {{dir.str("out"), "samp", "32767"}, std::nullopt, 0},
    };
    for (const auto& c : checks) {
        const auto refusal = CheckSaveRequest(c.r);
        EXPECT_EQ(refusal ? std::optional<std::string_view>(refusal->text) : std::nullopt, c.text) << c.r.number;
        if (refusal) {
            EXPECT_EQ(refusal->box, c.box);
        }
    }
    EXPECT_EQ(SaveTargetName("C:\\OUT", "samp", "7", PathStyle::Windows), "C:\\OUT\\samp0007.WAV");
    EXPECT_EQ(SaveTargetName("/out/", "samp", "12345"), "/out/samp2345.WAV");
    EXPECT_EQ(SaveTargetName("/out", "b", ""), "/out/b0000.WAV");
}
