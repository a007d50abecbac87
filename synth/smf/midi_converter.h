#pragma once
// The converter's state for one conversion (mid_to_fm.cpp: the song layout and the track loop;
// event_mapping.cpp: the MIDI events mapped onto a track's sub-channels). Errors append their
// message and throw ConversionAbort; the end of the input inside a track throws InputEnded.

#include "synth/message_buffer.h"
#include "synth/smf/mid_to_fm.h"
#include "synth/smf/smf_input.h"
#include "synth/smf/sub_channel.h"
#include "synth/smf/voice_definitions.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace synth::smf {

struct ConversionAbort {};
struct InputEnded {};

// The converter's song layout.
inline constexpr std::size_t kVoiceTableOffset = 272;
inline constexpr std::size_t kVoiceEntriesOffset = 528;
inline constexpr std::size_t kVoiceEntriesEnd = 1808;  // also the title's offset
inline constexpr std::size_t kTitleAreaBytes = 255;
inline constexpr std::size_t kHeaderEnd = 2063;        // channel data is aligned after it
inline constexpr std::size_t kMaxVoiceEntries = 128;
inline constexpr std::size_t kMaxSongBytes = 420000;
inline constexpr int kDrumChannel = 10;
inline constexpr int kNoTrackProgram = 130;

class MidiConverter {
public:
    MidiConverter(const VoiceDefinitions& defs, const MidiConversionSettings& settings, MessageBuffer& msgbuf,
                  const RefreshViewer& viewer);
    // The song image; throws ConversionAbort after logging an error.
    std::vector<std::uint8_t> convert(std::span<const std::uint8_t> midi);

    // Volume formulas (also used by the tests through the mapping).
    int melodicVolume(const SubChannel& k, int program) const;
    int drumVolume(const SubChannel& k, int note, int program) const;

private:
    [[noreturn]] void abort(const std::string& message);

    // mid_to_fm.cpp
    void writeSongHeader();
    void resetSong();
    void convertTrack(SmfInput& in);
    void openStream(SubChannel& k, bool firstTrack);
    void finishTrack();
    void writeVoiceEntries();
    int next(SmfInput& in);  // a byte; throws InputEnded
    int data(SmfInput& in) { return next(in) & 0x7F; }
    std::uint32_t length(SmfInput& in);  // a variable-length number; throws InputEnded
    std::string text(SmfInput& in, std::uint32_t bytes);

    // event_mapping.cpp: each reads its data bytes; false when the track ended.
    bool mapEvent(SmfInput& in, int status, bool runningStatus);
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void drumNoteOn(int note, int velocity);
    void controlChange(int controller, int value, bool runningStatus);
    void programChange(int program);
    void pitchBend(int value);
    void systemExclusive(SmfInput& in);
    bool metaEvent(SmfInput& in);
    void trackName(const std::string& name);
    void tempo(std::uint32_t microseconds);

    // Sub-channel helpers.
    void close(SubChannel& k);
    // A change inside a sounding note: the note's length so far, the tie, (the change), and the
    // note again as the pending event.
    void beginChange(SubChannel& k);
    void endChange(SubChannel& k);
    void writePan(SubChannel& k, int pan);
    void writeModulation(SubChannel& k, int modulation);
    void writeBend(SubChannel& k, int bend);
    void writeVolume(SubChannel& k, int volume);
    void setUpDrum(SubChannel& k, int note, int set);
    SubChannel& newSubChannel();
    void touchSubChannels();  // a count of 0 becomes 1
    int trackProgram() const;
    int foldNote(int note, int program) const;
    int outputNote(int foldedNote, int program) const;
    bool drumChannel(int channel) const;
    void markVoice(int slot) { trackVoices_.set(static_cast<std::size_t>(slot & 0xFF)); }

    const VoiceDefinitions& defs_;
    MidiConversionSettings settings_;
    MessageBuffer& msgbuf_;
    const RefreshViewer& viewer_;

    std::vector<std::uint8_t> out_;
    int timeBase_ = 96;
    int trackNumber_ = 0;
    int channelsWritten_ = 0;

    // Per song, indexed by MIDI channel 1..16.
    std::array<int, 17> channelVolume_{};
    std::array<int, 17> channelProgram_{};
    std::array<int, 17> bendSensitivity_{};
    std::array<int, 3> rhythmChannels_{};
    int drumProgram_ = 0;
    std::bitset<256> voices_;       // used by the tracks completed
    std::bitset<256> trackVoices_;  // used by the track being read

    // Per track.
    int channel_ = 0;
    int program_ = kNoTrackProgram;
    int pan_ = 64;
    int modulation_ = 0;
    int bend_ = 64;
    bool drumNamed_ = false;
    int reverbDepth_ = 0;
    int chorusDepth_ = 0;
    int count_ = 0;
    std::int64_t time_ = 0;
    int lastChannelStatus_ = -1;
    int parameterLow_ = 0, parameterHigh_ = 0;  // of the current run of controller events
    std::array<SubChannel, kSubChannels> subs_{};
};

}  // namespace synth::smf
