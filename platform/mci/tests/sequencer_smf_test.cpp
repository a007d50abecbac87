// Reading Standard MIDI Files: merging, running status, tempo, system exclusive, and hostile
// files that must give an error (never a crash, a hang or a huge allocation).
#include "platform/mci/sequencer_smf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace platform::mci;
using Bytes = std::vector<std::uint8_t>;

namespace {

void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

Bytes header(int format, int tracks, int division) {
    Bytes b{'M', 'T', 'h', 'd'};
    put32(b, 6);
    b.push_back(static_cast<std::uint8_t>(format >> 8));
    b.push_back(static_cast<std::uint8_t>(format));
    b.push_back(static_cast<std::uint8_t>(tracks >> 8));
    b.push_back(static_cast<std::uint8_t>(tracks));
    b.push_back(static_cast<std::uint8_t>(division >> 8));
    b.push_back(static_cast<std::uint8_t>(division));
    return b;
}

void track(Bytes& file, const Bytes& body) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
}

struct Seen {
    std::int64_t us;
    Bytes bytes;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> seen(const SmfSong& song) {
    std::vector<Seen> out;
    for (const SmfEvent& e : song.events) {
        auto m = song.message(e);
        out.push_back({e.timeUs, Bytes(m.begin(), m.end())});
    }
    return out;
}

}  // namespace

TEST(SmfReading, RunningStatusAndTempoChangesInFormat0) {
    // Division 96; tempo 500000 us a quarter; after 96 ticks the tempo becomes 250000.
    Bytes f = header(0, 1, 96);
    track(f, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo 500000
              0x00, 0x90, 60, 100,                        // note on
              0x60, 62, 100,                              // +96 ticks, running status
              0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,   // tempo 250000 at tick 96
              0x60, 0x80, 60, 0,                          // +96: a meta event ended running status
              0x00, 62, 0,                                // running status 0x80
              0x00, 0xC1, 5,                              // program change: one data byte
              0x30, 7,                                    // +48, running status of 0xC1
              0x00, 0xFF, 0x2F, 0x00});
    auto song = parseStandardMidiFile(f);
    ASSERT_TRUE(song) << song.error().message;
    const std::vector<Seen> expected{
        {0, {0x90, 60, 100}},
        {500000, {0x90, 62, 100}},
        {750000, {0x80, 60, 0}},
        {750000, {0x80, 62, 0}},
        {750000, {0xC1, 5}},
        {875000, {0xC1, 7}},
    };
    EXPECT_EQ(seen(*song), expected);
    EXPECT_EQ(song->lengthUs, 875000);
    EXPECT_EQ(song->format, 0);
}

TEST(SmfReading, Format1MergesTracksByTimeThenTrackOrder) {
    Bytes f = header(1, 3, 480);
    track(f, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,   // tempo 1000000: one tick = 1000000/480 us
              0x83, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // +480: tempo 500000
              0x00, 0xFF, 0x2F, 0x00});
    track(f, {0x00, 0x91, 40, 90, 0x87, 0x40, 0x81, 40, 0, 0x00, 0xFF, 0x2F, 0x00});   // off at tick 960
    track(f, {0x83, 0x60, 0x92, 50, 70,                       // tick 480, same time as the tempo change
              0x83, 0x60, 0x82, 50, 0,                        // tick 960
              0x83, 0x60, 0xFF, 0x2F, 0x00});                 // end at tick 1440
    auto song = parseStandardMidiFile(f);
    ASSERT_TRUE(song) << song.error().message;
    const std::vector<Seen> expected{
        {0, {0x91, 40, 90}},
        {1000000, {0x92, 50, 70}},
        {1500000, {0x81, 40, 0}},   // track 1 before track 2 at the same tick
        {1500000, {0x82, 50, 0}},
    };
    EXPECT_EQ(seen(*song), expected);
    EXPECT_EQ(song->lengthUs, 2000000);   // the latest end of track, not the last message
    EXPECT_EQ(song->trackCount, 3);
}

TEST(SmfReading, SystemExclusiveWholeInPacketsAndEscapes) {
    Bytes f = header(0, 1, 96);
    track(f, {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,           // whole: GM system on
              0x00, 0xF0, 0x03, 0x41, 0x10, 0x42,                       // first packet
              0x10, 0x90, 64, 1,                                        // a channel message between packets
              0x10, 0xF7, 0x03, 0x12, 0x40, 0xF7,                       // last packet
              0x00, 0xF7, 0x01, 0xF8,                                   // an escape (clock): skipped
              0x00, 0x90, 64, 0,                                        // status given again after sysex
              0x00, 0xFF, 0x2F, 0x00});
    auto song = parseStandardMidiFile(f);
    ASSERT_TRUE(song) << song.error().message;
    const std::int64_t tick = 500000 / 96;
    const std::vector<Seen> expected{
        {0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {static_cast<std::int64_t>(16 * 500000 / 96), {0x90, 64, 1}},
        {static_cast<std::int64_t>(32 * 500000 / 96), {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0xF7}},
        {static_cast<std::int64_t>(32 * 500000 / 96), {0x90, 64, 0}},
    };
    EXPECT_EQ(seen(*song), expected) << tick;
}

TEST(SmfReading, SmpteDivisionAndTrackWithoutEnd) {
    // 25 frames a second, 40 ticks a frame: one tick is one millisecond; tempo is ignored.
    Bytes f = header(0, 1, (0xE7 << 8) | 40);
    track(f, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0x90, 1, 1, 0x81, 0x74, 0x80, 1, 0});  // +244 ticks
    auto song = parseStandardMidiFile(f);
    ASSERT_TRUE(song) << song.error().message;
    ASSERT_EQ(song->events.size(), 2u);
    EXPECT_EQ(song->events[1].timeUs, 244000);
    EXPECT_EQ(song->lengthUs, 244000);
}

