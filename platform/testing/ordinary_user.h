#pragma once
// File access checked as an ordinary user while it lives, also when the tests run as root (who
// may read a folder of mode 000): root's file-system user and group ids on this thread become
// "nobody", which drops the rights to pass over permission bits. Paths it must reach need bits for
// others (a TempDir is 0700: open it up first).

#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

class OrdinaryUser {
public:
    OrdinaryUser() : root_(geteuid() == 0) {
        if (!root_) return;
        setfsgid(65534);  // else root's files grant their group bits
        setfsuid(65534);
    }
    ~OrdinaryUser() {
        if (!root_) return;
        setfsuid(0);
        setfsgid(0);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool root_;
};

}  // namespace testsupport
