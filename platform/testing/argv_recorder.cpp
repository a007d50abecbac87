#include "platform/testing/argv_recorder.h"

#include "platform/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace testsupport {

fs::path writeArgvRecorder(const fs::path& file) {
    // "$0" is the path the program was started by, as the kernel hands it to the interpreter.
    writeFile(file, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$0.args.part\" && mv -- \"$0.args.part\" \"$0.args\"\n");
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return file;
}

fs::path recordOf(const fs::path& file) { return fs::path(file.native() + ".args"); }

std::vector<std::string> recordedArgv(const fs::path& file) { return readNulTerminated(recordOf(file)); }

}  // namespace testsupport
