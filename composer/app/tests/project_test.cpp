// Projects without windows: the 9,442-byte file read back by Python's cp932 codec, short, long
// and unterminated files, members found beside a moved project, the leaving of a project over
// a fake list of open song parts with scripted answers, and a save that fails.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/app/tests/python_ini.h"
#include "composer/app/tests/writer_rights.h"
#include "composer/document/file_names.h"
#include "platform/profile/profile.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

using namespace qor;
namespace fs = std::filesystem;
using platform::text::toCp932;
using testsupport::TempDir;

namespace {

using Answer = ProjectHost::Answer;

// A path as the project's fields and qor.ini keep it, as the project dialog hands them over.
std::string stored(const fs::path& path) { return StoredPath(path).value_or("(no CP932 form)"); }

// The player's and the humming tool's hold on a song part.
struct BusyHost : SongPartHost {
    bool playing = false;
    std::vector<std::string> shown;
    bool IsDocumentPlaying(const CQorDoc&) override { return playing; }
    void ShowMessage(std::string_view m) override { shown.emplace_back(m); }
};

struct FakeSong {
    std::unique_ptr<BusyHost> busy = std::make_unique<BusyHost>();
    std::unique_ptr<CQorDoc> doc;
    std::string title;
    bool minimised = false;
};

// The open song parts and the user: answers come from a queue, saves from flags.
class FakeProjectHost : public ProjectHost {
public:
    std::vector<FakeSong> songs;
    std::deque<Answer> answers;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
    std::vector<std::string> causes;  // of the failures among the messages
    std::vector<std::pair<fs::path, bool>> opened;
    bool saveWorks = true;
    std::optional<fs::path> newName;  // the save dialog's choice for a new song part
    std::string title;

    std::vector<CQorDoc*> OpenDocuments() override {
        std::vector<CQorDoc*> docs;
        for (FakeSong& s : songs) docs.push_back(s.doc.get());
        return docs;
    }
    FakeSong& of(const CQorDoc& doc) {
        for (FakeSong& s : songs)
            if (s.doc.get() == &doc) return s;
        throw std::logic_error("not open");
    }
    bool IsMinimised(const CQorDoc& doc) override { return of(doc).minimised; }
    std::string TitleOf(const CQorDoc& doc) override { return of(doc).title; }
    Answer Ask(const std::string& text) override {
        asked.push_back(text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return Answer::Cancel;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool Save(CQorDoc& doc) override { return saveWorks && doc.OnSaveDocument(doc.GetPathName()).has_value(); }
    std::optional<fs::path> SaveNew(CQorDoc& doc) override {
        if (!newName || !saveWorks || !doc.OnSaveDocument(*newName)) return std::nullopt;
        return newName;
    }
    void Close(CQorDoc& doc) override {
        std::erase_if(songs, [&](const FakeSong& s) { return s.doc.get() == &doc; });
    }
    bool OpenSong(const fs::path& path, bool minimised) override {
        opened.emplace_back(path, minimised);
        return fs::exists(path);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowFailure(const std::string& text, const std::string& cause) override {
        messages.push_back(text);
        causes.push_back(cause);
    }
    void SetTitle(const std::string& text) override { title = text; }
};

LineRecord noteLine() {
    LineRecord l;
    InitLine(l, DefaultSongSettings());
    l.kindDots = kQuarterNote;
    return l;
}

fs::path writeSongFile(const fs::path& path, int lines = 1) {
    std::vector<LineRecord> records(static_cast<std::size_t>(lines), noteLine());
    EXPECT_TRUE(WriteSongFile(path, DefaultSongSettings(), records));
    return path;
}

struct SongSpec {
    const char* name;  // nullptr: a new song part
    bool modified = false;
    int lines = 1;
    bool minimised = false;
    bool playing = false;
};

FakeSong makeSong(const TempDir& dir, const SongSpec& spec, int index) {
    FakeSong s;
    s.doc = std::make_unique<CQorDoc>(s.busy.get());
    s.busy->playing = spec.playing;
    s.minimised = spec.minimised;
    if (spec.name) {
        EXPECT_TRUE(s.doc->OnOpenDocument(writeSongFile(dir / spec.name, spec.lines)));
    } else {
        EXPECT_TRUE(s.doc->OnNewDocument());
        for (int i = 0; i < spec.lines; ++i) s.doc->InsertLine(i, noteLine());
        s.title = "NONAME" + std::to_string(index + 1);
    }
    s.doc->SetModifiedFlag(spec.modified);
    return s;
}

std::vector<std::uint8_t> fileBytes(const fs::path& p) { return testsupport::readBytes(p); }

}  // namespace

TEST(QorProjectFile, WrittenImageIsExactAndPythonDecodesItsFields) {
    ProjectData data;
    data.members[0] = toCp932("/home/user/曲/メロディ.QOR");
    data.members[15] = toCp932("C:\\SONG\\表示.QOR");  // 表 ends in a '\' byte
    data.entries[0] = {toCp932("/home/user/曲/メロディ.QOR"), 1};
    data.entries[1] = {toCp932("/tmp/b.qor"), 0};
    data.title = toCp932("ﾀｲﾄﾙ 夏の歌");
    auto bytes = EncodeProject(data);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), kProjectFileSize);
    EXPECT_EQ(DecodeProject(*bytes), data);

