/*
 * Reads a string value by running python3 on kRegistryReaderPython plus a lookup that writes the
 * value's bytes raw to standard output. It also turns bytes into the file's quoted form for tests
 * that write a value.
 */
#include "platform/testing/registry_file.h"

#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

namespace testsupport {

const std::string_view kRegistryReaderPython = R"PY(
import re

def registry_strings(path):
    escape = re.compile(rb'\\(x[0-9a-fA-F]{2}|.)', re.S)
    unescape = lambda text: escape.sub(lambda e: bytes.fromhex(e.group(1)[1:].decode()) if len(e.group(1)) == 3 else e.group(1), text)
    values, key = {}, None
    for line in open(path, 'rb').read().split(b'\n'):
        line = line.strip(b' \t\r')
        if line.startswith(b'[') and line.endswith(b']'):
            key = line[1:-1].lower()
            continue
        value = re.fullmatch(rb'"((?:[^"\\]|\\.)*)"[ \t]*=[ \t]*sz:"((?:[^"\\]|\\.)*)"', line, re.S)
        if value and key is not None:
            values.setdefault((key, unescape(value.group(1)).lower()), unescape(value.group(2)))
    return values
)PY";

std::optional<std::string> registryString(const std::filesystem::path& file, std::string_view key, std::string_view name) {
    // Arguments pass through os.fsencode, so path bytes that are not UTF-8 reach the lookup
    // unchanged; a missing value ends the script with status 3.
    const std::string script = std::string(kRegistryReaderPython) + R"PY(
import os, sys
value = registry_strings(os.fsencode(sys.argv[1])).get((os.fsencode(sys.argv[2]).lower(), os.fsencode(sys.argv[3]).lower()))
if value is None:
    sys.exit(3)
sys.stdout.buffer.write(value)
)PY";
    const ToolResult read = runTool({"python3", "-c", script, file.native(), std::string(key), std::string(name)});
    // Status 3 means no such value. Any other nonzero status fails the test and also yields
    // nullopt.
    if (read.exitCode == 3) return std::nullopt;
    EXPECT_EQ(read.exitCode, 0) << read.err;
    if (read.exitCode != 0) return std::nullopt;
    return read.out;
}

std::string registryQuoted(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += {'\\', c};
        } else if (byte < 0x20 || byte == 0x7F) {
            // Control bytes and DEL become a backslash, 'x' and two lower-case hex digits: byte
            // 0x0A gives \x0a, while bytes from 0x80 up pass unchanged.
            out += {'\\', 'x', "0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace testsupport
