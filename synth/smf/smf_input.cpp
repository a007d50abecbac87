/*
 * Reads a Standard MIDI File for the converter. open_smf locates and checks the header chunk; a
 * format 0 file is first rebuilt by Splitter as a format 1 image. In that image, meta types 0x03,
 * 0x51, 0x54 and 0x58 go to track 1, other meta and system-exclusive events go to track 2, and
 * each MIDI channel gets a track of its own, with delta times recomputed per track. next_track
 * then finds each track chunk by its tag, logs its length and consumes its first delta. Errors are
 * logged and returned as SmfError with the offset where reading stopped.
 */
#include "synth/smf/smf_input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace synth::smf {
namespace {

// The largest value four seven-bit groups can hold; put_vlq masks to it and eventHead rejects
// deltas above it.
constexpr std::uint32_t kMaxVlq = 0x0FFFFFFF;

// Up to four bytes, seven bits each, most significant first; none when the bytes end inside it.
std::optional<std::uint32_t> readVlq(std::span<const std::uint8_t> bytes, std::size_t& position) {
    std::uint32_t value = 0;
    // At most four bytes are read, even if the fourth still has its high bit set. The bytes 0x81
    // 0x48 give 1 << 7 | 0x48 = 200.
    for (int i = 0; i < 4; ++i) {
        if (position >= bytes.size()) return std::nullopt;
        const std::uint8_t c = bytes[position++];
        value = (value << 7) | (c & 0x7Fu);
        if (!(c & 0x80)) break;
    }
    return value;
}

std::unexpected<SmfError> fail(MessageBuffer& msgbuf, std::size_t offset, std::string message) {
    msgbuf.append(message);
    return std::unexpected(SmfError{std::move(message), offset});
}

// A byte reader over the whole file for the split (its own position; the file is not changed).
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    int get() { return position_ < bytes_.size() ? bytes_[position_++] : -1; }
    // Pushing back the -1 end marker leaves the position unchanged, so a reader at the end stays
    // there.
    void putBack(int c) {
        if (c >= 0 && position_ > 0) --position_;
    }
    std::size_t position() const { return position_; }
    void setPosition(std::size_t p) { position_ = std::min(p, bytes_.size()); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    std::optional<std::uint32_t> vlq() { return readVlq(bytes_, position_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Slides a four-byte window from `from` on; the offset after the tag, or none.
std::optional<std::size_t> findTag(std::span<const std::uint8_t> bytes, std::size_t from, std::string_view tag) {
    if (bytes.size() < 4) return std::nullopt;
    for (std::size_t i = from; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, tag.data(), 4) == 0) return i + 4;
    }
    return std::nullopt;
}

// One track of the split image being built: its bytes (chunk head included), the absolute time
// of its last event and its running status.
struct SplitTrack {
    Bytes bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0};
    std::uint64_t lastTime = 0;
    int lastStatus = -1;
};

constexpr std::size_t kConductor = 0;  // track 1
constexpr std::size_t kOthers = 1;     // track 2: other meta and system-exclusive events
constexpr std::size_t kSplitTracks = 18;

class Splitter {
public:
    Splitter(std::span<const std::uint8_t> file, MessageBuffer& msgbuf) : in_(file), msgbuf_(msgbuf) {}

    std::expected<Bytes, SmfError> run() {
        const auto header = findTag(in_.bytes(), 0, "MThd");
        if (!header) return fail(msgbuf_, in_.bytes().size(), "It's not SMF!\n");
        in_.setPosition(*header);
        // These are the ten bytes after the tag: chunk length, format, track count and time base.
        // A missing byte reads as -1, which fails the checks below.
        std::array<int, 10> h{};
        for (int& b : h) b = in_.get();
        if (h[0] != 0 || h[1] != 0 || h[2] != 0 || h[3] != 6)
            return fail(msgbuf_, *header, "ERROR! abnormal block length\n");
        if (h[4] != 0 || h[5] != 0) return fail(msgbuf_, *header + 4, "ERROR! It's not FORMAT 0.\n");
        if (h[6] != 0 || h[7] != 1) {
            return fail(msgbuf_, *header + 6,
                        "Too many tracks. " + std::to_string(std::max(h[6], 0) * 256 + std::max(h[7], 0)) + " \n");
        }
        timeBase_ = {static_cast<std::uint8_t>(std::max(h[8], 0)), static_cast<std::uint8_t>(std::max(h[9], 0))};

        const auto track = findTag(in_.bytes(), in_.position(), "MTrk");
        if (!track) return fail(msgbuf_, in_.bytes().size(), "There's no track header.\n");
        // Skips the four-byte chunk length; the track is instead read until its end-of-track
        // event.
        in_.setPosition(*track + 4);
        auto delta = in_.vlq();
        if (!delta) return noTrackEnd();
        time_ = *delta;
        if (auto done = events(); !done) return std::unexpected(done.error());
        return image();
    }

private:
    std::unexpected<SmfError> noTrackEnd() { return fail(msgbuf_, in_.position(), "There's no track_end event.\n"); }

