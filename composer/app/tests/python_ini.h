#pragma once
// A key of qor.ini as Python's configparser reads it (cp932): a reader we did not write. The
// value comes back in CP932, as the file keeps it (a path's bytes that are no CP932 text too).

#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qor::testing {

inline std::string ReadIniWithPython(const std::filesystem::path& ini, const std::string& section, const std::string& key) {
    const char* script =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "sys.stdout.buffer.write(c.get(sys.argv[2], sys.argv[3]).encode('cp932'))\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, ini.string(), section, key});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The same key's bytes, read as latin-1 so that they come back as qor.ini holds them.
inline std::string ReadIniBytesWithPython(const std::filesystem::path& ini, const std::string& section, const std::string& key) {
    const char* script =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.read(sys.argv[1], encoding='latin-1')\n"
        "sys.stdout.buffer.write(c.get(sys.argv[2], sys.argv[3]).encode('latin-1'))\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, ini.string(), section, key});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

}  // namespace qor::testing
