/*
 * Gives player tests a Player on a ManualTimer whose MIDI output goes to RecordingMidiOut devices
 * sharing one MidiCapture, with a QueuePoster in place of the main frame and FakeHost in place of
 * the windows. A test fills track slots or sets host.active, starts a play and advances the clock.
 * It then reads back the captured events, the host's recorded state or the frame's queued end
 * message. The line builders make records from the default settings, and events and
 * controllerValues filter the capture by status kind and convert its times to whole milliseconds.
 */
#pragma once
// A player on the manual clock, playing into the recording MIDI device, with a host that
// records what the windows would see.

#include "composer/document/companion_midi.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "platform/events/poster.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/timer/manual_timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qor::testing {

using platform::events::Message;
using platform::events::QueuePoster;
using platform::midi::CapturedMessage;
using platform::midi::MidiCapture;

// A line of the given kind built from the default settings, with its notes (note lines).
inline LineRecord Line(int kind, std::initializer_list<int> notes = {}, int gate = 65, int tempo = 120) {
    LineRecord line{};
    InitLine(line, DefaultSongSettings());
    // Only the kind is set, so the line has no dots; Tied adds tie bits afterwards.
    line.kindDots = static_cast<std::uint8_t>(kind);
    line.tempo = static_cast<std::uint16_t>(tempo);
    line.gateTime = static_cast<std::uint8_t>(gate);
    for (int n : notes)
        NoteSetAdd(n, line.notes);
    return line;
}

// Quarter notes, one per line.
inline std::vector<LineRecord> quarters(std::initializer_list<int> notes, int gate = 65) {
    std::vector<LineRecord> lines;
    for (int n : notes)
        lines.push_back(Line(kQuarterNote, {n}, gate));
    return lines;
}

inline LineRecord Tied(LineRecord line, std::uint8_t tie) {
    // Clears only the tie bits and keeps the tuplet bits, so a tuplet line can also be tied.
    line.tupletTie = static_cast<std::uint8_t>((line.tupletTie & ~kTieMask) | tie);
    return line;
}

// Each override records into a public field that tests set beforehand or inspect afterwards.
struct FakeHost : PlayerHost {
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void StartWindowTimer(int id, int ms) override { timers[id] = ms; }
    void KillWindowTimer(int id) override { timers.erase(id); }
    int RepeatIntervalMs() override { return repeatMs; }
    MixerTrack GetMixerTrack(int track) override { return mixer[static_cast<std::size_t>(track)]; }
    void ApplyMixerMuteSolo(TrackTable& tracks) override {
        // Only sets mute and never clears it: bit i of mutedTracks mutes track index i, so 1u << 9
        // mutes the tenth track.
        for (int i = 0; i < kTrackCount; ++i)
            if (mutedTracks & (1u << i))
                tracks[static_cast<std::size_t>(i)].mute = 1;
    }
    void ShowLevelLamp(int track, int level) override { lamps[track] = level; }
    ActiveWindow GetActiveWindow() override { return active; }
    bool IsActiveSongMember() override { return activeIsMember; }
    std::filesystem::path GetMemberPath(int member) override { return memberPaths[static_cast<std::size_t>(member)]; }
    std::optional<SongRef> FindMemberDocument(const std::filesystem::path& path) override {
        // Paths missing from openDocuments give nullopt, so the member has to come from its file
        // instead.
        auto it = openDocuments.find(path);
        if (it == openDocuments.end())
            return std::nullopt;
        return it->second;
    }
    void FilePlayEnded() override { ++filePlaysEnded; }

    // Start stores the interval by id and Kill erases it, so a present id means running; a second
    // start overwrites the interval.
    bool timerRunning(int id) const { return timers.count(id) != 0; }

    std::vector<std::string> messages;
    std::map<int, int> timers;
    std::map<int, int> lamps;
    int repeatMs = 1000;
    std::array<MixerTrack, kTrackCount> mixer{};
    unsigned mutedTracks = 0;
    ActiveWindow active;
    bool activeIsMember = false;
    std::array<std::filesystem::path, kTrackCount> memberPaths{};
    std::map<std::filesystem::path, SongRef> openDocuments;
    int filePlaysEnded = 0;
};

// A MIDI event of the capture with its time in whole ms.
struct Event {
    // Truncated from the capture's nanosecond time, so 1,999,999 ns reads as 1 ms.
    long ms;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Event&, const Event&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    os << e.ms << "ms:";
    for (auto b : e.bytes)
        os << ' ' << std::hex << int(b) << std::dec;
    return os;
}

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() {
        player.Settings().interrupt = 0;  // 1 ms unless a test says otherwise
    }

    std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> open(int id) {
        // Recorded before the failure check, so openedIds also lists attempts that failed.
        openedIds.push_back(id);
        if (failOpen)
            return std::unexpected(platform::midi::MidiError{platform::midi::MidiError::Kind::Unavailable, "test"});
        return std::make_unique<platform::midi::RecordingMidiOut>(capture);
    }

    // Fills slot `index` as the windows do (channel = slot, mute 0, index 0).
    void fill(int index, const std::vector<LineRecord>& lines, std::uint16_t mode = kModeWindow) {
        TrackSlot& slot = player.Track(index);
        slot.mode = mode;
        slot.channel = static_cast<std::uint8_t>(index);
        // The slot borrows the vector's storage, so `lines` must outlive the play.
        slot.lines = lines.data();
        slot.end = static_cast<std::uint16_t>(lines.size());
        slot.mute = 0;
        slot.index = 0;
    }

    // Advances the clock 1 ms at a time until WM_PLAYEND reaches `owner`, at most `limitMs`.
    std::optional<Message> runUntilEnd(QueuePoster& owner, long limitMs = 60000) {
        for (long t = 0; t < limitMs; ++t) {
            // Checks before each advance, so a message already queued returns without moving the
            // clock.
            if (auto m = owner.take())
                return m;
            timer.advanceMs(1);
        }
        return owner.take();
    }

    long nowMs() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(timer.sinceEpoch()).count());
    }

    // Captured messages whose status kind (high nibble) is in `kinds`, e.g. {0x90, 0x80}.
    std::vector<Event> events(std::initializer_list<int> kinds = {0x80, 0x90}) const {
        std::vector<Event> out;
        for (const CapturedMessage& m : capture->messages()) {
            // Masking the status drops the channel, so 0x93 matches kind 0x90.
            const int kind = m.bytes[0] == 0xF0 ? 0xF0 : (m.bytes[0] & 0xF0);
            for (int k : kinds)
                if (k == kind)
                    out.push_back({static_cast<long>(m.time.count() / 1'000'000), m.bytes});
        }
        return out;
    }

    // The controller values of `controller` sent on `channel`, in order.
    std::vector<int> controllerValues(int controller, int channel) const {
        std::vector<int> out;
        for (const Event& e : events({0xB0}))
            if ((e.bytes[0] & 0x0F) == channel && e.bytes[1] == controller)
                out.push_back(e.bytes[2]);
        return out;
    }

    platform::timer::ManualTimer timer;
    // Stamps each message with the manual clock, so event times follow advanceMs.
    std::shared_ptr<MidiCapture> capture = std::make_shared<MidiCapture>([this] { return timer.sinceEpoch(); });
    std::shared_ptr<QueuePoster> frame = std::make_shared<QueuePoster>();
    FakeHost host;
    bool failOpen = false;
    std::vector<int> openedIds;
    // Declared last because members are built in declaration order, and the player's constructor
    // takes the timer, frame and host, which must already exist.
    Player player{host, timer, frame, [this](int id) { return open(id); }};
};

}  // namespace qor::testing