    TempDir dir;
    const fs::path file = dir / "ABC.PRJ";
    testsupport::writeBytes(file, *bytes);
    const char* script =
        "import struct, sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "assert len(b) == 9442, len(b)\n"
        "z = lambda s: s[:s.index(b'\\0')].decode('cp932')\n"
        "out = [z(b[0:260]), z(b[15*260:16*260]), z(b[4160:4420]), str(struct.unpack('<H', b[4420:4422])[0]),\n"
        "       z(b[4422:4682]), str(struct.unpack('<H', b[4682:4684])[0]), z(b[4684:4944]) or '-', z(b[9400:9442])]\n"
        "sys.stdout.buffer.write('|'.join(out).encode('utf-8'))\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "/home/user/曲/メロディ.QOR|C:\\SONG\\表示.QOR|/home/user/曲/メロディ.QOR|1|/tmp/b.qor|0|-|ﾀｲﾄﾙ 夏の歌");
}

TEST(QorProjectFile, ShortLongAndUnterminatedImages) {
    std::vector<std::uint8_t> image(kProjectFileSize, 'A');  // no terminator anywhere
    auto data = DecodeProject(image);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->members[3], std::string(kProjectPathMax, 'A'));
    EXPECT_EQ(data->entries[19].path, std::string(kProjectPathMax, 'A'));
    EXPECT_EQ(data->entries[19].flag, 0x4141);
    EXPECT_EQ(data->title, std::string(kProjectTitleMax, 'A'));
    // A double-byte character across the end of the field is not split.
    std::vector<std::uint8_t> split(kProjectFileSize, 0);
    for (std::size_t i = 0; i < 260; i += 2) {
        split[i] = 0x95;
        split[i + 1] = 0x5C;
    }
    auto cut = DecodeProject(split);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->members[0].size(), 258u);
    // An empty entry ends the list: what follows it is not read.
    std::vector<std::uint8_t> gap(kProjectFileSize, 0);
    gap[kProjectEntriesOffset + kTrackEntrySize] = 'x';
    EXPECT_TRUE(DecodeProject(gap)->entries[1].path.empty());

    EXPECT_FALSE(DecodeProject(std::span(image).first(kProjectFileSize - 1)));
    image.push_back(0);
    EXPECT_FALSE(DecodeProject(image));
    // A lead byte without its trail: a path field keeps it (a name on disk may be such bytes),
    // the title is no CP932 text then.
    std::vector<std::uint8_t> bad(kProjectFileSize, 0);
    bad[0] = 0x81;
    ASSERT_TRUE(DecodeProject(bad));
    EXPECT_EQ(DecodeProject(bad)->members[0], "\x81");
    bad[kProjectTitleOffset] = 0x81;
    EXPECT_FALSE(DecodeProject(bad));

    ProjectData tooLong;
    tooLong.title = std::string(41, 'T');
    EXPECT_FALSE(EncodeProject(tooLong));
}

