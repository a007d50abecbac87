#pragma once
// Fixtures for the converter's tests: MIDI files written by python3-mido, a voice-definition
// text, and the converted song taken apart into its channel streams.

#include "synth/smf/mid_to_fm.h"
#include "synth/song_loader.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace synth::smf::testing {

using Bytes = std::vector<std::uint8_t>;

// Runs `body` after "f = mido.MidiFile(type=1, ticks_per_beat=48)" and the helpers
// track(*messages), M (Message) and X (MetaMessage); the file's bytes.
inline Bytes midoFile(const std::string& body, int ticksPerBeat = 48) {
    testsupport::TempDir dir;
    const std::string script = "import sys, mido\n"
                               "f = mido.MidiFile(type=1, ticks_per_beat=" + std::to_string(ticksPerBeat) + ")\n"
                               "M = mido.Message\nX = mido.MetaMessage\n"
                               "def track(*messages):\n"
                               "    t = mido.MidiTrack(messages)\n"
                               "    f.tracks.append(t)\n"
                               "    return t\n" + body + "\nf.save(sys.argv[1])\n";
    const auto path = dir / "song.mid";
    const auto result = testsupport::runTool({"/usr/bin/python3", "-c", script, path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return testsupport::readBytes(path);
}

// Voices: slot 0 "sine", 1 "organ", 2 "kick", 3 "snare". Programs: 0 slot 0 octave 1; 1 slot 1
// envelope 2 octave 2 with vibrato (depth 20, delay 5); 2 slot 0 octave 0 volume +3. Drum set 0
// (program 0): note n on slot 2 sounding n, pan 64, but note 38 on slot 3 sounding 40 with pan
// 32; drum set 1 (program 25): every note on slot 3, pan 100.
inline std::string testDefinitions() {
    std::string text = "*pcmfile\n0 sine\n1 organ\n2 kick\n3 snare\n*program\n0 1 1 0 0 0\n1 2 2 0 20 5\n0 1 0 3 0 0\n"
                       "*drumset 2\n*drumsetno 1 26\n*drum\n";
    for (int n = 0; n < 128; ++n) text += n == 38 ? "3 1 40 0 32\n" : "2 1 " + std::to_string(n) + " 0 64\n";
    text += "*drum\n";
    for (int n = 0; n < 128; ++n) text += "3 1 " + std::to_string(n) + " 0 100\n";
    return text;
}

inline VoiceDefinitions definitions(const std::string& text = testDefinitions()) {
    MessageBuffer log;
    auto defs = read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
    EXPECT_TRUE(defs) << log.text();
    EXPECT_EQ(log.text(), "");
    return defs ? *defs : VoiceDefinitions{};
}

struct Converted {
    std::optional<Bytes> bytes;
    std::optional<SongImage> song;
    std::vector<Bytes> channels;  // each stream in slot order, up to its end (0xFF 0xFF)
    MessageBuffer log;

    // A channel's events after its opening (row, octave shift and sweep count).
    Bytes events(std::size_t slot) const {
        const Bytes& c = channels.at(slot);
        static const Bytes kOpening{0x7F, 0x01, 0xE3, 0x0A};
        auto at = std::search(c.begin(), c.end(), kOpening.begin(), kOpening.end());
        return at == c.end() ? c : Bytes(at + 4, c.end());
    }
};

inline Converted convert(const Bytes& midi, const VoiceDefinitions& defs = definitions(),
                         MidiConversionSettings settings = {0, 0, 0, 0}) {
    Converted out;
    out.bytes = convertMidi(midi, defs, settings, out.log);
    if (!out.bytes) return out;
    auto song = parseSong(*out.bytes);
    EXPECT_TRUE(song) << (song ? "" : song.error().detail);
    if (!song) return out;
    out.song = std::move(*song);
    std::vector<std::uint32_t> starts;
    for (int slot = 0; slot < out.song->header.channelSlots(); ++slot) {
        if (auto start = out.song->channelStart(slot)) starts.push_back(*start);
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : out.bytes->size();
        Bytes stream(out.bytes->begin() + starts[i], out.bytes->begin() + static_cast<std::ptrdiff_t>(end));
        while (!stream.empty() && stream.back() == 0) stream.pop_back();
        out.channels.push_back(std::move(stream));
    }
    return out;
}

// "3c 30 75 ..." for failure messages.
inline std::string hex(const Bytes& bytes) {
    std::string out;
    char text[4];
    for (auto b : bytes) {
        std::snprintf(text, sizeof text, "%02x ", b);
        out += text;
    }
    return out;
}

inline bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

}  // namespace synth::smf::testing
