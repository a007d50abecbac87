#pragma once
// One sub-channel of the MIDI converter: a song channel carrying one of the notes that sound at
// once on a MIDI track, with its own event stream and copies of volume, pan, modulation, bend
// and voice. Each stream ends with one pending event (a note or the rest 0x75) whose length is
// written when the next event arrives (write_length).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth::smf {

inline constexpr int kSubChannels = 47;
inline constexpr int kNone = 0;             // sounding note or drum note: none
inline constexpr int kNoVolume = 130;       // volume copy: take the channel's
inline constexpr int kNoProgram = 128;      // sub-channel voice program: none yet
inline constexpr std::uint8_t kRestEvent = 0x75;

// A stream is full: the converter aborts with `message` (already chosen by the sub-channel).
struct StreamFull {
    const char* message;
};

struct SubChannel {
    int index = 0;  // 0..46
    std::vector<std::uint8_t> stream;  // reserved once to its capacity
    std::int64_t lastTime = 0;         // input ticks of its last event
    std::int64_t accumulator = 0;      // song ticks x time base given out so far
    std::array<int, 3> history{24, 24, 24};  // [0] is the stream's default length
    int soundingNote = kNone;  // MIDI note after folding
    int soundingOutput = 0;    // its output note byte
    int drumNote = kNone;
    int lastVolume = 0;
    int volumeCopy = kNoVolume;
    int expression = 127;
    int velocity = 110;
    int pan = 64;
    int modulation = 0;
    int bend = 64;
    int program = kNoProgram;

    // Bytes a stream of sub-channel k may hold.
    static std::size_t capacityOf(int k);
    // "Too long track! Memory over. #n\n" for sub-channel k.
    static const char* overflowMessage(int k);

    // Starts a new track: the state above with an empty stream.
    void reset(int k);
    // Appends one byte; throws StreamFull when the stream is at its capacity.
    void put(std::uint8_t b);
    void put16(std::uint16_t v);  // little-endian
    bool sounding() const { return soundingNote != kNone; }
};

// song_ticks: `elapsed` input ticks for sub-channel k at input time `now` as song ticks (48 a
// quarter note), carrying the rounding so that the stream stays within half a song tick of the
// input time.
std::int64_t song_ticks(SubChannel& k, std::int64_t elapsed, std::int64_t now, int timeBase);

// write_length: ends the pending event with `n` song ticks (see the stream's length forms).
void write_length(SubChannel& k, std::int64_t n);

}  // namespace synth::smf