TEST(QorProjectFile, PathParts) {
    EXPECT_EQ(GetFileNameOffset(""), 0u);
    EXPECT_EQ(GetFileNameOffset("A.QOR"), 0u);
    EXPECT_EQ(GetFileNameOffset("C:\\SONG\\A.QOR"), 8u);
    EXPECT_EQ(GetFileNameOffset("/x/y\\z/A.QOR"), 7u);
    // The trail byte of 表 (0x95 0x5C) is no separator.
    EXPECT_EQ(GetFileNameOffset(toCp932("C:\\曲\\表.QOR")), 6u);
    EXPECT_EQ(MakePathBeside("/p/ABC.PRJ", "C:\\SONG\\A.QOR"), fs::path("/p/A.QOR"));
    EXPECT_EQ(ProjectWindowTitle("", "t"), "キルネ");
    EXPECT_EQ(ProjectWindowTitle("/p/ABC.PRJ", "ABC"), "キルネ - ABC.PRJ <ABC>");
    EXPECT_EQ(ProjectWindowTitle("/p/ABC.PRJ", ""), "キルネ - ABC.PRJ");
    EXPECT_FALSE(ProjectFieldBytes(std::string(41, 'a'), kProjectTitleMax));
    EXPECT_FALSE(ProjectFieldBytes("😀", kProjectTitleMax));
    EXPECT_EQ(ProjectFieldBytes("表", kProjectTitleMax), toCp932("表"));

    std::array<TrackEntry, 5> entries{{{"a", 0}, {"b", 1}, {"c", 0}, {"d", 1}, {"e", 0}}};
    SortTrackEntries(entries);
    std::string order;
    for (const TrackEntry& e : entries) order += e.path;
    EXPECT_EQ(order, "bdace");
}

class QorProjectSession : public ::testing::Test {
protected:
    TempDir dir;
    fs::path ini = dir / "config" / "qor.ini";
    FakeProjectHost host;
    ProjectSession session{host, ini};

    QorProjectSession() { fs::create_directories(ini.parent_path()); }

    std::string key() { return platform::profile::readProfileString(ini, kProjectSection, kProjectFileKey, "<none>"); }
    // A project file of `members` (relative to dir) and `title`.
    fs::path writeProject(const std::string& name, const std::vector<std::string>& members, const std::string& title) {
        ProjectData d;
        for (std::size_t i = 0; i < members.size(); ++i) d.members[i] = toCp932(members[i]);
        d.title = toCp932(title);
        const fs::path p = dir / name;
        testsupport::writeBytes(p, *EncodeProject(d));
        return p;
    }
};

