#pragma once
// One of our programs as a user starts it, for tests that drive the real executable: offscreen,
// its settings, runtime and temporary folders inside a test folder, its message boxes real. Qt's
// painting log on its standard error tells when a window first reaches the screen, so that a test
// can act on the program (signal it, say) in the state it means.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TempDir;

// A variable's value for the program as bytes: a path keeps the bytes of its names, which text
// (a QString) cannot carry when they are no UTF-8.
struct EnvironmentValue {
    EnvironmentValue(const QString& text) : bytes(text.toStdString()) {}
    EnvironmentValue(std::string value) : bytes(std::move(value)) {}
    EnvironmentValue(const char* value) : bytes(value) {}
    EnvironmentValue(const std::filesystem::path& path) : bytes(path.native()) {}
    // The variable left out of the program's environment.
    static EnvironmentValue unset() {
        EnvironmentValue none("");
        none.isSet = false;
        return none;
    }
    std::string bytes;
    bool isSet = true;
};

class RealProgram {
public:
    using Environment = std::vector<std::pair<QString, EnvironmentValue>>;

    // Starts bin/`program` in `dir` with SUITE_CONFIG_HOME=dir/config, SUITE_RUNTIME_DIR and
    // XDG_RUNTIME_DIR=dir/run (mode 0700), TMPDIR=dir/tmp (the folders are made); where Qt cannot
    // name dir/run, XDG_RUNTIME_DIR is a folder of the program's own under /tmp. `environment`
    // adds to or overrides that (SUITE_AUDIO_OUT, SUITE_DATA_DIR ...). `inChild` runs in the new process
    // before the program does (a file-size limit, another user). It runs in `workingDirectory`,
    // or in `dir` when that is empty.
    RealProgram(const std::string& program, const std::filesystem::path& dir, const QStringList& arguments = {},
                const Environment& environment = {}, std::function<void()> inChild = {},
                const std::filesystem::path& workingDirectory = {});
    // Arguments as bytes, as a desktop hands over a file named in CP932 bytes or a path through a
    // folder so named (a QString argument is sent as UTF-8 and cannot carry them).
    struct ByteArguments {
        explicit ByteArguments(std::vector<std::string> arguments) : bytes(std::move(arguments)) {}
        std::vector<std::string> bytes;
    };
    RealProgram(const std::string& program, const std::filesystem::path& dir, const ByteArguments& arguments,
                const Environment& environment = {}, std::function<void()> inChild = {},
                const std::filesystem::path& workingDirectory = {});
    ~RealProgram();  // kills it when it still runs
    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    // Until `done` holds (false: the program ended first, or a generous minute for slow sanitizer
    // builds passed). Standard output and standard error are gathered meanwhile.
    bool waitUntil(const std::function<bool()>& done);
    // Until `read` gives other than `before`, and what it gave: the value the program was to
    // write (a key of its settings, say). A test compares that value rather than waiting for the
    // one it expects, so a wrong value fails at once and shows itself, where a wait for the
    // right one would run out its minute. nullopt when the program ended or the minute passed
    // with `before` still there.
    std::optional<std::string> waitForChange(const std::function<std::string()>& read, const std::string& before = {});
    // Until a window has been drawn; `window` is part of how the log names it: `name="KVX95"`,
    // `QMessageBox(`.
    bool waitForWindow(const QString& window);
    // Until it has written `word` and a line break on standard output.
    bool said(const std::string& word);
    // Sends `number` to the program; a failed kill fails the test.
    void signal(int number);
    // True when it ended by itself (within half a minute) with status 0.
    bool endedWell();
    // Standard error so far, without Qt's log.
    std::string errors() const;
    // The line of errors() after the lines `text` (empty when `text` is not there): what a box
    // written to standard error says after its own text, such as the cause of a failed save.
    std::string errorLineAfter(const std::string& text) const;
    // How often `text` stands in errors(): a failed save is to be said once.
    int timesSaid(const std::string& text) const;
    QProcess& process() { return process_; }

private:
    void start(const std::string& program, const std::filesystem::path& dir, const std::vector<std::string>& arguments,
               const Environment& environment, std::function<void()> inChild, const std::filesystem::path& workingDirectory);
    void gather();

    std::unique_ptr<TempDir> qtRuntime_;  // outlives process_, which is ended first
    QProcess process_;
    QByteArray out_, err_;
};

// The environment that has the test's plugin (drive_plugin.cpp) take `steps` inside the program
// ("wait:main;key:End;say:ready"); the test's target must depend on suite_drive_plugin.
RealProgram::Environment drivenBy(const std::string& steps);

// The names of the entries of `folder` (none when it is missing).
std::set<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace testsupport
