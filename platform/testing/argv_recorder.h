#pragma once
// A stand-in for an outside program that records how it was started, for tests of programs
// named in settings: which file ran, and the bytes of each argument it got.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Writes an executable shell script to `file` (making missing folders) that writes the path it
// was started by and then each argument, NUL-terminated, into recordOf(file): aside first and
// then renamed, so the record is whole once it is there. The file's path.
std::filesystem::path writeArgvRecorder(const std::filesystem::path& file);

// Where the script at `file` records, "<file>.args".
std::filesystem::path recordOf(const std::filesystem::path& file);

// The record, read back as bytes: the path started, then the arguments; empty when none yet.
std::vector<std::string> recordedArgv(const std::filesystem::path& file);

}  // namespace testsupport
