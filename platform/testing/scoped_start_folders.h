#pragma once
// A test run in another current folder, or with another HOME (or other environment variable),
// each given back as it was when it ends, also when it fails: they belong to the whole test
// program.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace testsupport {

class ScopedCurrentFolder {
public:
    // Throws std::system_error when `folder` cannot be entered.
    explicit ScopedCurrentFolder(const std::filesystem::path& folder)
        : before_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        // Back through a descriptor: the folder's path may be long, or gone from its parent.
        if (before_ < 0) throw std::system_error(errno, std::generic_category(), "open the current folder");
        if (::chdir(folder.c_str()) != 0) {
            const int err = errno;
            ::close(before_);
            throw std::system_error(err, std::generic_category(), "enter " + folder.string());
        }
    }
    ~ScopedCurrentFolder() {
        [[maybe_unused]] const int back = ::fchdir(before_);
        ::close(before_);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    int before_;
};

// An environment variable set for a test (or unset when `value` is nullopt), given back as it was.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* now = std::getenv(name_.c_str())) before_ = now;
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ~ScopedVariable() {
        if (before_) ::setenv(name_.c_str(), before_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// HOME set to `home`, or unset when it is nullopt.
class ScopedHome : public ScopedVariable {
public:
    explicit ScopedHome(const std::optional<std::filesystem::path>& home)
        : ScopedVariable("HOME", home ? std::optional<std::string>(home->native()) : std::nullopt) {}
};

}  // namespace testsupport
