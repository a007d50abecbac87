#include "waveextract/common_util.h"
#include "waveextract/form_placement.h"

#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace waveextract;
using namespace waveextract::CommonUtil;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

}  // namespace

TEST(CommonUtilText, TrimAll) {
    const std::string fullWidth = "\xE3\x80\x80";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {" \t" + fullWidth + std::string(1, '\0') + "  ", ""},
        {"a b \t", "a b"},  // inner blanks stay
        {"  lead", "  lead"},
        {"x" + fullWidth + " " + fullWidth, "x"},
        {"", ""},
        {"音", "音"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimAll(c.in), c.out);
    EXPECT_TRUE(SameText("Vakuro \t", "VAKURO"));
    EXPECT_FALSE(SameText(" Vakuro", "VAKURO"));
}

TEST(CommonUtilText, JoinAndSplitComma) {
    EXPECT_EQ(JoinComma({1200, 900, 6000, 4500}), "1200,900,6000,4500");
    EXPECT_EQ(JoinComma({7}), "7");
    const std::string words[] = {"a", "b"};
    EXPECT_EQ(JoinComma(std::span<const std::string>(words)), "a,b");

    std::string a = "A", b = "B", c = "C", d = "D";
    SplitComma("10,20", {&a, &b, &c, &d});
    EXPECT_EQ(a, "10");
    EXPECT_EQ(b, "20");
    EXPECT_EQ(c, "C");  // no part: unchanged
    EXPECT_EQ(d, "D");

    std::string v[8];
    SplitComma("1,2,3,4,5,6,7,8,9", {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]});
    EXPECT_EQ(v[7], "8");  // the ninth part is dropped
    std::string x = "x", y = "y";
    SplitComma("p,q,r", {&x, nullptr, &y});
    EXPECT_EQ(x, "p");
    EXPECT_EQ(y, "r");
    SplitComma("alone", {&x, &y});
    EXPECT_EQ(x, "alone");
    EXPECT_EQ(y, "r");
    SplitComma("", {&x});
    EXPECT_EQ(x, "alone");
    SplitComma("a,", {&x, &y});
    EXPECT_EQ(x, "a");
    EXPECT_EQ(y, "");  // the part after the last comma goes like the others
}

TEST(CommonUtilText, HexToText) {
    EXPECT_EQ(HexToText("414243"), "ABC");
    EXPECT_EQ(HexToText("41F"), std::string("A\x0F", 2));  // a last single digit counts alone
    EXPECT_EQ(HexToText("ZZ41"), std::string("\0A", 2));
    EXPECT_EQ(HexToText("82A0"), "\x82\xA0");  // CP932 bytes of a hiragana
    EXPECT_EQ(HexToText(""), "");
}

TEST(CommonUtilText, Numbers) {
    EXPECT_EQ(MaxInt(3, 5), 5);
    EXPECT_EQ(MaxInt(-1, -7), -1);
    struct WordCase {
        std::int32_t value, low, high;
    };
    const WordCase cases[] = {
        {-1, 65535, 0}, {-65536, 0, 65535}, {131072, 0, 2}, {0x12345678, 0x5678, 0x1234}, {65535, 65535, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LowWord(c.value), c.low) << c.value;
        EXPECT_EQ(HighWord(c.value), c.high) << c.value;
    }
}

TEST(CommonUtilText, SetCaption) {
    EXPECT_EQ(SetCaption("Vakuro 1.63", ""), "Vakuro 1.63");
    EXPECT_EQ(SetCaption("Vakuro 1.63", "/home/u/sounds/GAME.EXE"), "Vakuro 1.63 - GAME.EXE");
    EXPECT_EQ(SetCaption("Vakuro 1.63", "C:\\WIN\\A.WAV", PathStyle::Windows), "Vakuro 1.63 - A.WAV");
}

