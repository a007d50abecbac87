/*
 * Starts a built program through QProcess, giving QProcess only the program's name. A child-side
 * hook then enters the working folder, runs the test's inChild and execs the program with an
 * argument list and environment built as bytes beforehand. The waits poll the process and append
 * its standard output and error to out_ and err_ in gather(). The readers (errors, errorLineAfter,
 * timesSaid) see only what has been gathered so far.
 */
#include "platform/testing/real_program.h"

#include "platform/testing/build_paths.h"
#include "platform/testing/qt_folder.h"
#include "platform/testing/temp_dir.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <map>
#include <memory>

namespace testsupport {

namespace fs = std::filesystem;

// QString arguments become UTF-8 here, so this constructor carries only names that are valid text;
// the ByteArguments one passes bytes unchanged.
RealProgram::RealProgram(const std::string& program, const fs::path& dir, const QStringList& arguments,
                         const Environment& environment, std::function<void()> inChild,
                         const fs::path& workingDirectory) {
    std::vector<std::string> bytes;
    for (const QString& a : arguments) bytes.push_back(a.toStdString());
    start(program, dir, bytes, environment, std::move(inChild), workingDirectory);
}

RealProgram::RealProgram(const std::string& program, const fs::path& dir, const ByteArguments& arguments,
                         const Environment& environment, std::function<void()> inChild, const fs::path& workingDirectory) {
    start(program, dir, arguments.bytes, environment, std::move(inChild), workingDirectory);
}

namespace {

// What the child needs, made before the fork, so that it only calls chdir and execve.
struct ExecVector {
    std::string folder;
    std::vector<std::string> argv, envp;
    std::vector<char*> argvPointers, envpPointers;
    // Each pointer aims into its string's own buffer, with a closing null as execve expects; the
    // strings must not change afterwards.
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (std::string& t : texts) out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    }
};

}  // namespace

void RealProgram::start(const std::string& program, const fs::path& dir, const std::vector<std::string>& arguments,
                        const Environment& environment, std::function<void()> inChild, const fs::path& workingDirectory) {
    for (const char* folder : {"config", "run", "tmp"}) fs::create_directories(dir / folder);
    // A runtime folder others may enter is refused for the single-instance socket.
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    // QProcess hands its folder, arguments and environment over as UTF-8 text, which cannot carry
    // a test folder named in other bytes: the child, its channels set up, takes them as bytes.
    std::map<std::string, std::string> variables;
    // The inherited environment seeds the map. Entries without '=' are dropped, and a name given
    // twice keeps its first value, since emplace leaves an existing key.
    for (char** e = ::environ; *e; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string_view::npos) variables.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    variables.erase("SUITE_NO_REAL_DIALOGS");  // its boxes are real, as a user sees them
    variables["QT_QPA_PLATFORM"] = "offscreen";
    variables["QT_LOGGING_RULES"] = "qt.widgets.painting=true";
    variables["SUITE_CONFIG_HOME"] = (dir / "config").native();
    variables["SUITE_RUNTIME_DIR"] = (dir / "run").native();
    // When dir/run would not survive Qt's decoding and re-encoding, a TempDir under /tmp stands
    // in; qtRuntime_ holds it as long as the program.
    if (qtNamesFolder(dir / "run")) {
        variables["XDG_RUNTIME_DIR"] = (dir / "run").native();
    } else {
        qtRuntime_ = std::make_unique<TempDir>("/tmp");  // made 0700, as a runtime folder must be
        variables["XDG_RUNTIME_DIR"] = qtRuntime_->path().native();
    }
    variables["TMPDIR"] = (dir / "tmp").native();
    // Applied last, so the test's values override both the inherited and the fixed ones, and an
    // unset value removes even a fixed variable.
    for (const auto& [name, value] : environment) {
        if (value.isSet) variables[name.toStdString()] = value.bytes;
        else variables.erase(name.toStdString());
    }
    // Shared so that the hook's copy keeps the strings and their pointers alive; the child only
    // reads them.
    auto exec = std::make_shared<ExecVector>();
    exec->folder = (workingDirectory.empty() ? dir : workingDirectory).native();
    exec->argv.push_back(builtProgram(program));
    exec->argv.insert(exec->argv.end(), arguments.begin(), arguments.end());
    for (const auto& [name, value] : variables) exec->envp.push_back(name + "=" + value);
    exec->argvPointers = ExecVector::pointers(exec->argv);
    exec->envpPointers = ExecVector::pointers(exec->envp);
    process_.setChildProcessModifier([exec, inChild = std::move(inChild)] {
        // Status 127 when the folder cannot be entered or execve fails. inChild may end the child
        // itself with its own status.
        if (::chdir(exec->folder.c_str()) != 0) ::_exit(127);
        if (inChild) inChild();
        ::execve(exec->argvPointers[0], exec->argvPointers.data(), exec->envpPointers.data());
        ::_exit(127);
    });
    process_.start(QString::fromStdString(builtProgram(program)), {});
    EXPECT_TRUE(process_.waitForStarted(30000)) << program;
}

