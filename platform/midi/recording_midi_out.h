#pragma once
// The recording MIDI device: keeps every message with the time it arrived, for tests and for
// captures that a program run writes to a Standard MIDI File (SUITE_MIDI_CAPTURE).

#include "platform/midi/midi_out.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::midi {

struct CapturedMessage {
    std::chrono::nanoseconds time{};   // on the capture's clock
    std::vector<std::uint8_t> bytes;   // one whole message: 2 or 3 bytes, or F0 ... F7
    friend bool operator==(const CapturedMessage&, const CapturedMessage&) = default;
};

// What a recording device got. Thread-safe: devices on any thread may record into it while a
// test reads it.
class MidiCapture {
public:
    using ClockFunction = std::function<std::chrono::nanoseconds()>;

    // `clock` gives the time stamps; the default is the steady clock measured from construction.
    // Tests pass the manual timer's clock.
    explicit MidiCapture(ClockFunction clock = {});

    void record(std::span<const std::uint8_t> message);
    std::vector<CapturedMessage> messages() const;
    void clear();

    // A format-0 Standard MIDI File of everything captured: one tick is one millisecond
    // (division 500 at the default tempo of 500000 us a quarter note, which is written too),
    // times rounded to the nearest millisecond and measured from time 0 of the clock.
    std::vector<std::uint8_t> standardMidiFile() const;
    // Writes standardMidiFile() through a temporary file and a rename.
    std::expected<void, MidiError> saveStandardMidiFile(const std::filesystem::path& path) const;

private:
    ClockFunction clock_;
    mutable std::mutex mutex_;
    std::vector<CapturedMessage> messages_;
};

class RecordingMidiOut final : public MidiOut {
public:
    explicit RecordingMidiOut(std::shared_ptr<MidiCapture> capture, std::string name = "MIDI capture");
    // Saves the capture on close when a path is given (a failure is reported on stderr: a close
    // has no caller to tell).
    RecordingMidiOut(std::shared_ptr<MidiCapture> capture, std::filesystem::path saveOnClose, std::string name);
    ~RecordingMidiOut() override;

    std::string name() const override { return name_; }
    const std::shared_ptr<MidiCapture>& capture() const { return capture_; }

protected:
    void sendShort(std::span<const std::uint8_t> message) override { capture_->record(message); }
    void sendLong(std::span<const std::uint8_t> sysex) override { capture_->record(sysex); }

private:
    std::shared_ptr<MidiCapture> capture_;
    std::filesystem::path saveOnClose_;
    std::string name_;
};

}  // namespace platform::midi
