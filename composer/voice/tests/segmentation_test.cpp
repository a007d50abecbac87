// Cutting a recording into sounds: noise level, rise and fall times, the detection passes.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"

#include <gtest/gtest.h>

using namespace qor;
using voice_test::Build;
using voice_test::Engine;
using voice_test::Piece;

namespace {

// Default melody times at 22050 Hz: rise 40 ms = 882 samples, fall 20 ms = 441 samples.
constexpr std::uint32_t kRise = 882;
constexpr std::uint32_t kFall = 441;

struct SegmentCase {
    const char* name;
    std::vector<std::int16_t> samples;
    int mode;
    bool found;
    std::uint32_t start, end, next;
};

}  // namespace

TEST(QorVoiceSegmentation, FindsStartEndAndNextStartByNoiseLevelRiseAndFall) {
    const auto n = [](std::initializer_list<Piece> p) { return Build(p); };
    const std::vector<SegmentCase> cases = {
        {"silence", n({{5000}}), kMelodyMode, false, 0, 0, 0},
        {"below the noise level", n({{5000, 50, 2999}}), kMelodyMode, false, 0, 0, 0},
        // A sample of exactly the noise level does not open a sound.
        {"exactly the noise level", n({{5000, 50, 3000}}), kMelodyMode, false, 0, 0, 0},
        // Loud to the last sample: one sound whose end and next start are the last sample.
        {"loud to the end", n({{1000}, {3000, 50}}), kMelodyMode, true, 1000, 3999, 3999},
        // The opening sample and 882 more are needed: a burst of 883 samples never starts.
        {"burst of rise + 1", n({{1000}, {kRise + 1, 50}, {3000}}), kMelodyMode, false, 0, 0, 0},
        {"burst of rise + 2", n({{1000}, {kRise + 2, 50}, {3000}}), kMelodyMode, true, 1000, 1000 + kRise + 2, 4000 + kRise + 1},
        // Quiet needs the opening sample and 441 more; a gap of 442 samples does not end a sound.
        {"gap of fall + 1", n({{1000}, {2000, 50}, {kFall + 1}, {2000, 50}, {1000}}), kMelodyMode, true, 1000,
         5000 + kFall + 1, 6000 + kFall},
        {"gap of fall + 2", n({{1000}, {2000, 50}, {kFall + 2}, {2000, 50}, {1000}}), kMelodyMode, true, 1000, 3000,
         3000 + kFall + 2},
        // Rhythm mode: rise 20 ms = 441 samples, fall 10 ms = 220 samples.
        {"short burst, melody", n({{1000}, {500, 50}, {1000}}), kMelodyMode, false, 0, 0, 0},
        {"short burst, rhythm", n({{1000}, {500, 50}, {1000}}), kRhythmMode, true, 1000, 1500, 2499},
        {"short gap, rhythm", n({{1000}, {500, 50}, {222}, {500, 50}, {1000}}), kRhythmMode, true, 1000, 1500, 1722},
    };
    for (const SegmentCase& c : cases) {
        CVoiceAnalyzer a;
        a.SetDetectMode(c.mode);
        EXPECT_EQ(a.FindSoundSegment(c.samples), c.found) << c.name;
        EXPECT_EQ(a.SoundStart(), c.start) << c.name;
        EXPECT_EQ(a.SoundEnd(), c.end) << c.name;
        EXPECT_EQ(a.NextSoundStart(), c.next) << c.name;
    }
}

TEST(QorVoiceSegmentation, ASampleOfExactlyTheNoiseLevelKeepsAnOpenedSoundGoing) {
    std::vector<std::int16_t> s(4000, 3000);
    for (std::size_t i = 1; i < s.size(); i += 2) s[i] = -3000;
    s[0] = 3001;
    CVoiceAnalyzer a;
    ASSERT_TRUE(a.FindSoundSegment(s));
    EXPECT_EQ(a.SoundStart(), 0u);
    EXPECT_EQ(a.SoundEnd(), 3999u);
}

TEST(QorVoiceSegmentation, NoiseLevelComesFromTheParameters) {
    const auto s = Build({{1000}, {3000, 50, 5000}, {1000}});
    VoiceParams p = DefaultVoiceParams();
    p.noiseLevel = 6000;
    CVoiceAnalyzer quiet(p);
    EXPECT_FALSE(quiet.FindSoundSegment(s));
    p.noiseLevel = 4000;
    CVoiceAnalyzer loud(p);
    EXPECT_TRUE(loud.FindSoundSegment(s));
}

TEST(QorVoiceSegmentation, PeaksAreTheSmallestSampleOfTheSoundFromZero) {
    auto s = Build({{500}, {2000, 50}, {1000}});
    s[1200] = -12345;
    CVoiceAnalyzer a;
    ASSERT_TRUE(a.FindSoundSegment(s));
    a.FindPeaks(s);
    EXPECT_EQ(a.SmallestSample(), -12345);

    std::vector<std::int16_t> positive(3000, 0);
    for (std::size_t i = 100; i < 2500; ++i) positive[i] = 9000;
    ASSERT_TRUE(a.FindSoundSegment(positive));
    a.FindPeaks(positive);
    EXPECT_EQ(a.SmallestSample(), 0);
}

