#pragma once
// A key of qor.ini as Python's configparser reads it (cp932): a reader we did not write. The
// value comes back in CP932, as the file keeps it (a path's bytes that are no CP932 text too).

#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qor::testing {

// `encoding` is the codec the file is read and the value written back in.
inline std::string ReadIniWithPython(const std::filesystem::path& ini, const std::string& section, const std::string& key,
                                     const std::string& encoding = "cp932") {
    const char* script =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.read(sys.argv[1], encoding=sys.argv[4])\n"
        "sys.stdout.buffer.write(c.get(sys.argv[2], sys.argv[3]).encode(sys.argv[4]))\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, ini.string(), section, key, encoding});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The same key's bytes, read as latin-1 so that they come back as qor.ini holds them.
inline std::string ReadIniBytesWithPython(const std::filesystem::path& ini, const std::string& section, const std::string& key) {
    return ReadIniWithPython(ini, section, key, "latin-1");
}

}  // namespace qor::testing