TEST(SmfReading, HostileFilesGiveAnErrorWithItsOffset) {
    struct Case {
        const char* what;
        Bytes file;
        std::size_t offset;
    };
    auto withTrack = [](int format, int division, Bytes body) {
        Bytes f = header(format, 1, division);
        track(f, body);
        return f;
    };
    Bytes longerChunk = header(0, 1, 96);
    longerChunk.insert(longerChunk.end(), {'M', 'T', 'r', 'k', 0x00, 0x00, 0x01, 0x00, 0x00, 0x90});
    Bytes huge = header(0, 1, 1);  // one tick lasts half a second: 4 maximal deltas exceed 24 days
    Bytes hugeBody;
    for (int i = 0; i < 40; ++i) hugeBody.insert(hugeBody.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1});
    track(huge, hugeBody);
    const Case cases[] = {
        {"empty", {}, 0},
        {"not MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, 0},
        {"short header chunk", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}, 4},
        {"header longer than file", {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 96}, 4},
        {"format 2", withTrack(2, 96, {0x00, 0xFF, 0x2F, 0x00}), 8},
        {"division 0", withTrack(0, 0, {0x00, 0xFF, 0x2F, 0x00}), 12},
        {"SMPTE 23 fps", withTrack(0, (0xE9 << 8) | 4, {0x00, 0xFF, 0x2F, 0x00}), 12},
        {"no track", header(0, 1, 96), 14},
        {"chunk longer than file", longerChunk, 18},
        {"five-byte delta", withTrack(0, 96, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}), 22},
        {"data without status", withTrack(0, 96, {0x00, 0x40, 0x40}), 23},
        {"status in data", withTrack(0, 96, {0x00, 0x90, 0x40, 0x90}), 25},
        {"running status after meta", withTrack(0, 96, {0x00, 0x90, 1, 1, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x40, 0x40}), 31},
        {"running status after sysex", withTrack(0, 96, {0x00, 0x90, 1, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x40, 0x40}), 31},
        {"cut inside event", withTrack(0, 96, {0x00, 0x90, 0x40}), 23},
        {"meta longer than track", withTrack(0, 96, {0x00, 0xFF, 0x01, 0x10, 'a'}), 25},
        {"sysex longer than track", withTrack(0, 96, {0x00, 0xF0, 0x7F, 0x7E}), 24},
        {"undefined status", withTrack(0, 96, {0x00, 0xF4, 0x00}), 23},
        {"too long", huge, 0},
    };
    for (const Case& c : cases) {
        auto song = parseStandardMidiFile(c.file);
        ASSERT_FALSE(song) << c.what;
        EXPECT_EQ(song.error().offset, c.offset) << c.what << ": " << song.error().message;
        EXPECT_FALSE(song.error().message.empty()) << c.what;
    }
}

TEST(SmfReading, MutatedFilesNeverCrash) {
    // A valid file with every feature, then random byte changes and cuts; under the sanitizers
    // any read out of bounds or overflow would stop the test.
    Bytes base = header(1, 2, 96);
    track(base, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7,
                 0x10, 0x90, 60, 100, 0x10, 62, 100, 0x00, 0xFF, 0x2F, 0x00});
    track(base, {0x00, 0xC0, 1, 0x20, 0xB0, 64, 127, 0x81, 0x00, 0xE0, 0, 64, 0x00, 0xFF, 0x2F, 0x00});
    std::mt19937 random(12345);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes f = base;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) f[random() % f.size()] = static_cast<std::uint8_t>(random());
        if (random() % 4 == 0) f.resize(random() % f.size());
        auto song = parseStandardMidiFile(f);
        if (song) {
            ++accepted;
            for (std::size_t i = 1; i < song->events.size(); ++i) ASSERT_LE(song->events[i - 1].timeUs, song->events[i].timeUs);
            for (const SmfEvent& e : song->events) ASSERT_LE(std::size_t{e.offset} + e.size, song->bytes.size());
        }
    }
    EXPECT_GT(accepted, 0);
}