TEST_F(QorProjectSession, LeavingAProject) {
    struct Case {
        const char* name;
        std::vector<SongSpec> songs;
        std::vector<Answer> answers;
        bool saveWorks;
        bool left;                         // the project was left and saved
        std::vector<std::string> entries;  // file names with "*" for a minimised window
        int stillOpen;
        int questions;
    };
    // 21 open named song parts: the first 20 are stored, minimised ones first.
    std::vector<SongSpec> named;
    std::vector<std::string> odd, even;
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 21; ++i) n.push_back("s" + std::to_string(i) + ".qor");
        return n;
    }();
    for (int i = 0; i < 21; ++i) {
        named.push_back({names[static_cast<std::size_t>(i)].c_str(), false, 1, i % 2 == 1, false});
        if (i < 20) (i % 2 == 1 ? odd : even).push_back(names[static_cast<std::size_t>(i)] + (i % 2 == 1 ? "*" : ""));
    }
    std::vector<std::string> twenty = odd;
    twenty.insert(twenty.end(), even.begin(), even.end());

    const std::vector<Case> cases = {
        {"21 windows store 20", named, {}, true, true, twenty, 0, 0},
        {"unmodified without lines is not recorded", {{"empty.qor", false, 0}, {"full.qor", false, 2, true}}, {}, true, true,
         {"full.qor*"}, 0, 0},
        {"no to a modified song records it, no to a new one records nothing",
         {{"mod.qor", true}, {nullptr, true}}, {Answer::No, Answer::No}, true, true, {"mod.qor"}, 0, 2},
        {"yes saves both, the new one under its chosen name",
         {{"mod.qor", true}, {nullptr, true}}, {Answer::Yes, Answer::Yes}, true, true, {"mod.qor", "chosen.qor"}, 0, 2},
        {"cancel stops with the project current", {{"a.qor", false}, {"b.qor", true}, {"c.qor", true}},
         {Answer::Cancel}, true, false, {}, 2, 1},
        {"a failed save stops and keeps the song open", {{"b.qor", true}, {"c.qor", false}}, {Answer::Yes}, false, false, {}, 2, 1},
        {"a playing member refuses before anything is asked", {{"b.qor", true}, {"p.qor", false, 1, false, true}}, {}, true,
         false, {}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path prj = writeProject("LEAVE.PRJ", {"old.qor"}, "old");
        const auto before = fileBytes(prj);
        host = FakeProjectHost();
        session.StartUp();  // no key: no project
        session.NewProject(prj);  // the current project is LEAVE.PRJ, not yet rewritten
        ASSERT_TRUE(session.IsOpen());
        for (std::size_t i = 0; i < c.songs.size(); ++i) host.songs.push_back(makeSong(dir, c.songs[i], static_cast<int>(i)));
        host.answers.assign(c.answers.begin(), c.answers.end());
        host.saveWorks = c.saveWorks;
        host.newName = dir / "chosen.qor";

        session.CloseProject();
        EXPECT_EQ(static_cast<int>(host.asked.size()), c.questions);
        EXPECT_EQ(static_cast<int>(host.songs.size()), c.stillOpen);
        EXPECT_EQ(session.IsOpen(), !c.left);
        if (!c.left) {
            EXPECT_EQ(fileBytes(prj), before);
            EXPECT_EQ(session.GetProjectPath(), prj);
            for (FakeSong& s : host.songs) {
                if (s.busy->playing) {
                    EXPECT_EQ(s.busy->shown, std::vector<std::string>{std::string(kMessageStopBeforeClose)});
                }
            }
            // What was not saved keeps its edits.
            if (!c.saveWorks) {
                EXPECT_TRUE(host.songs[0].doc->IsModified());
            }
            continue;
        }
        EXPECT_EQ(key(), "");
        auto saved = DecodeProject(fileBytes(prj));
        ASSERT_TRUE(saved);
        std::vector<std::string> got;
        for (const TrackEntry& e : saved->entries)
            if (!e.path.empty()) got.push_back(fs::path(e.path).filename().string() + (e.flag == 1 ? "*" : ""));
        EXPECT_EQ(got, c.entries);
    }
}

