// MIDI events mapped onto the sub-channels of the track being converted.
#include "synth/smf/midi_converter.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace synth::smf {
namespace {

// Written by beginChange after the elapsed length is closed, so a change in the middle of a note
// sits between it and the note written again by endChange.
constexpr std::uint8_t kTie = 0x74;
constexpr std::uint8_t kVolumeCommand = 0x6D;
// Marks a free slot in rhythmChannels_; channel_ is always 1..16 here, so 17 never matches a real
// channel.
constexpr int kNoRhythmChannel = 17;

// A track whose name holds one of these (letters A..Z folded to lower case) plays drums.
constexpr std::string_view kDrumWords[] = {"tr808", "drum", "snare", "hi-hat", "hihat",
                                           "Ｄｒｕｍ", "ｄｒｕｍ", "ＴＲ８０８", "Ｓｎａｒｅ", "ｓｎａｒｅ"};

// Returns true when any of kDrumWords occurs in the name. The full-width words are listed in both
// cases because the fold only touches ASCII letters; for example "Snare Drum" becomes "snare drum"
// and matches "snare".
bool drumName(std::string_view cp932) {
    // Matched on the decoded characters: a CP932 trail byte may be any of 'A'..'Z'.
    std::string text = platform::text::toUtf8(cp932);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return std::ranges::any_of(kDrumWords, [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// An offset of 2^(12 + (bend - 64) x sensitivity / 768) - 4096, truncated: 1/4096 of the pitch.
int bendOffset(int bend, int sensitivity) {
    // Bend 64 gives exactly 0. Bend 127 with sensitivity 2 gives 2^(12 + 126/768) - 4096, about
    // 493, which fits one byte in writeBend. With sensitivity 12 it gives about 4008. The clamp
    // keeps the cast to int in range for extreme sensitivities.
    const double offset = std::pow(2.0, 12.0 + (bend - 64) * static_cast<double>(sensitivity) / 768.0) - 4096.0;
    return static_cast<int>(std::clamp(std::trunc(offset), -1.0e9, 1.0e9));
}

// Negative values wrap to their two's-complement byte, for example -3 becomes 0xFD.
std::uint8_t low(std::int64_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

// A program set by programChange wins; otherwise the last program recorded for this channel is
// used.
int MidiConverter::trackProgram() const {
    return program_ == kNoTrackProgram ? channelProgram_[static_cast<std::size_t>(channel_)] : program_;
}

// A channel is a drum channel if it is the fixed drum channel or was made a rhythm part by a GS
// message in systemExclusive.
bool MidiConverter::drumChannel(int channel) const {
    return channel == kDrumChannel || std::ranges::find(rhythmChannels_, channel) != rhythmChannels_.end();
}

// The fold moves the note by the fewest whole octaves that bring note + shift into range. For
// example, at octave 0, note 5 becomes 17 and note 120 becomes 96. noteOn and noteOff both fold,
// so a note-off finds its note-on.
int MidiConverter::foldNote(int note, int program) const {
    // note + 12 x octave brought into 12..107 by whole octaves (any octave the file holds).
    const std::int64_t shift = 12 * static_cast<std::int64_t>(defs_.programs[static_cast<std::size_t>(program)].octave);
    std::int64_t m = note;
    if (m + shift < 12) m += (12 - (m + shift) + 11) / 12 * 12;
    if (m + shift > 107) m -= (m + shift - 107 + 11) / 12 * 12;
    return static_cast<int>(m);
}

int MidiConverter::outputNote(int foldedNote, int program) const {
    // Given a folded note, the result is always 0..95: folded 17 at octave 0 gives 5.
    return static_cast<int>(foldedNote + 12 * static_cast<std::int64_t>(defs_.programs[static_cast<std::size_t>(program)].octave) - 12);
}

// An integer curve on the cube root of volume x expression x velocity. At 127, 127, 127 the root
// is 126 and the base is -78 + 205 = 127. With zero offsets, v is 123, and the final scaling from
// 0..127 onto 40..127 gives 124.
int MidiConverter::melodicVolume(const SubChannel& k, int program) const {
    const std::int64_t volume = k.volumeCopy == kNoVolume ? channelVolume_[static_cast<std::size_t>(channel_)] : k.volumeCopy;
    const std::int64_t x = volume * k.expression * k.velocity;
    const auto c = static_cast<std::int64_t>(std::pow(static_cast<double>(x), 0.333));
    const std::int64_t base = -(c * c) / 202 + (c * 821) / 504;
    const std::int64_t v = base + defs_.programs[static_cast<std::size_t>(program)].volumeOffset + settings_.masterVolume +
                           reverbDepth_ / 50 + chorusDepth_ / 23 - 4;
    return static_cast<int>(v * 87 / 127 + 40);
}

// Same curve as melodicVolume, but with the drum table's offset for this note, the drum volume
// setting and -2 in place of -4.
int MidiConverter::drumVolume(const SubChannel& k, int note, int program) const {
    const std::int64_t volume = k.volumeCopy == kNoVolume ? channelVolume_[static_cast<std::size_t>(channel_)] : k.volumeCopy;
    const std::int64_t x = volume * k.expression * k.velocity;
    const auto c = static_cast<std::int64_t>(std::pow(static_cast<double>(x), 0.333));
    const std::int64_t base = -(c * c) / 202 + (c * 821) / 504;
    const auto set = static_cast<std::size_t>(defs_.drumSetFor(program));
    const std::int64_t v = base + defs_.drums[set][static_cast<std::size_t>(note)].volumeOffset + settings_.masterVolume +
                           settings_.drumVolume + reverbDepth_ / 50 + chorusDepth_ / 23 - 2;
    return static_cast<int>(v * 87 / 127 + 40);
}

// Every byte written to a sub-channel must first account for the time since its last write.
// Otherwise the previous note or rest would take no length.
void MidiConverter::close(SubChannel& k) {
    write_length(k, song_ticks(k, time_ - k.lastTime, time_, timeBase_));
    k.lastTime = time_;
}

void MidiConverter::beginChange(SubChannel& k) {
    close(k);
    k.put(kTie);
}

// Strikes the note that was sounding again, after the commands that followed kTie.
void MidiConverter::endChange(SubChannel& k) { k.put(low(k.soundingOutput)); }

// Pan 0 gives -8 (0xF8) and pan 127 gives 7. Division truncates toward zero, so pans 57..71 all
// give 0.
void MidiConverter::writePan(SubChannel& k, int pan) {
    k.put(0x70);
    k.put(low((pan - 64) / 8));
}

// Modulation below 11 gives depth 0 and writes 0xE5 with no argument; 127 gives 11.
void MidiConverter::writeModulation(SubChannel& k, int modulation) {
    const int depth = modulation / 11;
    if (depth != 0) {
        k.put(0xE4);
        k.put(low(depth));
    } else {
        k.put(0xE5);
    }
}

// Offsets within ±127 take one byte; larger ones, such as 4008 at sensitivity 12, take the 16-bit
// form.
void MidiConverter::writeBend(SubChannel& k, int bend) {
    const int offset = bendOffset(bend, bendSensitivity_[static_cast<std::size_t>(channel_)]);
    if (offset > 127 || offset < -127) {
        k.put(0x7E);
        k.put16(static_cast<std::uint16_t>(offset));
    } else {
        k.put(0x77);
        k.put(low(offset));
    }
}

void MidiConverter::writeVolume(SubChannel& k, int volume) {
    // The write is skipped when nothing changed. controlChange also updates lastVolume, so this
    // check holds after its writes too.
    if (volume == k.lastVolume) return;
    k.put(kVolumeCommand);
    k.put(low(volume));
    k.lastVolume = volume;
}

SubChannel& MidiConverter::newSubChannel() {
    // count_ only grows here, and drumNoteOn resets it in one case; noteOn reuses silent
    // sub-channels before asking for a new one.
    if (count_ >= kSubChannels) abort("Too many chord! Memory over.\n");
    return subs_[static_cast<std::size_t>(count_++)];
}

void MidiConverter::touchSubChannels() {
    // Makes sure subs_[0] is in use, because names, tempos and time signatures are written to it
    // even before any note.
    if (count_ == 0) count_ = 1;
}

bool MidiConverter::mapEvent(SmfInput& in, int status, bool runningStatus) {
    // Only channel messages set running status and channel_, which is 1-based.
    if (status < 0xF0) {
        lastChannelStatus_ = status;
        channel_ = (status & 0x0F) + 1;
    }
    switch (status & 0xF0) {
    case 0x80:
    case 0x90: {
        const int note = data(in);
        const int velocity = data(in);
        const bool drums = drumChannel(channel_) || drumNamed_;
        if ((status & 0xF0) == 0x90 && velocity != 0) {
            drums ? drumNoteOn(note, velocity) : noteOn(note, velocity);
        } else if (!drums) {
            noteOff(note);
        }
        return true;
    }
    case 0xA0:
        // Key pressure is read and dropped; the comma operator reads the two bytes in order.
        data(in), data(in);
        return true;
    case 0xB0: {
        // The controller is read in its own statement because the order in which function
        // arguments are evaluated is unspecified.
        const int controller = data(in);
        controlChange(controller, data(in), runningStatus);
        return true;
    }
    case 0xC0:
        programChange(data(in));
        return true;
    case 0xD0:
        data(in);
        return true;
    case 0xE0:
        // The low 7 bits of the bend are dropped; only the high byte is used, with 64 as center.
        data(in);
        pitchBend(data(in));
        return true;
    default: break;
    }
    if (status == 0xF0 || status == 0xF7) {
        systemExclusive(in);
        return true;
    }
    // Every other status is read as a meta event; only end of track returns false.
    return metaEvent(in);
}

void MidiConverter::noteOn(int note, int velocity) {
    const int p = trackProgram();
    const int m = foldNote(note, p);
    SubChannel* free = nullptr;
    // The first silent sub-channel in index order is reused; a new one is taken only when all are
    // sounding.
    for (int i = 0; i < count_ && !free; ++i) {
        if (!subs_[static_cast<std::size_t>(i)].sounding()) free = &subs_[static_cast<std::size_t>(i)];
    }
    SubChannel& k = free ? *free : newSubChannel();
    // Velocity must be set before melodicVolume, which reads it.
    k.velocity = velocity;
    close(k);
    writeVolume(k, melodicVolume(k, p));
    // Pan, modulation and bend are written only when the sub-channel's copy differs from the
    // track's current value.
    if (pan_ != k.pan) writePan(k, k.pan = pan_);
    if (modulation_ != k.modulation) writeModulation(k, k.modulation = modulation_);
    if (bend_ != k.bend) writeBend(k, k.bend = bend_);
    if (p != k.program) {
        k.program = p;
        const ProgramEntry& e = defs_.programs[static_cast<std::size_t>(p)];
        k.put(0x73);
        k.put(low(e.voiceSlot));
        k.put(0x78);
        k.put(low(e.envelopeSet + 0x0F));
        if (e.vibratoDepth != 0) {
            // Oscillator cycle 10, speed 1.
            for (std::uint8_t b : {std::uint8_t{0x76}, std::uint8_t{0x0A}, std::uint8_t{0x00}, std::uint8_t{0x01},
                                   low(e.vibratoDelay), low(e.vibratoDepth), std::uint8_t{0x00}})
                k.put(b);
        }
        markVoice(e.voiceSlot);
    }
    // soundingOutput is what endChange writes again; soundingNote holds the folded note that
    // noteOff matches.
    k.soundingOutput = outputNote(m, p);
    k.put(low(k.soundingOutput));
    k.soundingNote = m;
}

void MidiConverter::noteOff(int note) {
    const int m = foldNote(note, trackProgram());
    // The first matching sub-channel in index order is released, so of two held notes on the same
    // key, the lower index ends first. A note-off with no match writes nothing.
    for (int i = 0; i < count_; ++i) {
        SubChannel& k = subs_[static_cast<std::size_t>(i)];
        if (k.soundingNote != m || !k.sounding()) continue;
        close(k);
        k.put(kRestEvent);
        k.soundingNote = kNone;
        return;
    }
}

void MidiConverter::setUpDrum(SubChannel& k, int note, int set) {
    const DrumEntry& e = defs_.drums[static_cast<std::size_t>(set)][static_cast<std::size_t>(note)];
    k.put(0x73);
    k.put(low(e.voiceSlot));
    k.put(0xFC);
    // For example, note 5 gives -7, then 5; note 120 gives 108, then 96, then 84.
    int shown = note - 12;  // brought into 0..95 by whole octaves
    while (shown < 0) shown += 12;
    while (shown > 95) shown -= 12;
    k.put(low(shown));
    for (std::uint8_t b : {0x7F, 0x00, 0x7B, 0x01}) k.put(b);  // no octave shift, effect send on
    k.put(0x78);
    k.put(low(e.envelopeSet + 0x0F));
    k.put(0x70);
    // Pan is scaled by 4 here, twice as finely as writePan.
    k.put(low((static_cast<std::int64_t>(e.pan) - 64) / 4));
    markVoice(e.voiceSlot);
}

void MidiConverter::drumNoteOn(int note, int velocity) {
    int p = trackProgram();
    const int set = defs_.drumSetFor(p);
    SubChannel* hit = nullptr;
    for (int i = 0; i < count_ && !hit; ++i) {
        // Each drum note owns one sub-channel, found by drumNote, so repeated hits on one drum
        // stay on one stream.
        if (subs_[static_cast<std::size_t>(i)].drumNote == note && note != kNone) hit = &subs_[static_cast<std::size_t>(i)];
    }
    if (hit) {
        // A drum sounds at most 96 ticks before its next hit.
        SubChannel& k = *hit;
        const std::int64_t e = song_ticks(k, time_ - k.lastTime, time_, timeBase_);
        k.lastTime = time_;
        // A gap of 150 ticks is written as 96 ticks of sound, a rest, and then 54 ticks.
        if (e > 96) {
            write_length(k, 96);
            k.put(kRestEvent);
            write_length(k, e - 96);
        } else {
            write_length(k, e);
        }
    } else {
        // When subs_[0] was only opened for a name or tempo, the first drum takes it over instead
        // of opening a second sub-channel.
        if (count_ == 1 && subs_[0].drumNote == kNone) count_ = 0;
        SubChannel& k = newSubChannel();
        close(k);
        for (std::uint8_t b : {0x72, 0x02, 0x01}) k.put(b);  // gate add 2, at least 1 tick
        if (p == kNoTrackProgram) p = drumProgram_;
        k.program = p;
        setUpDrum(k, note, set);
        hit = &k;
    }
    SubChannel& k = *hit;
    k.velocity = velocity;
    writeVolume(k, drumVolume(k, note, p));
    if (k.program != p) {
        k.program = p;
        setUpDrum(k, note, set);
    }
    k.put(low(defs_.drums[static_cast<std::size_t>(set)][static_cast<std::size_t>(note)].note));
    // soundingNote stays kNone on drum sub-channels, so they are identified only by drumNote.
    k.soundingNote = kNone;
    k.drumNote = note;
}

void MidiConverter::controlChange(int controller, int value, bool runningStatus) {
    // A control change sent with its own status byte clears the parameter number. Data entry then
    // sets the bend sensitivity only when a zero parameter was selected under running status, or
    // when none was selected at all.
    if (!runningStatus) parameterLow_ = parameterHigh_ = 0;
    const bool drums = drumChannel(channel_);
    switch (controller) {
    case 7:
    case 11:
        touchSubChannels();
        // All sub-channels take the value, including unused ones, so a sub-channel opened later
        // starts with it; only sounding ones are rewritten now.
        for (SubChannel& k : subs_) {
            (controller == 7 ? k.volumeCopy : k.expression) = value;
        }
        if (controller == 7) channelVolume_[static_cast<std::size_t>(channel_)] = value;
        for (int i = 0; i < count_; ++i) {
            SubChannel& k = subs_[static_cast<std::size_t>(i)];
            if (!k.sounding()) continue;
            // Drum sub-channels take the drum-table offset of note 0 here.
            const int v = drums ? drumVolume(k, 0, trackProgram()) : melodicVolume(k, trackProgram());
            beginChange(k);
            k.put(kVolumeCommand);
            k.put(low(v));
            k.lastVolume = v;
            endChange(k);
        }
        return;
    case 10:
    case 1:
        touchSubChannels();
        (controller == 10 ? pan_ : modulation_) = value;
        for (int i = 0; i < count_; ++i) {
            SubChannel& k = subs_[static_cast<std::size_t>(i)];
            if (!k.sounding()) continue;
            beginChange(k);
            if (controller == 10) {
                writePan(k, k.pan = value);
            } else {
                writeModulation(k, k.modulation = value);
            }
            endChange(k);
        }
        return;
    // These depths feed both volume formulas: 127 adds 2 for reverb and 5 for chorus.
    case 91: reverbDepth_ = value; return;
    case 93: chorusDepth_ = value; return;
    case 6:
        if (parameterLow_ == 0 && parameterHigh_ == 0) bendSensitivity_[static_cast<std::size_t>(channel_)] = value;
        return;
    case 98:
    case 100: parameterLow_ = value; return;
    case 99:
    case 101: parameterHigh_ = value; return;
    default: return;
    }
}

void MidiConverter::programChange(int program) {
    channelProgram_[static_cast<std::size_t>(channel_)] = program;
    touchSubChannels();
    program_ = program;
    if (drumChannel(channel_)) drumProgram_ = program;
}

void MidiConverter::pitchBend(int value) {
    touchSubChannels();
    bend_ = value;
    for (int i = 0; i < count_; ++i) {
        SubChannel& k = subs_[static_cast<std::size_t>(i)];
        if (!k.sounding()) continue;
        beginChange(k);
        writeBend(k, k.bend = value);
        endChange(k);
    }
}

void MidiConverter::systemExclusive(SmfInput& in) {
    const std::string message = text(in, length(in));
    // The GS parameter that gives part x a drum map makes its channel a rhythm part.
    const auto* b = reinterpret_cast<const std::uint8_t*>(message.data());
    // Accepts only a 10-byte message of this exact form with a nonzero map value in byte 7.
    if (message.size() != 10 || b[0] != 0x41 || b[1] != 0x10 || b[2] != 0x42 || b[3] != 0x12 || b[4] != 0x40 ||
        (b[5] & 0xF0) != 0x10 || b[6] != 0x15 || b[7] == 0)
        return;
    const int part = b[5] & 0x0F;
    // Part 0 maps to channel 10, parts 1..9 to themselves, and parts 10..15 to channels 11..16.
    const int channel = part == 0 ? 10 : part <= 9 ? part : part + 1;
    auto slot = std::ranges::find(rhythmChannels_, kNoRhythmChannel);
    // With no free slot left, the last slot is overwritten.
    if (slot == rhythmChannels_.end()) slot = rhythmChannels_.end() - 1;
    *slot = channel;
}

void MidiConverter::trackName(const std::string& name) {
    msgbuf_.append("\"" + name + "\"");
    if (drumName(name)) drumNamed_ = true;
    if (trackNumber_ == 1) {
        // At most 254 bytes, cut on a character boundary: a length of 255 means no title.
        const std::string_view title = platform::text::truncate(name, kTitleAreaBytes - 1);
        out_[kVoiceEntriesEnd] = static_cast<std::uint8_t>(title.size());
        std::copy(title.begin(), title.end(), out_.begin() + static_cast<std::ptrdiff_t>(kVoiceEntriesEnd + 1));
        return;
    }
    touchSubChannels();
    SubChannel& k = subs_[0];
    close(k);
    // Names of other tracks go on subs_[0] as a label of at most 16 bytes, followed by a rest.
    const std::string_view label = platform::text::truncate(name, 16);
    k.put(0xFD);
    k.put(static_cast<std::uint8_t>(label.size()));
    for (char c : label) k.put(static_cast<std::uint8_t>(c));
    k.put(kRestEvent);
}

void MidiConverter::tempo(std::uint32_t microseconds) {
    if (microseconds == 0) {
        msgbuf_.append("\nWARNING! A tempo of 0 is skipped.\n");
        return;
    }
    // About 3450 / beats per minute; 1 at the fastest.
    const std::uint32_t value = std::max<std::uint32_t>(3450 / (60000000 / microseconds), 1);
    touchSubChannels();
    SubChannel& k = subs_[0];
    const bool sounding = k.sounding();
    // While a note sounds, the tempo is written between kTie and the note again; otherwise it is
    // followed by a rest.
    if (sounding) {
        beginChange(k);
    } else {
        close(k);
    }
    k.put(0x71);
    k.put16(static_cast<std::uint16_t>(value));
    if (sounding) {
        endChange(k);
    } else {
        k.put(kRestEvent);
    }
}

bool MidiConverter::metaEvent(SmfInput& in) {
    const int type = next(in);
    const std::uint32_t bytes = length(in);
    struct Fixed {
        int type;
        std::uint32_t length;
    };
    static constexpr Fixed kFixed[] = {{0x00, 2}, {0x20, 1}, {0x2F, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};
    for (const Fixed& f : kFixed) {
        // A known type with the wrong length aborts the conversion, for example with "abnormal
        // code 'FF 51 4'".
        if (f.type == type && f.length != bytes) {
            char message[48];
            std::snprintf(message, sizeof message, "abnormal code 'FF %02X %X'\n", type, bytes);
            abort(message);
        }
    }
    // The body is read for every type, so unknown meta events are skipped whole.
    const std::string body = text(in, bytes);
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
    switch (type) {
    case 0x2F: return false;
    case 0x03: trackName(body); return true;
    case 0x51: tempo(static_cast<std::uint32_t>(byte(0) << 16 | byte(1) << 8 | byte(2))); return true;
    case 0x58: {
        touchSubChannels();
        SubChannel& k = subs_[0];
        close(k);
        // The denominator is stored as a power of two: 6/8 gives power 3 and writes 8. A power of
        // 8 or more writes 0.
        const int power = byte(1);
        for (std::uint8_t b : {std::uint8_t{0xFB}, std::uint8_t{0x30}, std::uint8_t{0x00}, byte(0),
                               static_cast<std::uint8_t>(power < 8 ? 1 << power : 0), kRestEvent})
            k.put(b);
        return true;
    }
    default: return true;
    }
}

}  // namespace synth::smf
