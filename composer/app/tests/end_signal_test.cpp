// The composer told to end from outside (SIGTERM at log-out, SIGHUP), as its own process: idle,
// with a modified song, while its exit asks about that song, with a dialog open, while it plays,
// and with settings it may not write (folder rights, read-only files, a link into a missing
// folder, a full disk). Each time it ends as its close does, asking nobody: the song on disk as it
// was, the project holding the open window, the MIDI settings in qor.ini, the MIDI device closed,
// no temporary file, the single-instance socket gone, so that a later start comes up as the
// instance. A save that fails says why on standard error, once.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/document/line_record.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/song_file.h"
#include "composer/app/tests/python_ini.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/testing/real_program.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace qor::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::RealProgram;

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A song of 64 quarter notes at tempo 60: it plays for a minute.
void writeLongSong(const fs::path& path) {
    SongSettings settings = DefaultSongSettings();
    settings.kind = kMelodySong;
    std::vector<LineRecord> lines(64);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        InitLine(lines[i], settings);
        lines[i].kindDots = kQuarterNote;
        lines[i].tempo = 60;
        NoteSetClear(lines[i].notes);
        NoteSetAdd(60 + static_cast<int>(i % 12), lines[i].notes);
    }
    ASSERT_TRUE(WriteSongFile(path, settings, lines));
}

// Notes that sounded and were not ended, as midicsv reads the capture.
int hangingNotes(const fs::path& capture) {
    const auto csv = testsupport::runTool({"midicsv", capture.string()});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    std::map<std::string, int> sounding;  // channel,note -> count
    std::istringstream in(csv.out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x.substr(x.find_first_not_of(' ')));
        if (f.size() < 6) continue;
        const std::string key = f[3] + "," + f[4];
        if (f[2] == "Note_on_c" && f[5] != "0") ++sounding[key];
        else if (f[2] == "Note_on_c" || f[2] == "Note_off_c") sounding[key] = std::max(0, sounding[key] - 1);
        else if (f[2] == "Control_c" && (f[4] == "123" || f[4] == "120")) {
            for (auto& [k, n] : sounding)
                if (k.starts_with(f[3] + ",")) n = 0;
        }
    }
    int n = 0;
    for (const auto& [k, count] : sounding) n += count;
    return n;
}

// How a row keeps the composer from saving its settings and its project.
enum class Refusal {
    None,
    FolderRights,   // the settings' and the songs' folders without write rights (root writes in any folder)
    ReadOnlyFiles,  // qor.ini and the project without any write bit, which stops root too
    DanglingLink,   // qor.ini a link into a missing folder
    FullDisk,       // no file may grow (a file-size limit of zero)
};

// One composer's folders: settings, runtime, desktop data, temporary files and songs.
struct Session {
    testsupport::TempDir dir;
    fs::path config = dir / "config";
    fs::path ini = dir / "config" / "qor" / "qor.ini";
    fs::path run = dir / "run";
    fs::path songs = dir / "songs";
    fs::path song = dir / "songs" / "a.qor";
    fs::path project = dir / "songs" / "p.PRJ";
    fs::path capture = dir / "capture.mid";

    Session() {
        for (const char* name : {"config/qor", "data", "run", "tmp", "songs"}) fs::create_directories(dir / name);
        fs::permissions(run, fs::perms::owner_all);  // as Qt and the single-instance socket want it
        writeLongSong(song);
        ProjectData data;
        data.members[0] = dir.stored("songs/a.qor");
        data.title = "ABC";
        const auto bytes = EncodeProject(data);
        EXPECT_TRUE(bytes && platform::files::writeFileAtomic(project, *bytes));
        EXPECT_TRUE(platform::profile::writeProfileString(ini, kProjectSection, kProjectFileKey, dir.stored("songs/p.PRJ")));
    }

    // The first song of qor.ini's recent list, as the file keeps it ("" when there is none).
    std::string firstRecentFile() const { return platform::profile::readProfileString(ini, "Recent File List", "File1", ""); }

