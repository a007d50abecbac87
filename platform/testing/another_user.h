#pragma once
// A user made up for a test: a user id that no account holds (no entry in the password
// database, as in a container started with --user), to start our programs as a user beside the
// one the test runs as. Only root can start a program as another user; elsewhere whyNot() says so
// and the test skips.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class AnotherUser {
public:
    // Each test takes its own id, so that tests running at once do not meet.
    explicit AnotherUser(::uid_t id) : id_(id) {}
    ::uid_t id() const { return id_; }
    // Empty when the test can start `program` (a built program's name) as this user, else why not.
    std::string whyNot(const std::string& program) const;
    // For RealProgram's `inChild`: hands `folders` (not what they hold) to the user, then becomes it.
    std::function<void()> become(std::vector<std::filesystem::path> folders) const;

private:
    ::uid_t id_;
};

}  // namespace testsupport