    // Reads the next delta time into the input's clock.
    bool nextDelta() {
        const auto delta = in_.vlq();
        if (!delta) return false;
        time_ += *delta;
        return true;
    }

    // Delta time (and status when it changed) of an event written to `track`.
    std::expected<void, SmfError> eventHead(std::size_t track, int status, bool runningStatus) {
        SplitTrack& t = tracks_[track];
        // time_ is absolute, so the delta is measured from this track's own last event: events at
        // ticks 100 and 250 that both land on one track get a delta of 150 there, whatever went to
        // other tracks between them.
        const std::uint64_t delta = time_ - t.lastTime;
        if (delta > kMaxVlq) return fail(msgbuf_, in_.position(), "ERROR! Too long delta time.\n");
        put_vlq(t.bytes, static_cast<std::uint32_t>(delta));
        t.lastTime = time_;
        // The status byte is left out only when a channel event repeats the track's last status;
        // meta and system-exclusive events set lastStatus to -1, so the next channel event writes
        // its status again.
        if (!runningStatus || t.lastStatus != status) t.bytes.push_back(static_cast<std::uint8_t>(status));
        t.lastStatus = runningStatus ? status : -1;
        return {};
    }

    // Copies a variable length and that many bytes into `track`.
    bool copyData(std::size_t track) {
        const auto length = in_.vlq();
        if (!length) return false;
        Bytes& out = tracks_[track].bytes;
        put_vlq(out, *length);
        const auto at = in_.position();
        if (in_.bytes().size() - at < *length) return false;
        out.insert(out.end(), in_.bytes().begin() + static_cast<std::ptrdiff_t>(at),
                   in_.bytes().begin() + static_cast<std::ptrdiff_t>(at + *length));
        in_.setPosition(at + *length);
        return true;
    }

    bool skipData() {
        const auto length = in_.vlq();
        if (!length || in_.bytes().size() - in_.position() < *length) return false;
        in_.setPosition(in_.position() + *length);
        return true;
    }

    std::expected<void, SmfError> events() {
        for (;;) {
            const int c = in_.get();
            if (c < 0) return noTrackEnd();
            // Bytes below 0xF0 are channel statuses, or data bytes that continue the current
            // running status.
            if (c < 0xF0) {
                if (auto r = channelEvents(c); !r) return r;
            } else if (c == 0xF0 || c == 0xF7) {
                if (auto r = eventHead(kOthers, c, false); !r) return r;
                if (!copyData(kOthers) || !nextDelta()) return noTrackEnd();
            } else if (c == 0xFF) {
                const int type = in_.get();
                if (type < 0) return noTrackEnd();
                // The end-of-track event finishes the split; its length must be zero, and any
                // bytes after it are not read.
                if (type == 0x2F) {
                    const auto length = in_.vlq();
                    if (!length) return noTrackEnd();
                    if (*length != 0) {
                        char text[40];
                        std::snprintf(text, sizeof text, "abnormal code 'FF 2F %X'\n", *length);
                        return fail(msgbuf_, in_.position(), text);
                    }
                    return {};
                }
                // Only the first 0x03 event is kept; later ones are skipped together with their
                // data.
                if (type == 0x03 && namesSeen_++ > 0) {
                    if (!skipData() || !nextDelta()) return noTrackEnd();
                    continue;
                }
                const bool conductor = type == 0x03 || type == 0x51 || type == 0x54 || type == 0x58;
                const std::size_t track = conductor ? kConductor : kOthers;
                if (auto r = eventHead(track, 0xFF, false); !r) return r;
                tracks_[track].bytes.push_back(static_cast<std::uint8_t>(type));
                if (!copyData(track) || !nextDelta()) return noTrackEnd();
            } else {
                char text[32];
                std::snprintf(text, sizeof text, "abnormal code '%x'\n", c);
                return fail(msgbuf_, in_.position() - 1, text);
            }
        }
    }

    // A channel event and the events that follow it in running status.
    std::expected<void, SmfError> channelEvents(int c) {
        // A data byte is pushed back and read under runningStatus_, which starts as 0x90 for a
        // track that opens with data.
        if (c < 0x80) {
            in_.putBack(c);
        } else {
            runningStatus_ = c;
        }
        const int status = runningStatus_;
        // The low nibble picks the track: status 0x93 goes to index 5, the sixth track of the
        // image.
        const std::size_t track = 2 + static_cast<std::size_t>(status & 0x0F);
        const int kind = status & 0xF0;
        // The 0xC0 and 0xD0 kinds carry one data byte; every other channel kind carries two.
        const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        for (;;) {
            if (auto r = eventHead(track, status, true); !r) return r;
            for (int i = 0; i < dataBytes; ++i) {
                const int d = in_.get();
                if (d < 0) return noTrackEnd();
                tracks_[track].bytes.push_back(static_cast<std::uint8_t>(d));
            }
            // After each event, the following delta is read and one byte is peeked. A status byte
            // ends the run and is put back for events(); a data byte starts another event under
            // the same status.
            if (!nextDelta()) return noTrackEnd();
            const int next = in_.get();
            if (next < 0) return noTrackEnd();
            if (next >= 0x80) {
                in_.putBack(next);
                return {};
            }
            in_.putBack(next);
        }
    }

