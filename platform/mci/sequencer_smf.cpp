/*
 * Parses a Standard MIDI File of format 0 or 1 into an SmfSong: one byte store of channel and
 * system exclusive messages, with events timed in microseconds. parseStandardMidiFile checks the
 * header and runs a TrackReader over each MTrk chunk in file order. Each reader decodes delta
 * times, running status, meta and system exclusive events into RawEvents in tick time, and appends
 * message bytes to song.bytes. All RawEvents are then stable-sorted by tick and turned into
 * microseconds in one pass that applies tempo changes as it meets them. Each failure is returned
 * as an SmfError carrying the byte offset where it was found.
 */
#include "platform/mci/sequencer_smf.h"

#include <algorithm>
#include <limits>

namespace platform::mci {

namespace {

// A 128-bit unsigned integer, a compiler extension, so that products of ticks, tempo and
// denominator cannot overflow during the time conversion.
__extension__ typedef unsigned __int128 Wide;

// More events than any song holds; keeps the work for a hostile file bounded.
constexpr std::size_t kMaxEvents = 2'000'000;
// The SMF default of 120 quarter notes a minute, used until the first tempo event.
constexpr std::uint32_t kDefaultTempoUs = 500'000;  // microseconds per quarter note

// Tempo and TrackEnd carry no bytes; TrackEnd only sets the song length.
enum class Kind : std::uint8_t { Message, Tempo, TrackEnd };

struct RawEvent {
    // The absolute tick within the event's own track, the sort key for merging.
    std::uint64_t tick = 0;
    std::uint32_t value = 0;  // Message: offset in bytes; Tempo: microseconds per quarter note
    std::uint32_t size = 0;   // Message: its size
    Kind kind = Kind::Message;
};

// Returns an unexpected value that converts to any std::expected with SmfError as its error type.
std::unexpected<SmfError> fail(std::size_t offset, std::string message) {
    return std::unexpected(SmfError{offset, std::move(message)});
}

// The caller makes sure that bytes at through at + 3 exist.
std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

std::uint16_t be16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

class TrackReader {
public:
    TrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, SmfSong& song,
                std::vector<RawEvent>& events)
        : file_(file), pos_(begin), end_(end), song_(song), events_(events) {}

    // Running status and an unfinished system exclusive message carry from one event to the next
    // until cancelled.
    std::expected<void, SmfError> read() {
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        bool inSysex = false;   // an F0 packet without its F7 was read
        std::vector<std::uint8_t> sysex;
        while (pos_ < end_) {
            auto delta = readVlq();
            if (!delta) return std::unexpected(delta.error());
            tick += *delta;
            // A delta time at the very end of a chunk, with no event after it, is an error.
            if (pos_ >= end_) return fail(pos_, "track ends inside an event");
            const std::size_t eventAt = pos_;
            const std::uint8_t b = file_[pos_];
            if (b == 0xFF) {
                ++pos_;
                if (pos_ >= end_) return fail(eventAt, "meta event without its type");
                const std::uint8_t type = file_[pos_++];
                auto length = readLength();
                if (!length) return std::unexpected(length.error());
                // Meta and system exclusive events cancel running status, so a data byte right
                // after one fails.
                running = 0;
                if (type == 0x2F) {  // end of track: anything after it in the chunk is ignored
                    pos_ = end_;
                    break;
                }
                // Only a three-byte tempo is read; other lengths are skipped like unknown meta
                // types.
                if (type == 0x51 && *length == 3) {
                    const std::uint32_t tempo = (std::uint32_t{file_[pos_]} << 16) |
                                                (std::uint32_t{file_[pos_ + 1]} << 8) | file_[pos_ + 2];
                    // A tempo of 0 would stop time; such an event is ignored.
                    if (tempo != 0) {
                        if (auto ok = add({tick, tempo, 0, Kind::Tempo}, eventAt); !ok) return ok;
                    }
                }
                // readLength already ensured the payload fits in the track.
                pos_ += *length;
            } else if (b == 0xF0 || b == 0xF7) {
                ++pos_;
                auto length = readLength();
                if (!length) return std::unexpected(length.error());
                std::span<const std::uint8_t> payload = file_.subspan(pos_, *length);
                pos_ += *length;
                running = 0;
                if (b == 0xF0) {
                    // A new system exclusive message drops one that never ended.
                    sysex.assign(1, 0xF0);
                    inSysex = true;
                } else if (!inSysex) {
                    // An escape of arbitrary bytes (real-time or common messages): the output
                    // takes only channel messages and system exclusive, so it is skipped.
                    continue;
                }
                sysex.insert(sysex.end(), payload.begin(), payload.end());
                if (sysex.size() > kMaxSmfBytes) return fail(eventAt, "system exclusive message too long");
                if (!payload.empty() && payload.back() == 0xF7) {
                    inSysex = false;
                    if (auto ok = emit(tick, sysex, eventAt); !ok) return ok;
                }
            } else if (b > 0xF0) {
                // F1 to FE, other than FF, cannot start an event in a track.
                return fail(eventAt, "unexpected status byte in a track");
            } else {
                std::uint8_t status = running;
                if (b & 0x80) {
                    status = b;
                    ++pos_;
                } else if (status == 0) {
                    return fail(eventAt, "data byte without a status (running status not set)");
                }
                running = status;
                // The tests for C0 to DF (program change, channel pressure) take one data byte;
                // all other channel messages take two.
                const int dataBytes = ((status & 0xE0) == 0xC0) ? 1 : 2;
                if (end_ - pos_ < static_cast<std::size_t>(dataBytes)) return fail(eventAt, "track ends inside an event");
                // file_[pos_ + 1] is read only for two data bytes, after the bounds check above.
                std::uint8_t message[3] = {status, file_[pos_], dataBytes == 2 ? file_[pos_ + 1] : std::uint8_t{0}};
                // A byte with its top bit set here would be a status, which makes the event
                // malformed.
                for (int i = 1; i <= dataBytes; ++i)
                    if (message[i] & 0x80) return fail(pos_ + static_cast<std::size_t>(i - 1), "status byte where a data byte belongs");
                pos_ += static_cast<std::size_t>(dataBytes);
                if (auto ok = emit(tick, std::span<const std::uint8_t>(message, static_cast<std::size_t>(dataBytes + 1)), eventAt); !ok)
                    return ok;
            }
        }
        // A track without an end-of-track event ends with its last event.
        return add({tick, 0, 0, Kind::TrackEnd}, pos_);
    }

private:
    // A variable-length quantity of at most four bytes.
    std::expected<std::uint32_t, SmfError> readVlq() {
        // Seven bits per byte, most significant first: 81 48 gives (1 << 7) | 0x48 = 200. Four
        // bytes allow at most 28 bits.
        const std::size_t at = pos_;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= end_) return fail(at, "track ends inside a variable-length number");
            const std::uint8_t b = file_[pos_++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        return fail(at, "variable-length number longer than four bytes");
    }