RealProgram::~RealProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

// Checks done first, then waits up to 20 ms for output and gathers it. Once the process has
// stopped or 60 s have passed, it gathers once more and returns done's last answer, so output
// written just before exit still counts.
bool RealProgram::waitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (process_.state() == QProcess::NotRunning || clock.elapsed() > 60000) {
            gather();  // what it wrote before it ended
            return done();
        }
        process_.waitForReadyRead(20);
        gather();
    }
    return true;
}

std::optional<std::string> RealProgram::waitForChange(const std::function<std::string()>& read, const std::string& before) {
    std::string value;
    // The lambda keeps each read, so the value returned is the one that differed, not a second
    // read.
    if (!waitUntil([&] {
            value = read();
            return value != before;
        }))
        return std::nullopt;
    return value;
}

void RealProgram::gather() {
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
}

bool RealProgram::waitForWindow(const QString& window) {
    return waitUntil([&] {
        for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("Flushing")) && line.contains(window)) return true;
        return false;
    });
}

bool RealProgram::said(const std::string& word) {
    // The word must be followed by a newline: said("ok") does not match "okay\n", but does match
    // the tail of "not ok\n".
    return waitUntil([&] { return out_.contains(QByteArray::fromStdString(word + "\n")); });
}

void RealProgram::signal(int number) { ASSERT_EQ(::kill(static_cast<pid_t>(process_.processId()), number), 0); }

bool RealProgram::endedWell() {
    if (!process_.waitForFinished(30000)) return false;
    gather();
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

std::string RealProgram::errors() const {
    std::string out;
    for (const QString& line : QString::fromUtf8(err_).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("qt.")) && !line.isEmpty()) out += line.toStdString() + "\n";
    return out;
}

// With errors() "Save failed\nDisk full\n" and text "Save failed", at is 0, from is 12, and the
// result is "Disk full". When text's line is the last one, from equals the length and the result
// is empty.
std::string RealProgram::errorLineAfter(const std::string& text) const {
    const std::string err = errors();
    const auto at = err.find(text + "\n");
    if (at == std::string::npos) return {};
    const auto from = at + text.size() + 1;
    return err.substr(from, err.find('\n', from) - from);
}

int RealProgram::timesSaid(const std::string& text) const {
    const std::string err = errors();
    int n = 0;
    // Each search resumes after a hit's end, so overlapping hits count once ("aa" in "aaa" gives
    // 1), and empty text gives 0.
    for (auto at = err.find(text); !text.empty() && at != std::string::npos; at = err.find(text, at + text.size())) ++n;
    return n;
}

RealProgram::Environment drivenBy(const std::string& steps) {
    return {{QStringLiteral("QT_PLUGIN_PATH"), buildDir() / "testplugins"},
            {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("suitedrive")},
            {QStringLiteral("SUITE_DRIVE"), steps}};
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace testsupport