// Positions of a pass are moved so that its next start lands one sample past the next sound's
// start; the next pass starts there.
TEST(QorVoiceDetection, StoresTwoSoundsWithTheirPassPositions) {
    auto a = Engine(Build({{1000}, {6615, 50}, {4410}, {6615, 84}, {2205}}));
    EXPECT_EQ(a.DetectNotes(), 20845u);
    ASSERT_EQ(a.GetNoteCount(), 2);
    const auto notes = a.GetDetectedNotes();
    EXPECT_EQ(notes[0].frequency, 441);
    EXPECT_EQ(notes[0].start, 1001u);
    EXPECT_EQ(notes[0].end, 7616u);
    EXPECT_EQ(notes[0].nextStart, 12026u);
    EXPECT_EQ(notes[0].duration, 500u);
    EXPECT_EQ(notes[1].frequency, 262);
    EXPECT_EQ(notes[1].start, 12027u);
    EXPECT_EQ(notes[1].end, 18641u);
    EXPECT_EQ(notes[1].nextStart, 20845u);
    EXPECT_EQ(notes[1].duration, 399u);
    EXPECT_EQ(std::vector<std::uint32_t>(a.GetBoundaries().begin(), a.GetBoundaries().end()),
              (std::vector<std::uint32_t>{12026, 20845}));
}

TEST(QorVoiceDetection, RecordingsWithoutSoundGiveNoNote) {
    for (std::uint32_t n : {0u, 1u, 2u, 22050u}) {
        auto a = Engine(std::vector<std::int16_t>(n, 0));
        a.DetectNotes();
        EXPECT_EQ(a.GetNoteCount(), 0) << n;
        EXPECT_TRUE(a.GetBoundaries().empty()) << n;
    }
}

TEST(QorVoiceDetection, ASoundWithoutPitchIsSkipped) {
    // A sound of a 700-sample period (31 Hz, below note 24) between two pitched ones.
    auto a = Engine(Build({{500}, {4000, 50}, {2000}, {7000, 700}, {2000}, {4000, 84}, {1000}}));
    a.DetectNotes();
    ASSERT_EQ(a.GetNoteCount(), 2);
    EXPECT_EQ(a.GetDetectedNotes()[0].frequency, 441);
    EXPECT_EQ(a.GetDetectedNotes()[1].frequency, 262);
}

TEST(QorVoiceDetection, KeepsOnlyTheFirstFiftySounds) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < 60; ++i) {
        const auto burst = Build({{1323, 50}, {1200}});
        s.insert(s.end(), burst.begin(), burst.end());
    }
    auto a = Engine(s);
    const std::uint32_t last = a.DetectNotes();
    EXPECT_EQ(a.GetNoteCount(), kMaxDetectedSounds);
    EXPECT_EQ(a.GetBoundaries().size(), static_cast<std::size_t>(kMaxDetectedSounds));
    // The scan stopped one sample into the 51st sound.
    EXPECT_EQ(last, 50u * 2523u + 1u);
    EXPECT_EQ(a.GetDetectedNotes().back().nextStart, last);
}

TEST(QorVoiceRecordingBuffer, LengthsAreHeldWithinTheBuffer) {
    CVoiceAnalyzer a;
    EXPECT_FALSE(a.IsBufferReady());
    EXPECT_EQ(a.SetDataLength(44100), 0u);  // no buffer yet
    a.AllocBuffer(2);
    ASSERT_TRUE(a.IsBufferReady());
    EXPECT_EQ(a.RecordingBuffer().size(), 44100u);
    EXPECT_EQ(a.SetDataLength(44101), 22050u);   // an odd byte count loses its last byte
    EXPECT_EQ(a.SetDataLength(1000000), 44100u);  // never past the buffer
    EXPECT_EQ(a.SetRecording(std::vector<std::int16_t>(50000, 1)), 44100u);
    a.FreeBuffer();
    EXPECT_FALSE(a.IsBufferReady());
    EXPECT_EQ(a.GetSampleCount(), 0u);
}

// The short test recordings drop their last 50 ms; a recording shorter than that used to wrap
// around to four gigabytes.
TEST(QorVoiceRecordingBuffer, DroppingTheLast50msOfAShortRecordingLeavesNothing) {
    const struct { std::uint32_t bytes, want; } cases[] = {
        {0, 0}, {1, 0}, {2204, 0}, {2205, 0}, {2206, 1}, {44100, 41895},
    };
    for (auto c : cases) EXPECT_EQ(RecordingBytesWithoutTail(c.bytes), c.want) << c.bytes;
}