    // A length that must fit in what is left of the track.
    std::expected<std::size_t, SmfError> readLength() {
        const std::size_t at = pos_;
        auto length = readVlq();
        if (!length) return std::unexpected(length.error());
        // Comparing before the conversion rejects a length past the chunk's end.
        if (*length > end_ - pos_) return fail(at, "event longer than its track");
        return static_cast<std::size_t>(*length);
    }

    std::expected<void, SmfError> add(RawEvent e, std::size_t at) {
        // events_ is shared by all tracks, so the cap counts the events of the whole file.
        if (events_.size() >= kMaxEvents) return fail(at, "too many events");
        events_.push_back(e);
        return {};
    }

    std::expected<void, SmfError> emit(std::uint64_t tick, std::span<const std::uint8_t> message, std::size_t at) {
        // Message offsets and sizes are stored as 32-bit values, so all message bytes together
        // must fit in 32 bits.
        if (song_.bytes.size() + message.size() > std::numeric_limits<std::uint32_t>::max())
            return fail(at, "too many message bytes");
        const auto offset = static_cast<std::uint32_t>(song_.bytes.size());
        if (auto ok = add({tick, offset, static_cast<std::uint32_t>(message.size()), Kind::Message}, at); !ok)
            return ok;
        // The event is added before the bytes, so a failed add leaves song.bytes unchanged.
        song_.bytes.insert(song_.bytes.end(), message.begin(), message.end());
        return {};
    }

    std::span<const std::uint8_t> file_;
    std::size_t pos_;
    std::size_t end_;
    SmfSong& song_;
    std::vector<RawEvent>& events_;
};

}  // namespace

