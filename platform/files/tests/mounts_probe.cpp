// Run as a program of its own by the mount tests, in a mount namespace of theirs: writes the
// mounted volumes, each NUL-terminated.
#include "platform/files/mounts.h"

#include <cstdio>

int main() {
    for (const std::string& volume : platform::files::mountedVolumes()) std::fwrite(volume.c_str(), 1, volume.size() + 1, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