TEST(CommonUtilBytes, Copies) {
    auto target = ZeroBytes(4);
    EXPECT_EQ(target, std::vector<std::uint8_t>(4, 0));
    const std::vector<std::uint8_t> source{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(CopyBytesByDest(target, source));
    EXPECT_EQ(target, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(CopyBytesBySource(target, source));  // the target is too short: nothing copied
    EXPECT_EQ(target, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    std::vector<std::uint8_t> big(8, 9);
    EXPECT_TRUE(CopyBytesBySource(big, source));
    EXPECT_EQ(big, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 9, 9}));
    EXPECT_TRUE(CopyBytesRange(target, source, 1, 4, 2));
    EXPECT_EQ(target, (std::vector<std::uint8_t>{1, 5, 6, 4}));
    EXPECT_FALSE(CopyBytesRange(target, source, 3, 0, 2));
    EXPECT_FALSE(CopyBytesRange(target, source, 0, 5, 2));
    EXPECT_FALSE(CopyBytesByDest(big, source));
}

TEST(CommonUtilWait, WaitsTheFullTimeAcrossMidnight) {
    // Started 0.5 s before midnight, a 2 s wait ends at 1.5 s after it.
    float now = 86399.5f;
    float lastRead = 0;
    int pumps = 0;
    WaitSeconds(2.0f, [&] { return lastRead = now; }, [&] {
        ++pumps;
        now += 0.25f;
        if (now >= 86400.0f) now -= 86400.0f;
    });
    EXPECT_FLOAT_EQ(lastRead, 1.5f);
    EXPECT_EQ(pumps, 9);
    pumps = 0;
    WaitSeconds(0.0f, [&] { return now; }, [&] { ++pumps; });
    WaitSeconds(-3.0f, [&] { return now; }, [&] { ++pumps; });
    EXPECT_EQ(pumps, 0);
    float s = SecondsSinceMidnight();
    EXPECT_GE(s, 0.0f);
    EXPECT_LT(s, 86401.0f);
}

TEST(CommonUtilFiles, CopyFileBytesGoesInPieces) {
    TempDir dir;
    const std::string data = pattern(2 * 19200 + 10);
    writeFile(dir.str("from"), data);
    struct Case {
        std::int64_t count;
        std::int64_t countAfter;  // each whole piece before the last takes 19200 off
    };
    const Case cases[] = {{19199, 19199}, {19200, 19200}, {19201, 1}, {2 * 19200 + 1, 1}, {0, 0}};
    for (const auto& c : cases) {
        int from = ::open(dir.str("from").c_str(), O_RDONLY);
        int to = ::open(dir.str("to").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        std::int64_t count = c.count;
        EXPECT_TRUE(CopyFileBytes(from, to, count));
        ::close(from);
        ::close(to);
        EXPECT_EQ(count, c.countAfter);
        EXPECT_EQ(readFile(dir.str("to")), data.substr(0, static_cast<std::size_t>(c.count))) << c.count;
    }
    // Bytes past the end of the source come out as zeros.
    int from = ::open(dir.str("from").c_str(), O_RDONLY);
    ::lseek(from, static_cast<off_t>(data.size() - 3), SEEK_SET);
    int to = ::open(dir.str("to").c_str(), O_WRONLY | O_TRUNC);
    std::int64_t count = 8;
    EXPECT_TRUE(CopyFileBytes(from, to, count));
    ::close(from);
    ::close(to);
    EXPECT_EQ(readFile(dir.str("to")), data.substr(data.size() - 3) + std::string(5, '\0'));
}

TEST(CommonUtilFiles, CopyFileOver) {
    TempDir dir;
    writeFile(dir.str("src"), pattern(200000));
    writeFile(dir.str("dst"), std::string(500000, 'x'));
    ASSERT_TRUE(CopyFileOver(dir.str("src"), dir.str("dst")));
    EXPECT_EQ(readFile(dir.str("dst")), pattern(200000));
    ASSERT_TRUE(CopyFileOver(dir.str("src"), dir.str("new")));
    EXPECT_EQ(readFile(dir.str("new")), pattern(200000));
    // Copying a file onto itself used to delete it first: it is refused and the file stays.
    auto same = CopyFileOver(dir.str("src"), dir.str("src"));
    EXPECT_FALSE(same);
    ASSERT_EQ(::link(dir.str("src").c_str(), dir.str("hardlink").c_str()), 0);
    EXPECT_FALSE(CopyFileOver(dir.str("src"), dir.str("hardlink")));
    EXPECT_EQ(readFile(dir.str("src")), pattern(200000));
    // A missing source is reported and the target kept.
    EXPECT_FALSE(CopyFileOver(dir.str("missing"), dir.str("dst")));
    EXPECT_EQ(readFile(dir.str("dst")), pattern(200000));
    EXPECT_FALSE(CopyFileOver(dir.str("src"), dir.str("nofolder/x")));
    // No temporary file is left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.str("")), fs::directory_iterator()), 4);
}

TEST(FormPlacement, CenterAndSplash) {
    EXPECT_EQ(CenterForm(9600, 7200, 4800, 3600), (FormPosition{2400, 1800}));
    EXPECT_EQ(CenterForm(9600, 7200, 4801, 3601), (FormPosition{2399, 1799}));
    // Over the middle of the main form...
    EXPECT_EQ(PlaceSplash({1000, 1000, 6000, 4000}, 3000, 2000, 9600, 7200), (FormPosition{2500, 2000}));
    // ...kept inside the screen's right and bottom edges.
    EXPECT_EQ(PlaceSplash({7000, 6000, 6000, 4000}, 3000, 2000, 9600, 7200), (FormPosition{6600, 5200}));
    EXPECT_EQ(PlaceSplash({32000, 0, 6000, 0}, 0, 0, 99999, 9999), std::nullopt);  // leaves 16 bits
}

TEST(FormPlacement, KeepOnScreen) {
    struct Case {
        FormRect in;
        int border;
        FormRect out;
    };
    const Case cases[] = {
        {{100, 200, 3000, 2000}, 2, {100, 200, 3000, 2000}},     // inside: unchanged
        {{-100, 200, 3000, 2000}, 2, {3300, 200, 3000, 2000}},   // off to the left: centred
        {{8000, 6000, 3000, 2000}, 2, {3300, 2600, 3000, 2000}}, // off the right and bottom
        {{0, 0, 12000, 9000}, 2, {0, 0, 9600, 7200}},            // larger than the screen
        {{500, 500, 12000, 9000}, 3, {0, 0, 12000, 9000}},       // a fixed dialog keeps its size
    };
    for (const auto& c : cases) EXPECT_EQ(KeepOnScreen(c.in, c.border, 9600, 7200), c.out);
}

TEST(FormPlacement, WindowRectRestoreAndSave) {
    const FormRect present{100, 100, 4000, 3000};
    // Nothing stored: 70 per cent of the screen, centred.
    EXPECT_EQ(RestoreWindowRect("", present, 2, 9600, 7200), (FormRect{1440, 1080, 6720, 5040}));
    EXPECT_EQ(RestoreWindowRect("1200,900,6000,4500", present, 2, 9600, 7200), (FormRect{1200, 900, 6000, 4500}));
    // A fixed-border form keeps its own size.
    EXPECT_EQ(RestoreWindowRect("1200,900,6000,4500", present, 3, 9600, 7200), (FormRect{1200, 900, 4000, 3000}));
    // Fewer parts leave the rest at their start values (width and height 0).
    EXPECT_EQ(RestoreWindowRect("1200,900", present, 2, 9600, 7200), (FormRect{1200, 900, 0, 0}));
    // A damaged value counts as none.
    EXPECT_EQ(RestoreWindowRect("12x0,900,6000,4500", present, 2, 9600, 7200), (FormRect{1440, 1080, 6720, 5040}));
    // A stored rectangle from a larger screen is fitted to this one.
    EXPECT_EQ(RestoreWindowRect("9000,100,6000,4500", present, 2, 9600, 7200), (FormRect{1800, 100, 6000, 4500}));

    EXPECT_EQ(SaveWindowRect({1200, 900, 6000, 4500}, WindowState::Normal), "1200,900,6000,4500");
    EXPECT_EQ(SaveWindowRect({1200, 900, 6000, 4500}, WindowState::Minimized), std::nullopt);
    EXPECT_EQ(SaveWindowRect({1200, 900, 6000, 4500}, WindowState::Maximized), std::nullopt);
}

TEST(FormPlacement, SetScrollRange) {
    EXPECT_EQ(SetScrollRange(1000, 1000), (ScrollRange{0, 0, 1, 1}));
    EXPECT_EQ(SetScrollRange(1015, 1000), (ScrollRange{0, 15, 1, 1}));
    EXPECT_EQ(SetScrollRange(3000, 1000), (ScrollRange{0, 2000, 100, 200}));
    EXPECT_EQ(SetScrollRange(10, 500), (ScrollRange{0, 0, 1, 1}));
}
