#include "platform/testing/real_program.h"

#include "platform/testing/build_paths.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <memory>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

RealProgram::RealProgram(const std::string& program, const fs::path& dir, const QStringList& arguments,
                         const Environment& environment, std::function<void()> inChild,
                         const fs::path& workingDirectory) {
    start(program, dir, arguments, environment, std::move(inChild), workingDirectory, nullptr);
}

RealProgram::RealProgram(const std::string& program, const fs::path& dir, const ByteArguments& arguments,
                         const Environment& environment) {
    start(program, dir, {}, environment, {}, {}, &arguments.bytes);
}

namespace {

// An argument vector and environment made before the fork, so that the child only calls execve.
struct ExecVector {
    std::vector<std::string> argv, envp;
    std::vector<char*> argvPointers, envpPointers;
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (std::string& t : texts) out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    }
};

}  // namespace

void RealProgram::start(const std::string& program, const fs::path& dir, const QStringList& arguments,
                        const Environment& environment, std::function<void()> inChild, const fs::path& workingDirectory,
                        const std::vector<std::string>* byteArguments) {
    for (const char* folder : {"config", "run", "tmp"}) fs::create_directories(dir / folder);
    // A runtime folder others may enter is refused for the single-instance socket.
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SUITE_NO_REAL_DIALOGS"));  // its boxes are real, as a user sees them
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.insert(QStringLiteral("SUITE_CONFIG_HOME"), q(dir / "config"));
    env.insert(QStringLiteral("SUITE_RUNTIME_DIR"), q(dir / "run"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), q(dir / "run"));
    env.insert(QStringLiteral("TMPDIR"), q(dir / "tmp"));
    for (const auto& [name, value] : environment) env.insert(name, value);
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(q(workingDirectory.empty() ? dir : workingDirectory));
    if (byteArguments) {
        // QProcess sends arguments as UTF-8: the child, its channels and folder set up, runs the
        // program itself with the bytes.
        auto exec = std::make_shared<ExecVector>();
        exec->argv.push_back(builtProgram(program));
        exec->argv.insert(exec->argv.end(), byteArguments->begin(), byteArguments->end());
        for (const QString& entry : env.toStringList()) exec->envp.push_back(entry.toStdString());
        exec->argvPointers = ExecVector::pointers(exec->argv);
        exec->envpPointers = ExecVector::pointers(exec->envp);
        inChild = [exec] {
            ::execve(exec->argvPointers[0], exec->argvPointers.data(), exec->envpPointers.data());
            ::_exit(127);
        };
    }
    if (inChild) process_.setChildProcessModifier(inChild);
    process_.start(QString::fromStdString(builtProgram(program)), arguments);
    EXPECT_TRUE(process_.waitForStarted(30000)) << program;
}

RealProgram::~RealProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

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
    for (auto at = err.find(text); !text.empty() && at != std::string::npos; at = err.find(text, at + text.size())) ++n;
    return n;
}

RealProgram::Environment drivenBy(const std::string& steps) {
    return {{QStringLiteral("QT_PLUGIN_PATH"), QString::fromStdString((buildDir() / "testplugins").string())},
            {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("suitedrive")},
            {QStringLiteral("SUITE_DRIVE"), QString::fromStdString(steps)}};
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace testsupport
