#include "platform/mci/cdaudio_toc.h"

#include <gtest/gtest.h>

using namespace platform::mci;

namespace {

CdToc toc(std::vector<CdTrack> tracks, std::int32_t leadout) { return CdToc::make(std::move(tracks), leadout).value(); }

}  // namespace

TEST(CdTime, MsfAndTmsfPackAsTheDeviceDoes) {
    EXPECT_EQ(packMsf({4, 10, 12}), 0x000C0A04u);
    EXPECT_EQ(unpackMsf(0x000C0A04u), (Msf{4, 10, 12}));
    EXPECT_EQ(packTmsf({5, 4, 8, 0}), 0x00080405u);
    EXPECT_EQ(unpackTmsf(0x4A3B0263u), (Tmsf{0x63, 2, 0x3B, 0x4A}));
    EXPECT_EQ(msfFromFrames(75 * 61 + 74), (Msf{1, 1, 74}));
    EXPECT_EQ(framesFromMsf({1, 1, 74}), 75 * 61 + 74);
    EXPECT_EQ(msfFromFrames(-5), (Msf{0, 0, 0}));
}

// Disc length is lead-out minus track 1's INDEX 01; a track runs from its INDEX 01 to the next
// one's, so a pregap counts to the track before it. Per-disc files are named by these values.
TEST(CdToc, LengthsFollowTheStableDefinitions) {
    const CdToc t = toc({{1, CdTrackType::Audio, 75}, {2, CdTrackType::Audio, 450}, {3, CdTrackType::Data, 900}}, 1200);
    EXPECT_EQ(t.trackCount(), 3);
    EXPECT_EQ(t.discLength(), 1200 - 75);
    EXPECT_EQ(t.trackLength(1), 375);
    EXPECT_EQ(t.trackLength(2), 450);
    EXPECT_EQ(t.trackLength(3), 300);
    EXPECT_TRUE(t.isAudio(2));
    EXPECT_FALSE(t.isAudio(3));
    EXPECT_TRUE(t.isDataAt(900));
    EXPECT_FALSE(t.isDataAt(899));
}

TEST(CdToc, AddressesConvertToTrackRelativeTimesAndBack) {
    const CdToc t = toc({{1, CdTrackType::Audio, 0}, {2, CdTrackType::Audio, 300}, {3, CdTrackType::Audio, 750}}, 1125);
    struct Case {
        std::int32_t lba;
        Tmsf tmsf;
    } cases[] = {
        {0, {1, 0, 0, 0}},   {299, {1, 0, 3, 74}}, {300, {2, 0, 0, 0}},
        {749, {2, 0, 5, 74}}, {1124, {3, 0, 4, 74}}, {1125, {3, 0, 5, 0}},  // the lead-out: end of the last track
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.toTmsf(c.lba), c.tmsf) << c.lba;
        EXPECT_EQ(t.fromTmsf(c.tmsf), c.lba) << c.lba;
    }
    EXPECT_EQ(t.trackAt(-10), 1);
    // Times beyond a track run on into the next; impossible fields and tracks are refused.
    EXPECT_EQ(t.fromTmsf({1, 0, 5, 0}), 375);
    EXPECT_EQ(t.fromTmsf({4, 0, 0, 0}), std::nullopt);
    EXPECT_EQ(t.fromTmsf({0, 0, 0, 0}), std::nullopt);
    EXPECT_EQ(t.fromTmsf({1, 0, 60, 0}), std::nullopt);
    EXPECT_EQ(t.fromTmsf({1, 0, 0, 75}), std::nullopt);
}

TEST(CdToc, RefusesImpossibleTables) {
    const std::vector<std::pair<std::vector<CdTrack>, std::int32_t>> bad = {
        {{}, 100},                                                                  // no tracks
        {{{1, CdTrackType::Audio, 0}, {3, CdTrackType::Audio, 50}}, 100},          // numbers skip
        {{{1, CdTrackType::Audio, 50}, {2, CdTrackType::Audio, 50}}, 100},         // same start
        {{{1, CdTrackType::Audio, 50}, {2, CdTrackType::Audio, 20}}, 100},         // starts go back
        {{{1, CdTrackType::Audio, -1}}, 100},                                      // before the disc
        {{{1, CdTrackType::Audio, 0}, {2, CdTrackType::Audio, 100}}, 100},         // lead-out too early
        {{{0, CdTrackType::Audio, 0}}, 100},                                       // track 0
    };
    for (const auto& [tracks, leadout] : bad) EXPECT_FALSE(CdToc::make(tracks, leadout).has_value());
    std::vector<CdTrack> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back({i + 1, CdTrackType::Audio, i * 10});
    EXPECT_FALSE(CdToc::make(hundred, 2000).has_value());
}
