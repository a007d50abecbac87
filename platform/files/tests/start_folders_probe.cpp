// Run as a program of its own by the files tests, from a copy in a folder of the test's choosing:
// writes the current folder, the home folder and the program's folder, each NUL-terminated.
#include "platform/files/files.h"

#include <cstdio>

int main() {
    namespace files = platform::files;
    for (const files::fs::path& folder : {files::currentFolder(), files::homeFolder(), files::programFolder()}) {
        std::fwrite(folder.c_str(), 1, folder.native().size() + 1, stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
