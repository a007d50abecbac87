#pragma once
// registry.txt (platform/registry) as a reader of our own in Python reads it, apart from the
// program's: a test states what the program stores, read as the program reads it. A string value
// there is quoted, '\\' and '"' escaped as \\ and \", bytes below 0x20 and 0x7F as \xHH; so a 5C
// byte, also the second byte of a CP932 character such as ソ (83 5c) or 表 (95 5c), stands as two.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// Python source that defines registry_strings(path): the string values of the file as a dict
// {(key path, value name): bytes}, key path and name in ASCII lower case (they are compared so),
// escapes undone; of a name given twice, the first. A test's own script may start with it.
extern const std::string_view kRegistryReaderPython;

// The bytes of the string value `name` of `key` in `file`, as registry_strings reads them;
// nullopt when the file holds none (a failed read fails the test).
std::optional<std::string> registryString(const std::filesystem::path& file, std::string_view key, std::string_view name);

// `bytes` as a string value of the file holds them between its quotes, for a test that writes one.
std::string registryQuoted(std::string_view bytes);

}  // namespace testsupport
