#pragma once
// File access checked as an ordinary user while it lives, also when the tests run as root (who
// may read a folder of mode 000): root's file-system user and group ids on this thread become
// "nobody", which drops the rights to pass over permission bits. Paths it must reach need bits for
// others: make them in folderForOrdinaryUser().

#include "platform/testing/temp_dir.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <memory>
#include <string>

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

// A test's folder that the OrdinaryUser may enter and list (mode 0755 less writing for others).
// The temporary folder may lie inside one only its owner may enter (as `mktemp -d` makes them),
// which root's tests then cannot hand to that user: the system's shared temporary folders are
// tried next. Null, with the reason in `whyNot`, when none can be reached.
std::unique_ptr<TempDir> folderForOrdinaryUser(std::string& whyNot);

}  // namespace testsupport
