// The composer told to end from outside (SIGTERM at log-out) while its start-up shows a box and
// has more boxes to come: the box closes, nothing more waits for an answer, and the program ends
// by itself on that one signal, as its close ends it once started: the project it was opening is
// kept, for the next start to open again.
#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/document/line_record.h"
#include "composer/document/song_file.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::RealProgram;

// A project of `members` with `window` open, each path as qor stores it.
ProjectData projectOf(const std::vector<std::string>& members, const std::string& window) {
    ProjectData data;
    for (std::size_t i = 0; i < members.size(); ++i) data.members[i] = members[i];
    data.entries[0] = {window, 0};
    data.title = "ABC";
    return data;
}

std::optional<ProjectData> readProject(const fs::path& path) {
    auto bytes = platform::files::readWholeFile(path);
    if (!bytes) return std::nullopt;
    return DecodeProject(*bytes);
}

TEST(QorStartupEnd, ASignalAtAStartupBoxAsksNothingMoreAndKeepsTheProject) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // song names in the songs' folder
        std::vector<std::string> members;
        std::string laterBox;  // a song the start-up would have asked about after the first box
    };
    const Case cases[] = {
        {"a song of the command line missing, a second too", {"gone1.qor", "gone2.qor"}, {"a.qor", "member.qor"},
         "gone2.qor"},
        {"a member of the project missing, a second too", {}, {"gone_m1.qor", "gone_m2.qor", "a.qor"}, "gone_m2.qor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        for (const char* name : {"config/qor", "data", "songs"}) fs::create_directories(dir / name);
        const fs::path songs = dir / "songs", ini = dir / "config" / "qor" / "qor.ini", prj = songs / "p.PRJ";
        SongSettings settings = DefaultSongSettings();
        std::vector<LineRecord> lines(4);
        for (LineRecord& l : lines) InitLine(l, settings);
        ASSERT_TRUE(WriteSongFile(songs / "a.qor", settings, lines));
        ASSERT_TRUE(WriteSongFile(songs / "member.qor", settings, lines));
        std::vector<std::string> members;
        for (const std::string& m : c.members) members.push_back(dir.stored("songs/" + m));
        const ProjectData project = projectOf(members, dir.stored("songs/a.qor"));
        const auto bytes = EncodeProject(project);
        ASSERT_TRUE(bytes && platform::files::writeFileAtomic(prj, *bytes));
        ASSERT_TRUE(platform::profile::writeProfileString(ini, kProjectSection, kProjectFileKey, dir.stored("songs/p.PRJ")));

        std::vector<std::string> arguments;
        for (const std::string& a : c.arguments) arguments.push_back((songs / a).native());
        const RealProgram::Environment environment = {
            {QStringLiteral("XDG_DATA_HOME"), dir / "data"},
            {QStringLiteral("SUITE_MIDI_CAPTURE"), dir / "capture.mid"},
            {QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")},
            {QStringLiteral("SUITE_AUDIO_IN"), QStringLiteral("null")},
        };
        RealProgram program("qor", dir.path(), RealProgram::ByteArguments(arguments), environment, {}, songs);
        ASSERT_TRUE(program.waitForWindow(QStringLiteral("QMessageBox("))) << program.errors();
        program.signal(SIGTERM);
        ASSERT_TRUE(program.endedWell()) << "one signal ends it\n" << program.errors();

        // What the start-up had still to say went to standard error instead of a box.
        EXPECT_NE(program.errors().find(c.laterBox), std::string::npos) << program.errors();
        EXPECT_EQ(platform::profile::readProfileString(ini, kProjectSection, kProjectFileKey, ""), dir.stored("songs/p.PRJ"));
        const auto saved = readProject(prj);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->members, project.members);
        EXPECT_EQ(saved->title, project.title);
        EXPECT_EQ(saved->entries[0].path, dir.stored("songs/a.qor")) << "the window that was open";
    }
}

}  // namespace
}  // namespace qor::testing
