/*
 * Checks the auxiliary CD-audio volume device in three ways. First its caps and its device-ID
 * checks. Then how CdGain scales each channel of 16-bit stereo frames. Last, that a level set
 * through an installed cdaudio device's aux() during a play changes the samples written to the
 * WAVE file.
 */
#include "cdaudio_test_support.h"

using namespace cdtest;

TEST(AuxVolume, OneCdAudioDeviceWithLeftAndRightLevels) {
    AuxDevices aux(std::make_shared<CdGain>());
    EXPECT_EQ(aux.auxGetNumDevs(), 1u);
    AuxCaps caps;
    ASSERT_EQ(aux.auxGetDevCaps(0, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.technology, AUXCAPS_CDAUDIO);
    EXPECT_EQ(caps.support, AUXCAPS_VOLUME | AUXCAPS_LRVOLUME);
    EXPECT_EQ(caps.productName, "CD Audio");
    EXPECT_EQ(aux.auxGetDevCaps(1, caps), MMSYSERR_BADDEVICEID);

    std::uint32_t v = 0;
    ASSERT_EQ(aux.auxGetVolume(0, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // The low word is the left level and the high word the right, as the next test shows by
    // filling the high word to keep the right at full level. A level read back equals the one set.
    ASSERT_EQ(aux.auxSetVolume(0, 0x1000F000u), MMSYSERR_NOERROR);
    ASSERT_EQ(aux.auxGetVolume(0, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x1000F000u);
    EXPECT_EQ(aux.auxSetVolume(3, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(aux.auxGetVolume(3, v), MMSYSERR_BADDEVICEID);
}

TEST(AuxVolume, GainScalesEachChannel) {
    struct Case {
        std::int16_t sample;
        std::uint16_t level;
        std::int16_t expected;
    } cases[] = {
        {32767, 65535, 32767}, {-32768, 65535, -32768}, {1000, 0, 0}, {-1000, 0, 0},
        {30000, 32768, 15000}, {-30000, 32768, -15000}, {32767, 1, 0},
    };
    // Each sample becomes sample * level / 65535, truncated toward zero. 30000 at 32768 gives
    // 15000.2, so 15000, and -30000 gives -15000 rather than -15001. 32767 at level 1 gives 0, and
    // level 65535 keeps both extremes unchanged.
    for (const auto& c : cases) {
        CdGain gain;
        gain.setVolume(static_cast<std::uint32_t>(c.level) | 0xFFFF0000u);  // right channel at full level
        std::int16_t frame[2] = {c.sample, c.sample};
        gain.apply(frame, 1);
        EXPECT_EQ(frame[0], c.expected) << c.sample << " at " << c.level;
        EXPECT_EQ(frame[1], c.sample);
    }
}

// The volume of the auxiliary device reaches what the CD path plays, also during a play.
TEST(AuxVolume, TheCdPathPlaysAtTheAuxiliaryLevels) {
    // Every sample 20000 left, -20000 right.
    auto toc = CdMemoryDisc::audioToc({10});
    TempDir dir;
    auto clock = std::make_shared<platform::audio::ManualClock>();
    auto disc = std::make_shared<CdMemoryDisc>(toc, [](std::int64_t, int channel) -> std::int16_t {
        return channel == 0 ? 20000 : -20000;
    });
    CdAudioSetup setup;
    setup.makeSource = [disc]() -> std::expected<std::shared_ptr<CdSource>, std::string> { return disc; };
    setup.output = platform::audio::OutputTarget::waveFile(dir / "gain.wav", platform::audio::Pacing::Manual, clock);
    MciSystem mci;
    auto cd = installCdAudio(mci, setup);
    std::string answer;
    ASSERT_EQ(mci.sendString("open cdaudio", answer), MCIERR_NO_ERROR);
    ASSERT_EQ(mci.sendString("play cdaudio", answer), MCIERR_NO_ERROR);
    // Right 0x4000 goes in the high word and left 0x8000 in the low word. This is set after the
    // play starts but before the clock moves, so it already reaches frame 0. The later level 0
    // silences sectors 2 and 3.
    ASSERT_EQ(cd->aux().auxSetVolume(0, 0x4000u << 16 | 0x8000u), MMSYSERR_NOERROR);
    clock->advance(2 * kCdSampleFramesPerSector);
    ASSERT_EQ(cd->aux().auxSetVolume(0, 0), MMSYSERR_NOERROR);
    clock->advance(2 * kCdSampleFramesPerSector);
    ASSERT_EQ(mci.sendString("close cdaudio", answer), MCIERR_NO_ERROR);

    const auto data = waveData(dir / "gain.wav");
    // Four sectors were played, two per advance, and each frame takes four bytes: 16-bit
    // little-endian left, then right.
    ASSERT_EQ(data.size(), 4u * 4 * kCdSampleFramesPerSector);
    auto sample = [&](std::size_t frame, int channel) {
        const std::size_t i = frame * 4 + static_cast<std::size_t>(channel) * 2;
        return static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
    };
    // 20000 * 32768 / 65535 truncates to 10000, and the right side gives -5000.
    EXPECT_EQ(sample(0, 0), 20000 * 0x8000 / 65535);
    EXPECT_EQ(sample(0, 1), -20000 * 0x4000 / 65535);
    EXPECT_EQ(sample(3 * kCdSampleFramesPerSector, 0), 0);
    EXPECT_EQ(sample(3 * kCdSampleFramesPerSector, 1), 0);
}
