#pragma once
// A test run in another current folder, or with another HOME, both given back as they were
// when it ends, also when it fails: they belong to the whole test program.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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

class ScopedHome {
public:
    // HOME set to `home`, or unset when it is nullopt.
    explicit ScopedHome(const std::optional<std::filesystem::path>& home) {
        if (const char* now = std::getenv("HOME")) before_ = now;
        if (home) ::setenv("HOME", home->c_str(), 1);
        else ::unsetenv("HOME");
    }
    ~ScopedHome() {
        if (before_) ::setenv("HOME", before_->c_str(), 1);
        else ::unsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace testsupport