    // A start of `program` (qor, or the probe with its state first) on the song, in the songs' folder.
    std::unique_ptr<RealProgram> start(const std::string& program, std::vector<std::string> arguments) const {
        const RealProgram::Environment environment = {
            {QStringLiteral("XDG_DATA_HOME"), dir / "data"},
            {QStringLiteral("SUITE_MIDI_CAPTURE"), capture},
            {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")},
            {QStringLiteral("SUITE_AUDIO_IN"), QStringLiteral("null")},
            // A real box of qor itself would wait for a click: it aborts instead (the probe allows its own).
            {QStringLiteral("SUITE_NO_REAL_DIALOGS"), QStringLiteral("1")},
        };
        std::function<void()> inChild;
        if (refusal == Refusal::FullDisk)
            inChild = [] {
                // Ignored signals stay ignored across exec: a write past the limit fails with EFBIG.
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit none{0, 0};
                if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(70);
            };
        return std::make_unique<RealProgram>(program, dir.path(), RealProgram::ByteArguments(std::move(arguments)), environment, inChild, songs);
    }

    // Applies `how` for the next start; the files stay readable.
    void refuseSaves(Refusal how) {
        refusal = how;
        const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        switch (how) {
        case Refusal::None:
        case Refusal::FullDisk: break;
        case Refusal::FolderRights:
            for (const fs::path& p : {config / "qor", songs}) fs::permissions(p, readOnly | fs::perms::owner_exec);
            break;
        case Refusal::ReadOnlyFiles:
            for (const fs::path& p : {ini, project}) fs::permissions(p, readOnly);
            break;
        case Refusal::DanglingLink:
            fs::remove(ini);
            fs::create_symlink(config / "qor" / "gone" / "qor.ini", ini);
            break;
        }
    }
    // Undoes refuseSaves() for a later start.
    void allowSaves() {
        if (refusal == Refusal::FolderRights)
            for (const fs::path& p : {config / "qor", songs}) fs::permissions(p, fs::perms::owner_all);
        if (refusal == Refusal::ReadOnlyFiles)
            for (const fs::path& p : {ini, project}) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
        if (refusal == Refusal::DanglingLink) fs::remove(ini);
        refusal = Refusal::None;
    }

    // The words of the file error that refuses a save, as the platform gives them.
    std::string cause() const {
        switch (refusal) {
        case Refusal::None: break;
        case Refusal::FolderRights:
        case Refusal::ReadOnlyFiles: return ": Permission denied";
        case Refusal::DanglingLink: return ": the symbolic link leads to missing " + platform::text::pathForDisplay(config / "qor" / "gone" / "qor.ini");
        case Refusal::FullDisk: return ": File too large";
        }
        return {};
    }

    Refusal refusal = Refusal::None;
};

struct Case {
    const char* what;
    const char* state;  // the probe's state; "" for qor itself, which is idle
    int signal;
    Refusal refusal;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class QorEndSignal : public ::testing::TestWithParam<Case> {};

TEST_P(QorEndSignal, EndsAsItsCloseDoesWithoutAsking) {
    const Case& c = GetParam();
    if (c.refusal == Refusal::FolderRights && ::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder; the read-only, dangling-link and full-disk rows end the same way";
    Session s;
    const std::string songBefore = bytesOf(s.song);
    const std::string projectBefore = bytesOf(s.project);
    const std::string iniBefore = bytesOf(s.ini);
    const bool saves = c.refusal == Refusal::None;

    const bool probe = *c.state != '\0';
    std::vector<std::string> arguments;
    if (probe) arguments.emplace_back(c.state);
    arguments.push_back(s.song.native());
    s.refuseSaves(c.refusal);
    const auto program = s.start(probe ? "qor_end_probe" : "qor", arguments);
    if (probe) {
        ASSERT_TRUE(program->said("ready")) << "the probe did not get ready: " << program->errors();
    } else if (saves) {
        // Up once the song's window is open: its name is the first recent file (qor.ini).
        const auto first = program->waitForChange([&] { return s.firstRecentFile(); });
        ASSERT_TRUE(first) << "the program did not come up: " << program->errors();
        ASSERT_EQ(*first, s.dir.stored("songs/a.qor")) << program->errors();
    } else {
        // qor.ini cannot be written: up once the warning names it.
        ASSERT_TRUE(program->waitUntil([&] {
            return program->errors().find(platform::text::pathForDisplay(s.ini)) != std::string::npos;
        })) << "the program did not come up: " << program->errors();
    }

    program->signal(c.signal);
    const bool endedWell = program->endedWell();
    ASSERT_EQ(program->process().state(), QProcess::NotRunning) << "it did not end";
    const std::string err = program->errors();
    EXPECT_TRUE(endedWell) << "a normal exit with status 0: " << err;

    EXPECT_TRUE(bytesOf(s.song) == songBefore) << "the song on disk is as it was";
    if (std::string(c.state) == "modified") {
        EXPECT_NE(err.find("は変更されています"), std::string::npos) << "the question, answered on standard error: " << err;
    }
    if (saves) {
        EXPECT_EQ(ReadIniWithPython(s.ini, std::string(kMidiConfigSection), std::string(kDeviceKey)), "-1") << "the MIDI settings saved";
        EXPECT_EQ(ReadIniWithPython(s.ini, std::string(kProjectSection), std::string(kProjectFileKey)), s.dir.stored("songs/p.PRJ"));
        const auto project = DecodeProject(std::vector<std::uint8_t>(projectBefore.begin(), projectBefore.end()));
        const std::string saved = bytesOf(s.project);
        const auto after = DecodeProject(std::vector<std::uint8_t>(saved.begin(), saved.end()));
        ASSERT_TRUE(project && after);
        EXPECT_EQ(after->entries[0].path, s.dir.stored("songs/a.qor")) << "the project holds the open window";
    } else {
        if (c.refusal == Refusal::DanglingLink) {
            EXPECT_TRUE(fs::is_symlink(s.ini)) << "the link stays";
        } else {
            EXPECT_TRUE(bytesOf(s.ini) == iniBefore);
        }
        EXPECT_TRUE(bytesOf(s.project) == projectBefore);
        // Each failed save said once, with its cause: a read-only file and a dangling link look
        // alike without it.
        const std::string settingsBox = "設定ファイルに書き込めませんでした。\n" + platform::text::pathForDisplay(s.ini);
        EXPECT_EQ(program->timesSaid(settingsBox), 1) << "the failed settings save, on standard error once: " << err;
        const std::string why = program->errorLineAfter(settingsBox);
        EXPECT_TRUE(why.find(platform::text::pathForDisplay(s.ini) + s.cause()) != std::string::npos) << why << "\n" << err;
        if (c.refusal != Refusal::DanglingLink) {  // without qor.ini no project is open
            const std::string projectBox = std::string(kMessageProjectSaveFailed);
            EXPECT_EQ(program->timesSaid(projectBox), 1) << err;
            const std::string projectWhy = program->errorLineAfter(projectBox);
            EXPECT_TRUE(projectWhy.find(platform::text::pathForDisplay(s.project) + s.cause()) != std::string::npos) << projectWhy << "\n" << err;
        }
    }
    if (std::string(c.state) == "playing") {
        ASSERT_TRUE(fs::exists(s.capture)) << "the MIDI device was closed";
        EXPECT_EQ(hangingNotes(s.capture), 0) << "the playback stopped";
    }
    // No temporary file anywhere, and the socket is gone.
    EXPECT_EQ(namesIn(s.config / "qor"), std::set<std::string>{"qor.ini"});
    EXPECT_EQ(namesIn(s.songs), (std::set<std::string>{"a.qor", "p.PRJ"}));
    for (const std::string& name : namesIn(s.dir / "tmp"))
        EXPECT_TRUE(name.starts_with("runtime-")) << name << ": Qt's own runtime folder only";
    for (const std::string& name : namesIn(s.run)) EXPECT_NE(name, "qor") << "the single-instance socket";

    // A later start is the instance, not a hand-over to a socket left behind.
    s.allowSaves();
    const fs::path other = s.songs / "b.qor";
    writeLongSong(other);
    const std::string firstBefore = s.firstRecentFile();
    const auto later = s.start("qor", {other.native()});
    const auto first = later->waitForChange([&] { return s.firstRecentFile(); }, firstBefore);
    EXPECT_EQ(first, s.dir.stored("songs/b.qor")) << "the later start opened its song in its own window: " << later->errors();
    EXPECT_EQ(later->process().state(), QProcess::Running);
    later->signal(SIGTERM);
    EXPECT_TRUE(later->endedWell()) << later->errors();
}

INSTANTIATE_TEST_SUITE_P(States, QorEndSignal,
                         ::testing::Values(Case{"idle", "", SIGTERM, Refusal::None},
                                           Case{"idle, SIGHUP", "", SIGHUP, Refusal::None},
                                           Case{"a modified song", "modified", SIGTERM, Refusal::None},
                                           Case{"the exit asking about it", "asking", SIGTERM, Refusal::None},
                                           Case{"a dialog open", "dialog", SIGTERM, Refusal::None},
                                           Case{"playing", "playing", SIGTERM, Refusal::None},
                                           Case{"settings folder not writable", "", SIGTERM, Refusal::FolderRights},
                                           Case{"settings folder not writable, playing", "playing", SIGTERM, Refusal::FolderRights},
                                           Case{"settings read-only", "", SIGTERM, Refusal::ReadOnlyFiles},
                                           Case{"settings read-only, playing", "playing", SIGTERM, Refusal::ReadOnlyFiles},
                                           Case{"settings read-only, the database window up", "database", SIGTERM,
                                                Refusal::ReadOnlyFiles},
                                           Case{"settings a link into a missing folder", "", SIGTERM, Refusal::DanglingLink},
                                           Case{"full disk", "", SIGTERM, Refusal::FullDisk}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace qor::testing