TEST_F(QorProjectSession, ReopenedWindowsComeMinimisedFirstAndStartUpReadsTheKey) {
    const fs::path prj = dir / "ABC.PRJ";
    session.NewProject(prj);
    for (SongSpec spec : {SongSpec{"one.qor"}, SongSpec{"two.qor", false, 1, true}, SongSpec{"three.qor"}})
        host.songs.push_back(makeSong(dir, spec, 0));
    ASSERT_TRUE(session.SetMemberBytesAndTitle({stored(dir / "one.qor")}, "ABC"));
    EXPECT_EQ(host.title, "キルネ - ABC.PRJ <ABC>");
    ASSERT_TRUE(session.LeaveForExit());
    EXPECT_EQ(key(), dir.stored("ABC.PRJ"));

    FakeProjectHost next;
    ProjectSession again(next, ini);
    again.StartUp();
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(next.title, "キルネ - ABC.PRJ <ABC>");
    EXPECT_EQ(again.GetMemberPath(0), dir / "one.qor");
    const std::vector<std::pair<fs::path, bool>> expected = {
        {dir / "two.qor", true}, {dir / "one.qor", false}, {dir / "three.qor", false}};
    EXPECT_EQ(next.opened, expected);
    EXPECT_TRUE(next.messages.empty());
}

TEST_F(QorProjectSession, MovedOrWindowsMembersAreFoundBesideTheProject) {
    fs::create_directories(dir / "moved");
    writeSongFile(dir / "moved" / "Song A.QOR");
    writeSongFile(dir / "moved" / "b.qor");
    const fs::path prj = writeProject("moved/ABC.PRJ",
                                      {"/elsewhere/Song A.QOR", "C:\\SONG\\B.QOR", "C:\\SONG\\GONE.QOR", "", "/nowhere/x.qor"},
                                      "");
    session.OpenProject(prj);
    ASSERT_TRUE(session.IsOpen());
    EXPECT_EQ(session.GetMemberPath(0), dir / "moved" / "Song A.QOR");
    EXPECT_EQ(session.GetMemberPath(1), dir / "moved" / "b.qor");
    EXPECT_EQ(session.GetMemberPath(2), fs::path("C:\\SONG\\GONE.QOR"));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"プロジェクトメンバーファイル\nC:\\SONG\\GONE.QORは存在しません。",
                                                       "プロジェクトメンバーファイル\n/nowhere/x.qorは存在しません。"}));
    EXPECT_EQ(host.title, "キルネ - ABC.PRJ");
}

// Members kept in CP932 beside a project that holds them in CP932 bytes whose letters differ in
// case (ア.QOR as 83 41 2e 71 6f 72): the name was looked for in its UTF-8 form and compared by
// bytes, so 「プロジェクトメンバーファイル … は存在しません。」, while C.QOR found c.qor. A member's
// name finds an entry that reads as it, in either code. It was looked up in its UTF-8 form, which
// missed ﾃｽ.qor named in its CP932 bytes (c3 bd, which also read "ý"): it goes by its bytes.
TEST_F(QorProjectSession, MembersBesideTheProjectAreFoundAsTheirNamesReadInEitherCode) {
    fs::create_directories(dir / "moved");
    for (const char* name : {"\x83\x41.qor", "c.qor", "\x89\xcc.qor", "\xC3\xBD.qor"}) writeSongFile(dir / "moved" / name);
    ProjectData d;
    d.members[0] = "/old/\x83\x41.QOR";
    d.members[1] = "/old/C.QOR";
    d.members[2] = "C:\\OLD\\\x89\xcc.QOR";  // 歌 in CP932 bytes on disk, as stored
    const fs::path prj = dir / "moved" / "ABC.PRJ";
    testsupport::writeBytes(prj, *EncodeProject(d));
    session.OpenProject(prj);
    ASSERT_TRUE(session.IsOpen());
    EXPECT_EQ(session.GetMemberPath(0), dir / "moved" / "\x83\x41.qor");
    EXPECT_EQ(session.GetMemberPath(1), dir / "moved" / "c.qor");
    EXPECT_EQ(session.GetMemberPath(2), dir / "moved" / "\x89\xcc.qor");
    EXPECT_EQ(host.messages, std::vector<std::string>{});
    EXPECT_EQ(FileExistsBeside(prj, "C:\\OLD\\\xC3\xBD.QOR"), dir / "moved" / "\xC3\xBD.qor");
}

