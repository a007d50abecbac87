// Desktop entry and MIME type for a program's files, checked by the desktop's own tools:
// desktop-file-validate, update-mime-database, and GLib launching the entry with a file.
#include "platform/shell/desktop_entry.h"
#include "platform/shell/process.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace platform::shell;
namespace fs = std::filesystem;
using testsupport::readFile;

FileTypeRegistration qorRegistration(const fs::path& exe) {
    FileTypeRegistration r;
    r.applicationId = "qor";
    r.name = "キルネ";
    r.comment = "楽譜を作る <& 演奏する>";
    r.executable = exe;
    r.mimeType = "application/x-qor-song";
    r.mimeComment = "音楽データ";
    r.globs = {"*.qor"};
    return r;
}

TEST(DesktopEntry, ExecArgumentsAreQuotedOnlyWhenNeeded) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/usr/bin/qor", "/usr/bin/qor"},
        {"/opt/my apps/qor", "\"/opt/my apps/qor\""},
        {"/opt/$HOME/`x`/\"q\"/a\\b", "\"/opt/\\$HOME/\\`x\\`/\\\"q\\\"/a\\\\b\""},
        {"/opt/100%/qor", "/opt/100%%/qor"},
        {"/opt/a;b|c&d/qor", "\"/opt/a;b|c&d/qor\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteExecArgument(c.in), c.out) << c.in;
    const auto text = desktopEntryText(qorRegistration("/opt/my apps/qor"));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_NE(text->find("\nExec=\"/opt/my apps/qor\" %f\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("\nMimeType=application/x-qor-song;\n"), std::string::npos);
    EXPECT_NE(text->find("\nName=キルネ\n"), std::string::npos);
}

TEST(DesktopEntry, UnsafeOrMalformedValuesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(FileTypeRegistration&)> spoil;
    };
    const Case cases[] = {
        {"relative executable", [](auto& r) { r.executable = "bin/qor"; }},
        {"newline in the name", [](auto& r) { r.name = "qor\nExec=rm -rf ~"; }},
        {"newline in the executable", [](auto& r) { r.executable = "/usr/bin/qor\n%f"; }},
        {"not UTF-8", [](auto& r) { r.comment = "\x83\x4c\x83\x8b\x83\x6c"; }},  // CP932 bytes
        {"bad MIME type", [](auto& r) { r.mimeType = "application/x qor"; }},
        {"no pattern", [](auto& r) { r.globs.clear(); }},
        {"pattern with a folder", [](auto& r) { r.globs = {"../*.qor"}; }},
        {"bad id", [](auto& r) { r.applicationId = "../qor"; }},
    };
    for (const auto& c : cases) {
        FileTypeRegistration r = qorRegistration("/usr/bin/qor");
        c.spoil(r);
        EXPECT_FALSE(desktopEntryText(r)) << c.what;
        const testsupport::TempDir dir;
        EXPECT_FALSE(registerFileType(r, dir.path())) << c.what;
        EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing written: " << c.what;
    }
}

TEST(DesktopEntry, WrittenFilesPassTheDesktopsOwnTools) {
    const testsupport::TempDir dir;
    const fs::path& data = dir.path();
    const auto files = registerFileType(qorRegistration("/opt/my apps/qor"), data);
    ASSERT_TRUE(files) << files.error().message;
    EXPECT_EQ(files->desktopEntry, data / "applications" / "qor.desktop");
    EXPECT_EQ(files->mimeInfo, data / "mime" / "packages" / "qor.xml");

    const auto validate = runAndWait({"desktop-file-validate", {files->desktopEntry.string()}}, WhileWaiting::Block);
    ASSERT_TRUE(validate) << validate.error().message << " (desktop-file-utils installed?)";
    EXPECT_EQ(validate->exitCode, 0);

    const auto xml = runAndWait({"xmllint", {"--noout", files->mimeInfo.string()}}, WhileWaiting::Block);
    ASSERT_TRUE(xml) << xml.error().message;
    EXPECT_EQ(xml->exitCode, 0) << "comment with <& > is escaped";

    refreshDesktopDatabases(data);
    const std::string globs = readFile(data / "mime" / "globs2");
    EXPECT_NE(globs.find(":application/x-qor-song:*.qor"), std::string::npos) << globs;
    EXPECT_EQ(globs.find("*.qor:cs"), std::string::npos) << "matched without regard to case";
    EXPECT_TRUE(fs::exists(data / "mime" / "application" / "x-qor-song.xml"));
    EXPECT_NE(readFile(data / "applications" / "mimeinfo.cache").find("application/x-qor-song=qor.desktop"), std::string::npos);
}

// GLib reads the entry and launches it with a file whose name a shell would mangle; the
// program (the probe, copied into a folder whose name needs quoting) gets it as one argument.
TEST(DesktopEntry, ADesktopLaunchPassesTheFileAsItsOwnArgument) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "needs /usr/bin/python3 with python3-gi";
    // An entry holds UTF-8 only and cannot name a program in a temporary folder named in other
    // bytes (that is refused): then the launch is tried in the system's shared one.
    const fs::path temp = testsupport::systemTempFolder();
    const testsupport::TempDir dir(platform::text::isUtf8(temp.native()) ? temp : fs::path("/tmp"));
    const fs::path& root = dir.path();
    const fs::path apps = root / "my apps; $(touch pwned)";
    fs::create_directories(apps);
    const fs::path exe = apps / "qor probe";
    fs::copy_file(testsupport::builtProgram("platform_shell_probe"), exe);
    fs::permissions(exe, fs::perms::owner_all);
    const auto files = registerFileType(qorRegistration(exe), root / "data");
    ASSERT_TRUE(files) << files.error().message;

    const fs::path song = root / "曲 a;b `c` $d.QOR";
    std::ofstream(song) << "QOR";
    const fs::path out = root / "args";
    const std::string script =
        "import sys, gi\n"
        "gi.require_version('Gio', '2.0')\n"
        "from gi.repository import Gio\n"
        "app = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
        "assert app is not None, 'entry not accepted'\n"
        "ok = app.launch([Gio.File.new_for_path(sys.argv[2])], None)\n"
        "sys.exit(0 if ok else 1)\n";
    ::setenv("PROBE_ARGS_OUT", out.c_str(), 1);
    const auto run = runAndWait({"/usr/bin/python3", {"-c", script, files->desktopEntry.string(), song.string()}, root.string()},
                                WhileWaiting::Block, std::chrono::seconds{30});
    ::unsetenv("PROBE_ARGS_OUT");
    ASSERT_TRUE(run) << run.error().message;
    ASSERT_EQ(run->exitCode, 0);
    // The program started writes its arguments after the file is made: wait for all of them.
    const std::string args = song.string() + std::string(1, '\0');
    auto written = [&] { return fs::exists(out) ? readFile(out) : std::string(); };
    for (int i = 0; i < 500 && written() != args; ++i) std::this_thread::sleep_for(std::chrono::milliseconds{10});
    EXPECT_EQ(written(), args);
    EXPECT_FALSE(fs::exists(root / "pwned"));
}

}  // namespace

// Without HOME (a service, su, cron) the file type was registered under "/": root wrote
// /.local/share/applications and ran update-mime-database there, an ordinary user was refused.
// A relative HOME named a folder below wherever the program started. Now the home is the one
// the settings use: the user's entry in the password database.
TEST(DesktopEntry, TheDataFolderLiesInTheUsersHomeAsTheXdgRulesSay) {
    const fs::path entryHome = testsupport::passwordEntryHome();
    const fs::path userHome = entryHome.empty() ? fs::path("/") : entryHome;
    const struct {
        const char* what;
        std::optional<std::string> home, xdg;
        fs::path expected;
    } cases[] = {
        {"no HOME", std::nullopt, std::nullopt, userHome / ".local/share"},
        {"an empty HOME", "", std::nullopt, userHome / ".local/share"},
        {"a relative HOME", "home", std::nullopt, userHome / ".local/share"},
        {"HOME", "/h/u", std::nullopt, "/h/u/.local/share"},
        {"a relative XDG_DATA_HOME", "/h/u", "data", "/h/u/.local/share"},
        {"XDG_DATA_HOME", "/h/u", "/d/x", "/d/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::ScopedVariable home("HOME", c.home), xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(platform::shell::xdgDataHome(), c.expected);
    }
}
