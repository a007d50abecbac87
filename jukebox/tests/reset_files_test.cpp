// The reset files the build writes into the program data folder, read back by python3-mido:
// each holds exactly its published reset message, and lasts a fifth of a second.
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kReadScript = R"PY(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('%.3f' % f.length)
for m in f:
    if not m.is_meta:
        print(m.hex())
)PY";

// A Roland checksum: address and data bytes plus the checksum are 0 modulo 128.
bool rolandChecksumOk(const std::vector<int>& message) {
    int sum = 0;
    for (std::size_t i = 5; i + 1 < message.size(); ++i) sum += message[i];  // after F0 41 10 42 12
    return sum % 128 == 0;
}

}  // namespace

TEST(ResetFiles, HoldThePublishedResetMessages) {
    struct Case {
        const char* file;
        const char* hex;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"TONEK_GM.MID", "F0 7E 7F 09 01 F7", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"TONEK_GS.MID", "F0 41 10 42 12 40 00 7F 00 41 F7", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"TONEK_88.MID", "F0 41 10 42 12 00 00 7F 00 01 F7", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = (testsupport::buildDir() / "share/TONEK96") / c.file;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const auto read = testsupport::runTool({"/usr/bin/python3", "-c", kReadScript, file.string()});
        ASSERT_EQ(read.exitCode, 0) << "python3-mido is needed: " << read.err;
        EXPECT_EQ(read.out, std::string("0.200\n") + c.hex + "\n") << c.file;
        if (c.bytes[1] == 0x41) {
            EXPECT_TRUE(rolandChecksumOk(c.bytes)) << c.file;
        }
    }
}