// A member kept as /old/x/89/B.QOR, in a folder whose name ends in a lone first byte: 89 took
// the '/' after it for its second byte, so the member's name was "\x89/B.QOR" and it was not
// found beside its project (「…/x/\uFFFD/B.QOR は存在しません。」).
TEST_F(QorProjectSession, AMemberInAFolderEndingInALoneFirstByteIsFoundBesideTheProject) {
    fs::create_directories(dir / "moved");
    writeSongFile(dir / "moved" / "B.QOR");
    ProjectData d;
    d.members[0] = "/old/x/\x89/B.QOR";
    const fs::path prj = dir / "moved" / "ABC.PRJ";
    testsupport::writeBytes(prj, *EncodeProject(d));
    session.OpenProject(prj);
    ASSERT_TRUE(session.IsOpen());
    EXPECT_EQ(session.GetMemberPath(0), dir / "moved" / "B.QOR");
    EXPECT_EQ(host.messages, std::vector<std::string>{});
}

// A missing member was named by reading its bytes as CP932 text, so a name kept in its UTF-8
// bytes (Ü, which CP932 lacks) showed as other characters.
TEST_F(QorProjectSession, AMissingMemberIsNamedAsItReads) {
    ProjectData d;
    d.members[0] = "/nowhere/\xC3\x9C.qor";
    d.members[1] = "/nowhere/\x89\xCC.qor";
    const fs::path prj = dir / "NAMES.PRJ";
    testsupport::writeBytes(prj, *EncodeProject(d));
    session.OpenProject(prj);
    ASSERT_TRUE(session.IsOpen());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"プロジェクトメンバーファイル\n/nowhere/Ü.qorは存在しません。",
                                                       "プロジェクトメンバーファイル\n/nowhere/歌.qorは存在しません。"}));
}

// The project file keeps a path on disk whose bytes are no CP932 text (ff fe) as they stand, but
// its reader refused every path field that was not CP932 text: the project it had written was
// "broken" at the next start.
TEST_F(QorProjectSession, APathWrittenAsItsBytesReadsBackAtTheNextStart) {
    const fs::path folder = dir / "\xFF\xFE";  // the project, its member and its window in it
    fs::create_directories(folder);
    writeSongFile(folder / "A.QOR");
    const fs::path prj = writeProject("\xFF\xFE/\xFF.PRJ", {"C:\\SONG\\A.QOR"}, "");
    session.OpenProject(prj);
    ASSERT_TRUE(session.IsOpen());
    ASSERT_EQ(session.GetMemberPath(0), folder / "A.QOR");
    host.songs.push_back(makeSong(dir, {"\xFF\xFE/\xFE.qor"}, 0));
    ASSERT_TRUE(session.LeaveForExit());
    EXPECT_EQ(key(), dir.stored("\xFF\xFE/\xFF.PRJ"));

    FakeProjectHost next;
    ProjectSession again(next, ini);
    again.StartUp();
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(again.GetProjectPath(), prj);
    EXPECT_EQ(again.GetMemberPath(0), folder / "A.QOR");
    EXPECT_EQ(next.opened, (std::vector<std::pair<fs::path, bool>>{{folder / "\xFE.qor", false}}));
    EXPECT_TRUE(next.messages.empty());
}