    Bytes image() {
        // The new header declares format 1; the track count at byte 11 is filled in once the
        // tracks are counted.
        Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, timeBase_[0], timeBase_[1]};
        int count = 0;
        for (SplitTrack& t : tracks_) {
            t.bytes.insert(t.bytes.end(), {0x00, 0xFF, 0x2F, 0x00});
            // Twelve bytes are only the chunk head plus the appended end event, so tracks with no
            // events are left out.
            if (t.bytes.size() <= 12) continue;
            const auto length = static_cast<std::uint32_t>(t.bytes.size() - 8);
            // The chunk length excludes the eight-byte head and is stored most significant byte
            // first.
            for (int i = 0; i < 4; ++i) t.bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
            out.insert(out.end(), t.bytes.begin(), t.bytes.end());
            ++count;
        }
        out[11] = static_cast<std::uint8_t>(count);
        return out;
    }

    Reader in_;
    MessageBuffer& msgbuf_;
    std::array<SplitTrack, kSplitTracks> tracks_{};
    std::array<std::uint8_t, 2> timeBase_{};
    std::uint64_t time_ = 0;
    int runningStatus_ = 0x90;
    int namesSeen_ = 0;
};

}  // namespace

void put_vlq(Bytes& out, std::uint32_t value) {
    value &= kMaxVlq;
    std::array<std::uint8_t, 4> groups{};
    int n = 0;
    do {
        groups[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value && n < 4);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[static_cast<std::size_t>(n)] | (n ? 0x80 : 0)));
}

std::expected<Bytes, SmfError> split_format0(std::span<const std::uint8_t> file, MessageBuffer& msgbuf) {
    return Splitter(file, msgbuf).run();
}

std::optional<std::uint32_t> SmfInput::read_vlq() { return readVlq(bytes_, position_); }

std::expected<int, SmfError> SmfInput::open_smf(MessageBuffer& msgbuf, const RefreshViewer& viewer) {
    // The header tag may appear anywhere in the input; reading starts just after the first match.
    const auto header = findTag(bytes_, 0, "MThd");
    if (!header) return fail(msgbuf, bytes_.size(), "Gee... It's not SMF!\n");
    position_ = *header;
    std::array<int, 6> h{};
    for (int& b : h) b = get();
    if (h[0] != 0 || h[1] != 0 || h[2] != 0 || h[3] != 6) return fail(msgbuf, *header, "ERROR! abnormal block length\n");
    // The format bytes 00 01 give 1, and 00 00 give 0.
    const int format = h[4] * 10 + h[5];
    if (format == 0) {
        msgbuf.append("This is FORMAT 0 file.\n");
        msgbuf.append("Now converting to FORMAT 1.\n");
        refresh(viewer);
        auto image = split_format0(bytes_, msgbuf);
        if (!image) return std::unexpected(image.error());
        msgbuf.append("FORMAT 0 -> 1 convert OK.\n");
        refresh(viewer);
        bytes_ = std::move(*image);
        // Offset 10 in the rebuilt image is its track-count field, so the reads below see the new
        // header.
        position_ = 10;
        format0Converted_ = true;
    } else if (format != 1) {
        return fail(msgbuf, *header + 4, "ERROR! This format is not supported. (" + std::to_string(format) + ")\n");
    }
    // The high byte of the track count must be zero; the low byte is read and not checked.
    const int tracksHigh = get();
    get();
    if (tracksHigh != 0) return fail(msgbuf, position_, "ERROR! too many tracks.\n");
    const int high = get();
    const int low = get();
    if (high < 0 || low < 0) return fail(msgbuf, position_, "ERROR! abnormal time base\n");
    // Two bytes, most significant first: 0x01 0xE0 gives 480.
    const int timeBase = high << 8 | low;
    // Every song time is divided by the time base.
    if (timeBase == 0) return fail(msgbuf, position_ - 2, "ERROR! abnormal time base\n");
    return timeBase;
}

bool SmfInput::next_track(MessageBuffer& msgbuf) {
    // The search starts at the current position, so any bytes between chunks are passed over.
    const auto track = findTag(bytes_, position_, "MTrk");
    if (!track) {
        // Moving the position to the end makes later calls find nothing as well.
        position_ = bytes_.size();
        return false;
    }
    position_ = *track;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint32_t>(std::max(get(), 0));
    ++trackNumber_;
    msgbuf.appendf("trk %2d [%5ld] ", trackNumber_, static_cast<long>(length & 0xFFFFFF));
    // The first delta is consumed here and kept in firstDelta_, so reading the track starts at a
    // status byte; an unreadable delta counts as 0.
    firstDelta_ = read_vlq().value_or(0);
    return true;
}

}  // namespace synth::smf
