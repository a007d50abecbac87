#pragma once
// An RCP assembler for tests: a song as header fields and tracks of 4-byte events, turned into
// the bytes of an RCP file. The converter's tests and the play control's tests build their
// inputs with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synth::rcp::testing {

struct RcpEvent {
    std::uint8_t command = 0;
    std::uint8_t step = 0;
    std::uint8_t gate = 0;
    std::uint8_t velocity = 0;
};

inline RcpEvent noteEvent(int key, int step, int gate, int velocity) {
    return {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(gate),
            static_cast<std::uint8_t>(velocity)};
}
inline RcpEvent restEvent(int step) { return {0x90, static_cast<std::uint8_t>(step), 0, 0}; }
inline RcpEvent loopStart() { return {0xF9, 0, 0, 0}; }
inline RcpEvent loopEnd(int count) { return {0xF8, static_cast<std::uint8_t>(count), 0, 0}; }
inline RcpEvent tempoEvent(int step, int gate) { return {0xE7, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(gate), 0}; }
inline RcpEvent programEvent(int step, int program) {
    return {0xEC, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(program), 0};
}
inline RcpEvent endEvent() { return {0xFE, 0, 0, 0}; }

// The offset of a track's event `index` from the track's first byte.
inline std::size_t eventOffset(std::size_t index) { return 44 + 4 * index; }
// A measure replay of the track's event `index`.
inline RcpEvent replayOf(std::size_t index) {
    const std::size_t offset = eventOffset(index);
    return {0xFC, 0, static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8)};
}

struct RcpTrack {
    int channel = 0;        // the channel byte (0xFF and 16.. make no valid channel)
    std::string comment;    // at most 36 bytes are kept
    std::vector<RcpEvent> events;
    bool endEvent = true;   // an FE event is put after the events
};

struct RcpSong {
    std::string leading;    // bytes before the signature
    std::string title;      // at most 64 bytes are kept
    int timebase = 48;      // ticks per beat, 16 bits
    int tempo = 120;        // beats per minute, one byte
    std::vector<RcpTrack> tracks;
    std::string trailing;   // bytes after the last track (a zero length "\0\0" ends the song)
};

inline void putText(std::vector<std::uint8_t>& out, std::size_t at, std::string_view text, std::size_t most) {
    for (std::size_t i = 0; i < text.size() && i < most; ++i) out[at + i] = static_cast<std::uint8_t>(text[i]);
}

inline std::vector<std::uint8_t> trackBytes(const RcpTrack& track) {
    std::vector<std::uint8_t> out(44, 0);
    const std::size_t length = 44 + 4 * (track.events.size() + (track.endEvent ? 1 : 0));
    out[0] = static_cast<std::uint8_t>(length);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[4] = static_cast<std::uint8_t>(track.channel);
    putText(out, 8, track.comment, 36);
    for (const RcpEvent& e : track.events) out.insert(out.end(), {e.command, e.step, e.gate, e.velocity});
    if (track.endEvent) out.insert(out.end(), {0xFE, 0, 0, 0});
    return out;
}

inline std::vector<std::uint8_t> assembleRcp(const RcpSong& song) {
    std::vector<std::uint8_t> out(song.leading.begin(), song.leading.end());
    const std::size_t header = out.size();
    out.resize(header + 1414, 0);
    putText(out, header, "RCM-PC98V2.0(C)COME ON MUSIC\r\n", 32);
    putText(out, header + 32, song.title, 64);
    out[header + 448] = static_cast<std::uint8_t>(song.timebase);
    out[header + 449] = static_cast<std::uint8_t>(song.tempo);
    out[header + 487] = static_cast<std::uint8_t>(song.timebase >> 8);
    for (const RcpTrack& track : song.tracks) {
        const auto bytes = trackBytes(track);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    out.insert(out.end(), song.trailing.begin(), song.trailing.end());
    return out;
}

// A song of one track on channel 0 holding `events`.
inline RcpSong oneTrack(std::vector<RcpEvent> events) {
    RcpSong song;
    song.title = "test";
    song.tracks.push_back({.channel = 0, .comment = "one", .events = std::move(events)});
    return song;
}

}  // namespace synth::rcp::testing
