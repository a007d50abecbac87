// Corrupt, truncated and random songs and voices: loading refuses or accepts them, and
// whatever is accepted renders without reading outside its data (run under the sanitizers).

#include "synth/tests/test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace synth;
using namespace synth::testing;

namespace {

// Each byte takes the low 8 bits of one generator draw, so a fixed seed reproduces the same data
// on every run.
Bytes randomBytes(std::mt19937& rng, std::size_t size) {
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Returns four voice files: a wide looped sine, a one-shot square using envelope set 2 with its
// own limits, a two-sample voice with a zero-length loop, and a packed voice. The packed voice's
// sample stream is one zero byte followed by the bit writer's bytes.
std::vector<Bytes> voiceFiles() {
    std::vector<Bytes> files;
    files.push_back(buildWideVoice(loopedVoice(sine(64, 8))));
    VoiceSpec shot = loopedVoice(square(10, 3));
    shot.oneShot = 1;
    shot.envelopeSelector = 2;
    shot.envelopeSets[2] = {0x10, 0x50, 0x30, 0x81, 0x20, 0x05, 0x40, 0x00};
    shot.envelopeLimits[2] = {200, 40};
    files.push_back(buildWideVoice(shot));
    VoiceSpec tiny;
    tiny.samples = {30000, -30000};
    tiny.loopStart = 1;
    tiny.loopFraction = 0xFF;  // loop of zero whole samples: treated as no loop
    tiny.rateCode = 7;
    files.push_back(buildWideVoice(tiny));
    BitWriter w;
    w.put(8, 4);
    w.put(15, 4);
    for (int i = 0; i < 16; ++i) w.put(15, 4);
    Bytes stream = {0};
    stream.insert(stream.end(), w.bytes().begin(), w.bytes().end());
    VoiceSpec packed;
    packed.loopStart = 3;
    packed.loopFraction = 0x40;
    packed.rateCode = 3;
    files.push_back(buildPackedVoice(packed, 12, stream));
    return files;
}

// Fills slots 0 to 3 in the order of voiceFiles. A file that fails to parse leaves its slot empty,
// and the song still renders with the voices that did load.
LoadedSong withVoices(SongImage image) {
    LoadedSong song;
    song.song = std::move(image);
    const auto files = voiceFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto v = parseVoice(files[i]);
        if (v) song.voices[i] = std::make_shared<const Voice>(std::move(*v));
    }
    return song;
}

// An engine that refuses to start returns quietly, and a negative render result stops the loop
// early. The test passes as long as nothing reads out of bounds, which the sanitizers check.
void renderSome(const LoadedSong& song, EngineSetup setup, int blocks, std::uint32_t fade = 0) {
    Engine engine;
    if (!engine.start(song, setup)) return;
    engine.setFadeInterval(fade);
    std::array<std::int16_t, kWorkSamples> work{};
    for (int i = 0; i < blocks; ++i) {
        if (engine.render(work) < 0) break;
    }
}

// A stream biased towards commands, so that every command meets random operands.
Bytes randomStream(std::mt19937& rng, std::size_t size) {
    Bytes b(size);
    for (auto& x : b) {
        // r runs 0..7. Three eighths of the bytes fall in 0x60..0x7F, one eighth in 0xE0..0xFF,
        // one eighth in 0x00..0x5F, and three eighths are any byte.
        const unsigned r = rng() % 8;
        if (r < 3) x = static_cast<std::uint8_t>(0x60 + rng() % 0x20);
        else if (r < 4) x = static_cast<std::uint8_t>(0xE0 + rng() % 0x20);
        else if (r < 5) x = static_cast<std::uint8_t>(rng() % 0x60);
        else x = static_cast<std::uint8_t>(rng());
    }
    return b;
}

}  // namespace