TEST_F(QorProjectSession, ABadProjectFileIsRefusedAndAFailedLoadLeavesNoProject) {
    writeSongFile(dir / "m.qor");
    const fs::path good = writeProject("GOOD.PRJ", {(dir / "m.qor").string()}, "good");
    testsupport::writeFile(dir / "SHORT.PRJ", std::string(100, '\0'));
    testsupport::writeFile(dir / "LONG.PRJ", std::string(kProjectFileSize + 1, '\0'));
    for (const char* name : {"SHORT.PRJ", "LONG.PRJ", "MISSING.PRJ"}) {
        SCOPED_TRACE(name);
        const std::string message = "プロジェクトファイル\n" + dir.shown(name) +
                                    (std::string(name) == "MISSING.PRJ" ? "は存在しません。" : "は壊れています。");
        // Opened from the menu: refused before the current project is left.
        host = FakeProjectHost();
        session.OpenProject(good);
        ASSERT_TRUE(session.IsOpen());
        host.songs.push_back(makeSong(dir, {"m.qor", true}, 0));
        const ProjectData before = session.Data();
        session.OpenProject(dir / name);
        EXPECT_TRUE(session.IsOpen());
        EXPECT_EQ(session.GetProjectPath(), good);
        EXPECT_EQ(session.Data(), before);
        EXPECT_EQ(host.songs.size(), 1u);
        EXPECT_TRUE(host.asked.empty());
        EXPECT_EQ(host.messages, std::vector<std::string>{message});

        // Named in qor.ini at start-up: no project, nothing of the one before.
        ASSERT_TRUE(platform::profile::writeProfileString(ini, kProjectSection, kProjectFileKey, (dir / name).string()));
        host = FakeProjectHost();
        session.StartUp();
        EXPECT_FALSE(session.IsOpen());
        EXPECT_TRUE(session.GetProjectPath().empty());
        EXPECT_EQ(session.Data(), ProjectData{});
        EXPECT_EQ(host.title, "キルネ");
        EXPECT_TRUE(host.opened.empty());
        EXPECT_EQ(host.messages, std::vector<std::string>{message});
    }
}

TEST_F(QorProjectSession, AFailedSaveKeepsTheOldFileTheKeyAndTheProject) {
    fs::create_directories(dir / "locked");
    const fs::path prj = writeProject("locked/ABC.PRJ", {"a.qor"}, "old");
    ASSERT_TRUE(platform::profile::writeProfileString(ini, kProjectSection, kProjectFileKey, dir.stored("locked/ABC.PRJ")));
    session.StartUp();
    ASSERT_TRUE(session.IsOpen());
    ASSERT_TRUE(session.SetMembersAndTitle({"b.qor"}, "new"));
    const auto before = fileBytes(prj);
    const std::string iniBefore = testsupport::readFile(ini);
    const bool refused = qor::testing::withNewFilesRefused(dir / "locked", [&] {
        host.messages.clear();
        session.CloseProject();
        return session.IsOpen() && host.messages == std::vector<std::string>{std::string(kMessageProjectSaveFailed)};
    });
    EXPECT_TRUE(refused);
    // The file error goes with the message, for where nobody sees the box.
    ASSERT_EQ(host.causes.size(), 1u);
    EXPECT_NE(host.causes[0].find(platform::text::pathForDisplay(prj) + ": "), std::string::npos) << host.causes[0];
    EXPECT_EQ(fileBytes(prj), before);
    EXPECT_EQ(testsupport::readFile(ini), iniBefore);
    // Python reads the key that stayed.
    EXPECT_EQ(qor::testing::ReadIniWithPython(ini, "Project", "Project File"), dir.stored("locked/ABC.PRJ"));
}

TEST_F(QorProjectSession, OpenMemberFileMessages) {
    session.OpenMemberFile(0);
    EXPECT_EQ(host.messages.back(), kMessageNoProject);
    session.NewProject(dir / "P.PRJ");
    ASSERT_TRUE(session.SetMemberBytesAndTitle({"", stored(dir / "gone.qor"), stored(dir / "here.qor")}, ""));
    writeSongFile(dir / "here.qor");
    session.OpenMemberFile(0);
    EXPECT_EQ(host.messages.back(), kMessageNoMember);
    session.OpenMemberFile(1);
    EXPECT_EQ(host.messages.back(), dir.shown("gone.qor") + "\nファイルを開けません。");
    const std::size_t shown = host.messages.size();
    session.OpenMemberFile(2);
    EXPECT_EQ(host.messages.size(), shown);
    EXPECT_EQ(host.opened.back(), std::make_pair(dir / "here.qor", false));
}