std::expected<SmfSong, SmfError> parseStandardMidiFile(std::span<const std::uint8_t> file) {
    // The size is checked first, so no later offset can go past kMaxSmfBytes.
    if (file.size() > kMaxSmfBytes) return fail(0, "file too large");
    // 14 bytes cover "MThd", the length and the three 16-bit header fields.
    if (file.size() < 14 || !std::equal(file.begin(), file.begin() + 4, "MThd"))
        return fail(0, "not a Standard MIDI File (no MThd header)");
    const std::uint32_t headerLength = be32(file, 4);
    if (headerLength < 6) return fail(4, "header chunk shorter than 6 bytes");
    // Safe to subtract, because the file is at least 14 bytes long here.
    if (headerLength > file.size() - 8) return fail(4, "header chunk longer than the file");

    SmfSong song;
    song.format = be16(file, 8);
    const std::uint16_t declaredTracks = be16(file, 10);
    song.division = be16(file, 12);
    // Format 2 (independent sequences) is rejected.
    if (song.format > 1) return fail(8, "format " + std::to_string(song.format) + " is not played (only 0 and 1)");
    if (song.division == 0) return fail(12, "time division of 0");
    if (song.division & 0x8000) {
        // The high byte is the negative frame rate: 0xE728 gives -(int8)0xE7 = 25 frames a second
        // and 0x28 = 40 ticks per frame.
        const int fps = -static_cast<std::int8_t>(song.division >> 8);
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30) return fail(12, "unknown SMPTE frame rate");
        if ((song.division & 0xFF) == 0) return fail(13, "SMPTE division of 0 ticks per frame");
    }

    std::vector<RawEvent> events;
    std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
    // Chunks after the declared number of tracks are ignored; fewer tracks than declared is
    // accepted if at least one is found.
    while (pos < file.size() && song.trackCount < declaredTracks) {
        if (file.size() - pos < 8) return fail(pos, "file ends inside a chunk header");
        const std::uint32_t length = be32(file, pos + 4);
        const bool isTrack = std::equal(file.begin() + static_cast<std::ptrdiff_t>(pos),
                                        file.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk");
        const std::size_t body = pos + 8;
        // Compared against what is left, so the sum body + length cannot overflow.
        if (length > file.size() - body) return fail(pos + 4, "chunk longer than the file");
        if (isTrack) {  // other chunks are skipped
            TrackReader reader(file, body, body + length, song, events);
            if (auto ok = reader.read(); !ok) return std::unexpected(ok.error());
            ++song.trackCount;
        }
        pos = body + length;
    }
    if (song.trackCount == 0) return fail(pos, "no track chunk");

    // Merge the tracks: by tick, and among equal ticks in track order, then file order (which
    // is the order the events were read in).
    std::stable_sort(events.begin(), events.end(), [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });

    // Ticks to microseconds. Metrical: each tick lasts tempo / division microseconds, the tempo
    // changing at tempo events. SMPTE: a tick is 1 / (frames per second * ticks per frame) s.
    const bool smpte = (song.division & 0x8000) != 0;
    // Microseconds are kept scaled by the denominator, so rounding happens only at the division
    // for each event and does not build up.
    Wide numerator = 0;     // microseconds * denominator up to `lastTick`
    Wide denominator = 1;
    std::uint32_t tempo = kDefaultTempoUs;
    Wide smpteUsPerTickNum = 0;
    if (smpte) {
        const int fps = -static_cast<std::int8_t>(song.division >> 8);
        const unsigned ticksPerFrame = song.division & 0xFF;
        // 29 stands for 29.97 frames a second (30000/1001).
        smpteUsPerTickNum = fps == 29 ? Wide{1'000'000} * 1001 : Wide{1'000'000};
        denominator = fps == 29 ? Wide{30'000} * ticksPerFrame : Wide{static_cast<unsigned>(fps)} * ticksPerFrame;
    } else {
        // Metrical: with a division of 480 and a tempo of 500,000, tick 960 gives 480,000,000 /
        // 480 = 1,000,000 µs.
        denominator = song.division;
    }
    // The cap is expressed in the same scaled unit as numerator.
    const Wide limit = Wide{static_cast<std::uint64_t>(kMaxSmfLengthUs)} * denominator;
    std::uint64_t lastTick = 0;
    song.events.reserve(events.size());
    for (const RawEvent& e : events) {
        const Wide step = Wide{e.tick - lastTick} * (smpte ? smpteUsPerTickNum : Wide{tempo});
        // Testing step on its own first keeps numerator + step from overflowing, so numerator
        // never exceeds the limit.
        if (step > limit || numerator + step > limit) return fail(0, "song longer than 24 days");
        numerator += step;
        lastTick = e.tick;
        // The division is bounded by kMaxSmfLengthUs, so the result fits in int64.
        const auto us = static_cast<std::int64_t>(numerator / denominator);
        switch (e.kind) {
        case Kind::Tempo:
            // The step up to this tick used the old tempo; the new one applies only to the ticks
            // after it.
            tempo = e.value;
            break;
        case Kind::TrackEnd:
            // The length is the latest track end or message time; a tempo event alone does not
            // extend it.
            song.lengthUs = std::max(song.lengthUs, us);
            break;
        case Kind::Message:
            song.events.push_back({us, e.value, e.size});
            song.lengthUs = std::max(song.lengthUs, us);
            break;
        }
    }
    return song;
}

}  // namespace platform::mci
