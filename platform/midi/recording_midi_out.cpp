/*
 * Records timestamped MIDI messages and turns them into a single-track Standard MIDI File.
 * MidiCapture stamps each message with its clock and keeps the list under a mutex, so several
 * handles can share one capture. standardMidiFile works on a snapshot of that list and writes time
 * as millisecond ticks. RecordingMidiOut holds a shared capture and, when given a save path,
 * writes the whole file each time it is destroyed.
 */
#include "platform/midi/recording_midi_out.h"

#include "platform/files/files.h"

#include <cstdio>

namespace platform::midi {

namespace {

void putU32BE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// This writes a variable-length quantity: 7-bit groups, most significant first, with the top bit
// set on all but the last. For example, 500 splits into groups 0x03 and 0x74 and is written as
// 0x83 0x74. Five groups cover all 32 bits.
void putVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1)
        out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// With 500 ticks per quarter note and 500000 µs per quarter note, one tick lasts 1000 µs, so
// millisecond deltas are written as ticks unchanged.
constexpr std::uint16_t kDivision = 500;        // ticks a quarter note
constexpr std::uint32_t kTempoUs = 500000;      // us a quarter note: 1 tick = 1 ms

}  // namespace

MidiCapture::MidiCapture(ClockFunction clock) : clock_(std::move(clock)) {
    if (!clock_) {
        const auto origin = std::chrono::steady_clock::now();
        // Without a supplied clock, time counts on the steady clock from construction.
        clock_ = [origin] { return std::chrono::steady_clock::now() - origin; };
    }
}

void MidiCapture::record(std::span<const std::uint8_t> message) {
    // The timestamp and the copy are made before locking, so the mutex is held only for the push.
    CapturedMessage m{clock_(), std::vector<std::uint8_t>(message.begin(), message.end())};
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
}

std::vector<CapturedMessage> MidiCapture::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void MidiCapture::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

std::vector<std::uint8_t> MidiCapture::standardMidiFile() const {
    // Working on a copy lets recording go on while the file is built.
    const std::vector<CapturedMessage> all = messages();
    std::vector<std::uint8_t> track;
    // Tempo meta event at time 0.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(kTempoUs >> 16),
                               static_cast<std::uint8_t>(kTempoUs >> 8), static_cast<std::uint8_t>(kTempoUs)});
    std::int64_t lastMs = 0;
    for (const CapturedMessage& m : all) {
        if (m.bytes.empty())
            continue;
        // Half a million is added before dividing by a million, so the count rounds to the nearest
        // tick: 1,499,999 gives 1 and 1,500,000 gives 2.
        std::int64_t ms = (m.time.count() + 500'000) / 1'000'000;
        if (ms < lastMs)
            ms = lastMs;  // a clock that went back (never the steady clock) keeps the order
        // The delta is capped at 0x0FFFFFFF, the largest value a four-byte variable-length
        // quantity holds.
        const auto delta = static_cast<std::uint32_t>(std::min<std::int64_t>(ms - lastMs, 0x0FFFFFFF));
        lastMs = ms;
        putVarLen(track, delta);
        // A system-exclusive event is written as F0, then the count of the bytes after F0
        // (including the closing F7), then those bytes.
        if (m.bytes.front() == 0xF0) {
            track.push_back(0xF0);
            putVarLen(track, static_cast<std::uint32_t>(m.bytes.size() - 1));
            track.insert(track.end(), m.bytes.begin() + 1, m.bytes.end());
        } else {
            // Each channel message is written whole with its own status byte; running status is
            // not used.
            track.insert(track.end(), m.bytes.begin(), m.bytes.end());
        }
    }
    // The end-of-track meta event closes the track.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    // The header chunk holds length 6, format 0, one track and then the division. The track
    // chunk's length is appended next.
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                      static_cast<std::uint8_t>(kDivision >> 8),
                                      static_cast<std::uint8_t>(kDivision & 0xFF),
                                      'M', 'T', 'r', 'k'};
    putU32BE(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

std::expected<void, MidiError> MidiCapture::saveStandardMidiFile(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> bytes = standardMidiFile();
    // On failure the write error's message is kept, under the Io kind.
    auto written = platform::files::writeFileAtomic(path, bytes);
    if (!written)
        return std::unexpected(MidiError{MidiError::Kind::Io, written.error().message});
    return {};
}

RecordingMidiOut::RecordingMidiOut(std::shared_ptr<MidiCapture> capture, std::string name)
    : capture_(std::move(capture)), name_(std::move(name)) {}

RecordingMidiOut::RecordingMidiOut(std::shared_ptr<MidiCapture> capture, std::filesystem::path saveOnClose,
                                   std::string name)
    : capture_(std::move(capture)), saveOnClose_(std::move(saveOnClose)), name_(std::move(name)) {}

// Each destruction rewrites the file with everything captured so far. A failure is only printed,
// because a destructor returns nothing.
RecordingMidiOut::~RecordingMidiOut() {
    if (saveOnClose_.empty())
        return;
    if (auto saved = capture_->saveStandardMidiFile(saveOnClose_); !saved)
        std::fprintf(stderr, "MIDI capture not saved: %s\n", saved.error().message.c_str());
}

}  // namespace platform::midi
