// Names on disk as the user reads them: UTF-8 where they are, CP932 otherwise, checked against
// python3's codecs.
#include "platform/testing/run_tool.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace platform::text;

namespace {

// `bytes` as hex digits, to hand any bytes to python3 on its command line.
std::string hexOf(std::string_view bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    return hex;
}

// A name shows as its bytes when they are well-formed UTF-8 and is read as CP932 otherwise;
// python3's codecs give the expected text.
TEST(NamesForDisplay, AreUtf8OrElseCp932) {
    const char* const names[] = {
        "tone",
        "\xe9\x9f\xb3",              // UTF-8
        "\xf0\x9f\x8e\xb5",          // UTF-8, four bytes
        "\x89\xb9\x8a\x79",          // CP932
        "\x83\x5c",                  // CP932, its trail byte a backslash
        "\xb1\xb2",                  // CP932 half-width kana
        "\xc0\xaf",                  // an overlong UTF-8 form
        "\xed\xa0\x81\x41",          // a UTF-8 surrogate
        "\xf4\x90\x81\x40",          // past U+10FFFF
        "\xe9\x9f",                  // UTF-8 cut short
    };
    std::vector<std::string> args = {"python3", "-c",
                                     "import sys\n"
                                     "for h in sys.argv[1:]:\n"
                                     "    b = bytes.fromhex(h)\n"
                                     "    try: t = b.decode('utf-8')\n"
                                     "    except UnicodeDecodeError: t = b.decode('cp932')\n"
                                     "    sys.stdout.buffer.write(t.encode('utf-8') + b'\\n')\n"};
    std::string ours;
    for (const char* name : names) {
        args.push_back(hexOf(name));
        ours += nameForDisplay(name) + "\n";
    }
    const auto python = testsupport::runTool(args);
    ASSERT_EQ(python.exitCode, 0) << python.err;
    EXPECT_EQ(ours, python.out);
}

// A path shows each of its parts as nameForDisplay shows a name, so a CP932 folder inside a
// UTF-8 one reads right (it once showed as replacement characters); python3's codecs give the
// expected text.
TEST(NamesForDisplay, APathShowsEachPartAsItsName) {
    const char* const paths[] = {
        "/",
        "/home/u/snd",
        "/home/u/\x83\x65\x83\x58",                 // CP932 テス in an ASCII path
        "/home/\xe9\x9f\xb3/\x83\x5c/tone",           // CP932 ソ (trail byte a backslash) in a UTF-8 folder
        "/\x89\xb9\x8a\x79/\xe9\x9f\xb3/",           // UTF-8 in CP932, a trailing '/'
        "relative/\xb1\xb2",                          // CP932 half-width kana
        "",
    };
    std::vector<std::string> args = {"python3", "-c",
                                     "import sys\n"
                                     "def name(b):\n"
                                     "    try: return b.decode('utf-8')\n"
                                     "    except UnicodeDecodeError: return b.decode('cp932')\n"
                                     "for h in sys.argv[1:]:\n"
                                     "    t = '/'.join(name(p) for p in bytes.fromhex(h).split(b'/'))\n"
                                     "    sys.stdout.buffer.write(t.encode('utf-8') + b'\\n')\n"};
    std::string ours;
    for (const char* path : paths) {
        args.push_back(hexOf(path));
        ours += pathForDisplay(path) + "\n";
    }
    const auto python = testsupport::runTool(args);
    ASSERT_EQ(python.exitCode, 0) << python.err;
    EXPECT_EQ(ours, python.out);
}

}  // namespace