TEST(SynthHostileInput, RandomFilesAreRefusedOrLoaded) {
    std::mt19937 rng(12345);
    for (int i = 0; i < 2000; ++i) {
        Bytes b = randomBytes(rng, rng() % 600);
        // Even iterations stamp the song tag over the first four bytes, so both tagged and
        // untagged random data are tried.
        if (i % 2 == 0 && b.size() >= 4) std::memcpy(b.data(), "KVXM", 4);
        auto song = parseSong(b);
        if (song) {
            EXPECT_LE(song->header.channelSlots(), 128);
            // The second setup field is 1 or 2; the pan test shows that 1 gives mono.
            renderSome(withVoices(std::move(*song)), {static_cast<int>(rng() % 5), 1 + static_cast<int>(rng() % 2), 0}, 3);
        }
        // The same bytes are retagged as a voice file: when i is not a multiple of 3 the tag is
        // FSPP, otherwise FSPW.
        if (b.size() >= 4) std::memcpy(b.data(), i % 3 ? "FSPP" : "FSPW", 4);
        auto voice = parseVoice(b);
        if (voice) {
            // Any accepted voice must have its loop start inside its length and at least two
            // samples stored past the length.
            ASSERT_LT(voice->loopStart, voice->length);
            ASSERT_LE(std::size_t{voice->length} + 2, voice->samples.size());
        }
    }
}

TEST(SynthHostileInput, TruncatedSongsAndVoicesNeverReadPastTheirEnd) {
    SongSpec spec;
    spec.voices = {{0, "piano"}, {1, "strings"}};
    spec.title = "a title";
    spec.channels[0] = {0x60, 3, 0x24, 4, 0x61, 0x76, 8, 0, 1, 1, 5, 0, 0x26, 10, 0xFF};
    spec.channels[5] = {0xE7, 2, 0x10, 3, 0x00, 0x01, 0, 0x24, 20, 0x74, 0x28, 20, 0xFF};
    const Bytes song = buildSong(spec);
    // Every prefix is tried, from the empty file to the whole song. Each accepted prefix is
    // rendered with setup {0, 2, 1}, which turns the effect send on.
    for (std::size_t n = 0; n <= song.size(); ++n) {
        auto parsed = parseSong(Bytes(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(n)));
        if (parsed) renderSome(withVoices(std::move(*parsed)), {0, 2, 1}, 4);
    }
    for (const Bytes& voice : voiceFiles()) {
        // Voice prefixes are only parsed. The result is thrown away, since the check is that
        // parsing never reads past the end.
        for (std::size_t n = 0; n <= voice.size(); ++n) (void)parseVoice(std::span(voice).first(n));
    }
}

TEST(SynthHostileInput, CorruptedSongsRender) {
    SongSpec spec;
    spec.tempo = 2;
    for (int k = 0; k < 16; ++k)
        spec.channels[k] = {0x73, static_cast<std::uint8_t>(k % 4), 0x79, static_cast<std::uint8_t>(0x18 + k), 3,
                            0xE1, 20, 0x76, 4, 0, 1, 0, 9, 0, 0x75, 2, 0xFF};
    // Sixteen channels each choose voice k % 4 and differ in one note byte, so that corruption
    // lands in many streams.
    const Bytes good = buildSong(spec);
    std::mt19937 rng(777);
    for (int i = 0; i < 300; ++i) {
        Bytes b = good;
        const int flips = 1 + static_cast<int>(rng() % 12);
        // Positions are drawn independently, so one byte may be overwritten twice and fewer than
        // flips bytes may change.
        for (int f = 0; f < flips; ++f) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        auto parsed = parseSong(b);
        if (!parsed) continue;
        renderSome(withVoices(std::move(*parsed)), {static_cast<int>(rng() % 5), 2, static_cast<int>(rng() % 3)}, 6,
                   rng() % 3);
    }
}

TEST(SynthHostileInput, RandomEventStreamsRender) {
    std::mt19937 rng(4242);
    for (int i = 0; i < 300; ++i) {
        SongSpec spec;
        spec.tempo = static_cast<std::uint16_t>(rng() % 4);  // 0 included: the countdown wraps
        spec.defaultLength = static_cast<std::uint8_t>(rng());
        const int channels = 1 + static_cast<int>(rng() % 6);
        // Slots are drawn from 0..63. A repeated slot overwrites the earlier stream, so the song
        // can have fewer channels than counted.
        for (int k = 0; k < channels; ++k) spec.channels[static_cast<int>(rng() % 64)] = randomStream(rng, 16 + rng() % 200);
        auto parsed = parseSong(buildSong(spec));
        // Random stream contents must never stop the built song from parsing; only rendering them
        // is under test.
        ASSERT_TRUE(parsed);
        renderSome(withVoices(std::move(*parsed)),
                   {static_cast<int>(rng() % 5), 1 + static_cast<int>(rng() % 2), static_cast<int>(rng() % 3)}, 8,
                   rng() % 2);
    }
}
