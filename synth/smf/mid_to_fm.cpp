/*
 * Builds a song image from a MIDI file held in memory. convert() first lays out a fixed header
 * filled with 0xFF and opens the input through SmfInput. For each track, convertTrack() spreads
 * the track's events over sub-channel streams, and finishTrack() appends those streams at 16-byte
 * boundaries and records their offsets in the header. Voices used by completed tracks are gathered
 * in a bitset and written as a name table at the end. Errors log a message and throw
 * ConversionAbort, which convertMidi turns into an empty result; input that ends inside a track
 * keeps the tracks already finished.
 */
#include "synth/smf/mid_to_fm.h"

#include "synth/file2.h"
#include "synth/song_file.h"
#include "synth/smf/midi_converter.h"

#include <algorithm>
#include <cstring>

namespace synth::smf {

MidiConverter::MidiConverter(const VoiceDefinitions& defs, const MidiConversionSettings& settings, MessageBuffer& msgbuf,
                             const RefreshViewer& viewer)
    : defs_(defs), settings_(settings), msgbuf_(msgbuf), viewer_(viewer) {
    for (int k = 0; k < kSubChannels; ++k) subs_[static_cast<std::size_t>(k)].reset(k);
}

// The message is logged before the throw, so convertMidi can return no song and the log already
// says why.
void MidiConverter::abort(const std::string& message) {
    msgbuf_.append(message);
    throw ConversionAbort{};
}

int MidiConverter::next(SmfInput& in) {
    const int c = in.get();
    // A negative byte means the input is exhausted; InputEnded unwinds the whole track up to
    // convert(), which keeps the earlier tracks.
    if (c < 0) throw InputEnded{};
    return c;
}

std::uint32_t MidiConverter::length(SmfInput& in) {
    const auto n = in.read_vlq();
    if (!n) throw InputEnded{};
    return *n;
}

std::string MidiConverter::text(SmfInput& in, std::uint32_t bytes) {
    // Checks that the remaining bytes cover the request before copying, then advances the input
    // one get() per byte so its position stays in step.
    if (in.bytes().size() - in.position() < bytes) throw InputEnded{};
    std::string out(reinterpret_cast<const char*>(in.bytes().data() + in.position()), bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) in.get();
    return out;
}

void MidiConverter::writeSongHeader() {
    // Every header byte starts as 0xFF, so channel slots and voice-table entries that are never
    // filled keep that value.
    out_.assign(kHeaderEnd, 0xFF);
    std::memcpy(out_.data(), "KVXM", 4);
    out_[4] = 24;                    // default length
    out_[5] = 28, out_[6] = 0;       // tempo
    out_[7] = kVoiceTableOffset & 0xFF, out_[8] = kVoiceTableOffset >> 8;
    out_[9] = 0;                     // voice count, filled in at the end
    out_[10] = 0x80;                 // channel offsets in 16-byte units
    out_[11] = kVoiceEntriesEnd & 0xFF, out_[12] = kVoiceEntriesEnd >> 8;  // title
}

void MidiConverter::resetSong() {
    // These tables are reset once per song, not per track, so values set by one track's events
    // carry into the tracks after it.
    channelVolume_.fill(110);
    channelProgram_.fill(0);
    bendSensitivity_.fill(2);
    rhythmChannels_.fill(17);
    drumProgram_ = 0;
    voices_.reset();
    channelsWritten_ = 0;
}

void MidiConverter::openStream(SubChannel& k, bool firstTrack) {
    // Reverb and chorus setup is written once per song, into the first sub-channel of track 1
    // only.
    if (firstTrack && k.index == 0) {
        if (settings_.reverb > 0) {
            // Echo: gain, feedback 0x8C, delay 250 tick units, from the main mix.
            for (std::uint8_t b : {0x7C, settings_.reverb & 0xFF, 0x8C, 0xFA, 0x00, 0x00}) k.put(b);
        }
        if (settings_.chorus > 0) {
            // Two chorus passes of one tap each: unit 0 from the main mix, tap 0 with delay 10,
            // steps 2, interval 144, delta 1.
            for (int pass = 0; pass < 2; ++pass) {
                for (std::uint8_t b : {0xE6, 0x00, 0x00, 0xFF}) k.put(b);
                for (std::uint8_t b : {0x7D, 0x00, 0x00, settings_.chorus & 0xFF, 0x00, 0x0A, 0x00, 0x02, 0x90, 0x01, 0x00})
                    k.put(b);
            }
        }
    }
    // Keyboard display row (the source track), octave shift 1, sweep count 10, the pending rest.
    k.put(0xFE);
    // Track numbers 1 and 2 both give row 0; track 3 gives row 1, and so on.
    k.put(static_cast<std::uint8_t>(std::max(trackNumber_ - 2, 0)));
    for (std::uint8_t b : {0x7F, 0x01, 0xE3, 0x0A}) k.put(b);
    k.put(kRestEvent);
}

void MidiConverter::convertTrack(SmfInput& in) {
    trackNumber_ = in.trackNumber();
    channel_ = 0;
    program_ = kNoTrackProgram;
    pan_ = 64;
    modulation_ = 0;
    bend_ = 64;
    drumNamed_ = false;
    reverbDepth_ = chorusDepth_ = 0;
    count_ = 0;
    // Running status never carries over from the previous track.
    lastChannelStatus_ = -1;
    trackVoices_.reset();
    for (SubChannel& k : subs_) {
        k.reset(k.index);
        openStream(k, trackNumber_ == 1);
    }
    // time_ holds the absolute tick of the event about to be read: it starts at the delta
    // next_track already consumed and grows by each delta read after an event.
    time_ = in.firstDelta();
    for (;;) {
        int status = next(in);
        bool running = false;
        if (status < 0x80) {
            if (lastChannelStatus_ < 0) {
                // A data byte before any channel status: nothing to continue.
                msgbuf_.appendf("abnormal code '%x'\n", status);
                continue;
            }
            // The data byte is pushed back so mapEvent reads it as the first data byte of a repeat
            // of lastChannelStatus_.
            in.putBack(status);
            status = lastChannelStatus_;
            running = true;
        } else if (status > 0xF0 && status != 0xF7 && status != 0xFF) {
            // Skipped; the next byte is taken as a status again.
            msgbuf_.appendf("abnormal code '%x'\n", status);
            continue;
        }
        // mapEvent returns false at the track's end-of-track event; otherwise the delta before the
        // next event is read and added.
        if (!mapEvent(in, status, running)) return;
        time_ += length(in);
    }
}

void MidiConverter::finishTrack() {
    for (int i = 0; i < count_; ++i) {
        SubChannel& k = subs_[static_cast<std::size_t>(i)];
        // channelsWritten_ counts across the whole song, so the limit applies to the sum of every
        // track's sub-channels.
        if (++channelsWritten_ > kMaxChannelSlots) abort("ERROR! Too many channels in KVX file!\n(more than 128)\n");
        // The pending event's length (255 ticks) and the end command.
        k.put(0xFF);
        k.put(0xFF);
        // Rounds the end up to the next 16-byte boundary and always moves forward: a size of 2063
        // gives 2064, and a size already at 2064 gives 2080.
        const std::size_t at = out_.size() - out_.size() % 16 + 16;
        if (at + k.stream.size() > kMaxSongBytes) abort("Out of Memory #fopen2\n");
        // The nth channel written overall takes the two bytes at 16 + 2(n-1), low byte first,
        // holding its start offset divided by 16; an offset of 2080 is stored as 130, 0.
        const std::size_t slot = 16 + 2 * static_cast<std::size_t>(channelsWritten_ - 1);
        out_[slot] = static_cast<std::uint8_t>(at / 16);
        out_[slot + 1] = static_cast<std::uint8_t>(at / 16 >> 8);
        out_.resize(at, 0);
        out_.insert(out_.end(), k.stream.begin(), k.stream.end());
        msgbuf_.append(".");
    }
    // Voices join the song only here, so a track cut short by InputEnded adds neither its streams
    // nor its voices.
    voices_ |= trackVoices_;
    msgbuf_.append("\n");
    refresh(viewer_);
}

void MidiConverter::writeVoiceEntries() {
    std::size_t entries = 0;
    std::size_t at = kVoiceEntriesOffset;
    // Slots are walked in ascending order, so entries are sorted by slot number whatever order the
    // tracks used them in.
    for (int slot = 0; slot < VoiceDefinitions::kVoiceSlots; ++slot) {
        if (!voices_.test(static_cast<std::size_t>(slot))) continue;
        const std::string& name = defs_.voiceNames[static_cast<std::size_t>(slot)];
        if (entries == kMaxVoiceEntries) abort("ERROR! Too many voices in KVX file!\n(more than 128)\n");
        // An entry is the slot byte, the name and a terminating zero, and it must end at or before
        // kVoiceEntriesEnd, where the title begins.
        if (at + name.size() + 2 > kVoiceEntriesEnd) abort("ERROR! Too many voice names in KVX file!\n(more than 1280 bytes)\n");
        // Table entry n sits at kVoiceTableOffset + 2n and points, low byte first, at its entry.
        const std::size_t table = kVoiceTableOffset + 2 * entries++;
        out_[table] = static_cast<std::uint8_t>(at);
        out_[table + 1] = static_cast<std::uint8_t>(at >> 8);
        out_[at++] = static_cast<std::uint8_t>(slot);
        std::memcpy(out_.data() + at, name.data(), name.size());
        at += name.size();
        out_[at++] = 0;
    }
    out_[9] = static_cast<std::uint8_t>(entries);
    msgbuf_.appendf("\n%d Channels in FM File\n", channelsWritten_);
}

std::vector<std::uint8_t> MidiConverter::convert(std::span<const std::uint8_t> midi) {
    writeSongHeader();
    resetSong();
    SmfInput in(Bytes(midi.begin(), midi.end()));
    auto timeBase = in.open_smf(msgbuf_, viewer_);
    if (!timeBase) throw ConversionAbort{};
    timeBase_ = *timeBase;
    try {
        while (in.next_track(msgbuf_)) {
            convertTrack(in);
            finishTrack();
        }
    } catch (const InputEnded&) {
        // The tracks completed so far make the song; the rest of the file is lost.
        msgbuf_.appendf("\nWARNING! The file ends inside track %d: it is left out.\n", in.trackNumber());
    } catch (const StreamFull& full) {
        abort(full.message);
    }
    // Runs after a truncated input too, so the song lists the voices of the completed tracks.
    writeVoiceEntries();
    return std::move(out_);
}

std::optional<std::vector<std::uint8_t>> convertMidi(std::span<const std::uint8_t> midi, const VoiceDefinitions& defs,
                                                     const MidiConversionSettings& settings, MessageBuffer& msgbuf,
                                                     const RefreshViewer& viewer) {
    try {
        return MidiConverter(defs, settings, msgbuf, viewer).convert(midi);
    } catch (const ConversionAbort&) {
        return std::nullopt;
    }
}

std::filesystem::path songPathForMidi(const std::filesystem::path& midiPath) {
    // Only the last extension changes: "a.b.mid" becomes "a.b.fm", and a name without an extension
    // gains ".fm".
    return std::filesystem::path(midiPath).replace_extension(".fm");
}

namespace {

// mid_abort: the viewer shows the error; nothing was written.
int midAbort(const RefreshViewer& viewer) {
    refresh(viewer);
    return 1;
}

}  // namespace

int mid_to_fm(const std::filesystem::path& midiPath, const std::filesystem::path& voiceDefinitionPath,
              const MidiConversionSettings& settings, MessageBuffer& msgbuf, const RefreshViewer& viewer,
              std::filesystem::path& written) {
    msgbuf.appendf(".mid->.fm Converter Ver1.55 ... '%s'\n\n", pathInMessages(midiPath.native()).c_str());
    refresh(viewer);
    FILE2 file;
    if (!fopen2(voiceDefinitionPath, "rb", file, msgbuf)) {
        msgbuf.appendf("ERROR! File open error '%s'\n", pathInMessages(voiceDefinitionPath.native()).c_str());
        return midAbort(viewer);
    }
    auto defs = read_voice_defs(file.block, msgbuf);
    fclose2(file);
    if (!defs) return midAbort(viewer);
    if (!fopen2(midiPath, "rb", file, msgbuf)) {
        msgbuf.appendf("ERROR! File open error '%s'\n", pathInMessages(midiPath.native()).c_str());
        return midAbort(viewer);
    }
    const std::vector<std::uint8_t> midi = std::move(file.block);
    fclose2(file);
    auto song = convertMidi(midi, *defs, settings, msgbuf, viewer);
    if (!song) return midAbort(viewer);
    // The song is written whole at the close, through a temporary file: an older song stays as
    // it was until then.
    const auto output = songPathForMidi(midiPath);
    if (!fopen2(output, "wb", file, msgbuf)) {
        msgbuf.appendf("ERROR! File open error '%s'\n", pathInMessages(output.native()).c_str());
        return midAbort(viewer);
    }
    fwrite2(song->data(), song->size(), file);
    // A failed close counts as a failed write and returns 1 without setting `written`.
    if (!fclose2(file)) return midAbort(viewer);
    msgbuf.append("\n");
    written = output;
    return 0;
}

}  // namespace synth::smf
