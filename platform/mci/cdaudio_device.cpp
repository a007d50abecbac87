/*
 * Builds the cdaudio MCI device. installCdAudio registers a factory that calls
 * CdAudio::openDevice; the first open creates the CD source, and every open wraps a new
 * CdTransport in a CdAudioDevice. The device takes command messages (flag words plus parameter
 * structs) and command strings (a verb plus words). Both paths answer status and capability items
 * through query and capability, then render the Answer as a number with encode or as text with
 * text, in the current time format. Positions are held as LBA frames and converted from and to
 * MSF, TMSF or milliseconds only at the edges. Except for play, which hands its notification to
 * the transport, success sends an immediate notification.
 */
#include "platform/mci/cdaudio_device.h"

#include "platform/mci/cdaudio_drive.h"
#include "platform/mci/cdaudio_image_drive.h"
#include "platform/mci/cdaudio_transport.h"
#include "platform/mci/mci_string.h"

#include <cstdio>
#include <cstdlib>

namespace platform::mci {

namespace {

// A query's answer before it becomes a number (command messages) or a text (command strings).
struct Answer {
    // Kind tells encode and text how to render value: Position and Length follow the time format,
    // the others map to fixed words or plain numbers.
    enum class Kind { Number, Position, Length, Mode, Bool, TimeFormat, TrackType, DeviceType };
    Kind kind = Kind::Number;
    std::int64_t value = 0;   // Position: LBA; Length: frames; Mode: MCI_MODE_*; ...
};

// Zero-pads to two digits, so 5 becomes "05" in "mm:ss:ff".
std::string two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Owns one open device's transport. close() drops it, after which both command overloads answer
// MCIERR_INVALID_DEVICE_ID.
class CdAudioDevice final : public Device {
public:
    explicit CdAudioDevice(std::unique_ptr<CdTransport> transport) : transport_(std::move(transport)) {}

    MciError command(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms) override;
    MciError command(DeviceId id, const StringCommand& c, std::string& answer, const NotifyTarget& callback) override;
    void close() override { transport_.reset(); }

private:
    std::expected<Answer, MciError> query(std::uint32_t item, std::optional<std::uint32_t> track, bool start);
    std::expected<Answer, MciError> capability(std::uint32_t item);
    MciError setTimeFormat(std::uint32_t format);

    // Time values in the current format.
    std::uint32_t encode(const Answer& a) const;
    std::string text(const Answer& a) const;
    std::expected<std::int32_t, MciError> decodePosition(std::uint32_t value);
    std::expected<std::int32_t, MciError> parsePosition(const std::string& text);

    MciError stringStatus(const StringCommand& c, std::string& answer);
    MciError stringCapability(const StringCommand& c, std::string& answer);
    MciError stringPlay(const StringCommand& c, const NotifyRequest& notify);
    MciError stringSeek(const StringCommand& c);
    MciError stringSet(const StringCommand& c);

    std::unique_ptr<CdTransport> transport_;
    // Starts in MSF, changes only through setTimeFormat, and is read by every encode, text, decode
    // and parse step.
    std::uint32_t timeFormat_ = MCI_FORMAT_MSF;
};

std::uint32_t modeValue(CdTransport::Mode m) {
    switch (m) {
    case CdTransport::Mode::NotReady: return MCI_MODE_NOT_READY;
    case CdTransport::Mode::Open: return MCI_MODE_OPEN;
    case CdTransport::Mode::Stopped: return MCI_MODE_STOP;
    case CdTransport::Mode::Playing: return MCI_MODE_PLAY;
    case CdTransport::Mode::Paused: return MCI_MODE_PAUSE;
    }
    // Covers a value outside the listed enumerators.
    return MCI_MODE_NOT_READY;
}

std::expected<Answer, MciError> CdAudioDevice::query(std::uint32_t item, std::optional<std::uint32_t> track, bool start) {
    using K = Answer::Kind;
    // These four items need no disc, so they are answered before the TOC check below.
    switch (item) {
    case MCI_STATUS_MODE: {
        auto m = transport_->queryMode();
        if (!m) return std::unexpected(m.error());
        return Answer{K::Mode, modeValue(*m)};
    }
    case MCI_STATUS_MEDIA_PRESENT: {
        auto p = transport_->mediaPresent();
        if (!p) return std::unexpected(p.error());
        return Answer{K::Bool, *p ? 1 : 0};
    }
    // "ready" means a TOC is available; the transport is not asked.
    case MCI_STATUS_READY: return Answer{K::Bool, transport_->toc() ? 1 : 0};
    case MCI_STATUS_TIME_FORMAT: return Answer{K::TimeFormat, timeFormat_};
    default: break;
    }
    const CdToc* toc = transport_->toc();
    // Every remaining item needs the disc's TOC.
    if (!toc) return std::unexpected(MCIERR_HARDWARE);
    // The track is clamped to 1000 before the int cast, so a value such as 0xFFFFFFFF cannot turn
    // into a negative int; hasTrack then rejects it as out of range.
    if (track && !toc->hasTrack(static_cast<int>(std::min<std::uint32_t>(*track, 1000)))) return std::unexpected(MCIERR_OUTOFRANGE);
    // t is 0 without a track and is only used when a track was given.
    const int t = track ? static_cast<int>(*track) : 0;
    switch (item) {
    case MCI_STATUS_NUMBER_OF_TRACKS: return Answer{K::Number, toc->trackCount()};
    // Lengths are in frames, for one track or for the whole disc.
    case MCI_STATUS_LENGTH: return Answer{K::Length, track ? toc->trackLength(t) : toc->discLength()};
    case MCI_STATUS_POSITION: {
        // Order of choice: a given track's start, then the disc start for "start position", then
        // the transport's current position.
        if (track) return Answer{K::Position, toc->trackStart(t)};
        if (start) return Answer{K::Position, toc->discStart()};
        auto p = transport_->position();
        if (!p) return std::unexpected(p.error());
        return Answer{K::Position, *p};
    }
    case MCI_STATUS_CURRENT_TRACK: {
        auto p = transport_->position();
        if (!p) return std::unexpected(p.error());
        // The current track is worked out from the TOC at the transport's position.
        return Answer{K::Number, toc->trackAt(*p)};
    }
    case MCI_CDA_STATUS_TYPE_TRACK:
        // A track type needs a track number; there is no whole-disc answer.
        if (!track) return std::unexpected(MCIERR_MISSING_PARAMETER);
        return Answer{K::TrackType, toc->isAudio(t) ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER};
    default: return std::unexpected(MCIERR_UNSUPPORTED_FUNCTION);
    }
}

std::expected<Answer, MciError> CdAudioDevice::capability(std::uint32_t item) {
    using K = Answer::Kind;
    switch (item) {
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_HAS_VIDEO:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
    // Fixed answers: the device neither records, shows video, uses files nor saves.
    case MCI_GETDEVCAPS_CAN_SAVE: return Answer{K::Bool, 0};
    case MCI_GETDEVCAPS_HAS_AUDIO:
    case MCI_GETDEVCAPS_CAN_PLAY: return Answer{K::Bool, 1};
    // Only ejecting depends on the transport.
    case MCI_GETDEVCAPS_CAN_EJECT: return Answer{K::Bool, transport_->canEject() ? 1 : 0};
    case MCI_GETDEVCAPS_DEVICE_TYPE: return Answer{K::DeviceType, MCI_DEVTYPE_CD_AUDIO};
    default: return std::unexpected(MCIERR_UNSUPPORTED_FUNCTION);
    }
}

MciError CdAudioDevice::setTimeFormat(std::uint32_t format) {
    // Any other format is refused and the current one is kept.
    if (format != MCI_FORMAT_MSF && format != MCI_FORMAT_TMSF && format != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    timeFormat_ = format;
    return MCIERR_NO_ERROR;
}

// Converts an Answer to the packed 32-bit value of a command message.
std::uint32_t CdAudioDevice::encode(const Answer& a) const {
    using K = Answer::Kind;
    switch (a.kind) {
    case K::Position: {
        const auto lba = static_cast<std::int32_t>(a.value);
        if (timeFormat_ == MCI_FORMAT_TMSF) {
            const CdToc* toc = transport_->toc();
            // TMSF needs the TOC to find the track; without one the answer is 0.
            return toc ? packTmsf(toc->toTmsf(lba)) : 0;
        }
        // Absolute positions in MSF and milliseconds add kCdLeadInFrames, so LBA 0 is reported as
        // the lead-in length; decodePosition subtracts it again.
        if (timeFormat_ == MCI_FORMAT_MSF) return packMsf(msfFromFrames(lba + kCdLeadInFrames));
        // Computed on the int64 value, so multiplying by 1000 does not overflow 32 bits.
        return static_cast<std::uint32_t>((a.value + kCdLeadInFrames) * 1000 / kCdFramesPerSecond);
    }
    case K::Length:
        // Lengths have no lead-in and no track; in TMSF they are given as MSF.
        if (timeFormat_ == MCI_FORMAT_MILLISECONDS)
            return static_cast<std::uint32_t>(a.value * 1000 / kCdFramesPerSecond);
        return packMsf(msfFromFrames(a.value));
    default: return static_cast<std::uint32_t>(a.value);
    }
}

// Renders an Answer for a command string, following the same format rules as encode.
std::string CdAudioDevice::text(const Answer& a) const {
    using K = Answer::Kind;
    switch (a.kind) {
    case K::Position:
    case K::Length: {
        if (timeFormat_ == MCI_FORMAT_MILLISECONDS) return std::to_string(encode(a));
        if (a.kind == K::Position && timeFormat_ == MCI_FORMAT_TMSF) {
            // The TMSF fields are taken back out of encode's packed value, so text and command
            // messages cannot disagree.
            const Tmsf t = unpackTmsf(encode(a));
            return two(t.track) + ":" + two(t.minutes) + ":" + two(t.seconds) + ":" + two(t.frames);
        }
        // Lengths print as mm:ss:ff even in TMSF, and without the lead-in.
        const Msf m = a.kind == K::Length ? msfFromFrames(a.value) : msfFromFrames(a.value + kCdLeadInFrames);
        return two(m.minutes) + ":" + two(m.seconds) + ":" + two(m.frames);
    }
    case K::Mode: return std::string(modeName(static_cast<std::uint32_t>(a.value)));
    case K::Bool: return boolAnswer(a.value != 0);
    case K::TimeFormat:
        return a.value == MCI_FORMAT_TMSF ? "tmsf" : a.value == MCI_FORMAT_MSF ? "msf" : "milliseconds";
    case K::TrackType: return a.value == MCI_CDA_TRACK_AUDIO ? "audio" : "other";
    case K::DeviceType: return "cdaudio";
    case K::Number: break;
    }
    // Number kinds, such as track counts and the current track, print as decimal.
    return std::to_string(a.value);
}

// Inverse of encode for positions: a packed value in the current format becomes an LBA, or
// MCIERR_OUTOFRANGE.
std::expected<std::int32_t, MciError> CdAudioDevice::decodePosition(std::uint32_t value) {
    const CdToc* toc = transport_->toc();
    if (!toc) return std::unexpected(MCIERR_HARDWARE);
    if (timeFormat_ == MCI_FORMAT_TMSF) {
        // fromTmsf fails for a track or an offset that the TOC does not have.
        auto lba = toc->fromTmsf(unpackTmsf(value));
        if (!lba) return std::unexpected(MCIERR_OUTOFRANGE);
        return *lba;
    }
    std::int64_t frames;
    if (timeFormat_ == MCI_FORMAT_MSF) {
        const Msf m = unpackMsf(value);
        // Seconds above 59 or a frame count of a full second or more are refused; minutes are not
        // limited here.
        if (m.seconds > 59 || m.frames >= kCdFramesPerSecond) return std::unexpected(MCIERR_OUTOFRANGE);
        frames = framesFromMsf(m);
    } else {
        // Milliseconds are truncated to whole frames.
        frames = static_cast<std::int64_t>(value) * kCdFramesPerSecond / 1000;
    }
    // Positions inside the lead-in become negative and are refused below.
    frames -= kCdLeadInFrames;
    if (frames < 0 || frames > INT32_MAX) return std::unexpected(MCIERR_OUTOFRANGE);
    return static_cast<std::int32_t>(frames);
}

// "t[:m[:s[:f]]]" in TMSF, "m[:s[:f]]" in MSF, a number of milliseconds.
std::expected<std::int32_t, MciError> CdAudioDevice::parsePosition(const std::string& s) {
    if (timeFormat_ == MCI_FORMAT_MILLISECONDS) {
        // In milliseconds the whole text must be one unsigned number.
        auto v = parseUnsigned(s);
        if (!v) return std::unexpected(MCIERR_BAD_INTEGER);
        return decodePosition(*v);
    }
    // Fields are packed one byte each, lowest first: "2:30" in MSF packs as 2 | 30 << 8 = 7682,
    // which decodePosition then unpacks.
    const std::size_t maxFields = timeFormat_ == MCI_FORMAT_TMSF ? 4 : 3;
    std::uint32_t packed = 0;
    std::size_t field = 0, pos = 0;
    for (;;) {
        const std::size_t colon = s.find(':', pos);
        const std::string part = s.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        auto v = parseUnsigned(part);
        // A field more than the format has is treated as a bad integer, as unparsable text is.
        if (!v || field >= maxFields) return std::unexpected(MCIERR_BAD_INTEGER);
        // Each field has one byte, so any value up to 255 passes here; decodePosition checks the
        // real ranges.
        if (*v > 255) return std::unexpected(MCIERR_OUTOFRANGE);
        packed |= *v << (8 * field);
        ++field;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return decodePosition(packed);
}

MciError CdAudioDevice::command(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms) {
    if (!transport_) return MCIERR_INVALID_DEVICE_ID;
    // Every parameter struct carries a callback, so it can be read before knowing which struct was
    // passed.
    NotifyTarget callback = std::visit([](auto* p) { return p->callback; }, parms);
    // The callback is only kept when MCI_NOTIFY is set; otherwise an empty target is sent.
    const NotifyRequest notify{id, (flags & MCI_NOTIFY) ? callback : NotifyTarget{}};
    MciError e = MCIERR_NO_ERROR;
    switch (message) {
    case MCI_STATUS: {
        auto* p = std::get<StatusParms*>(parms);
        if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
        // A track is passed only with MCI_TRACK, so p->track is ignored without the flag.
        auto a = query(p->item, (flags & MCI_TRACK) ? std::optional(p->track) : std::nullopt, flags & MCI_STATUS_START);
        if (!a) return a.error();
        p->returnValue = encode(*a);
        break;
    }
    case MCI_GETDEVCAPS: {
        auto* p = std::get<GetDevCapsParms*>(parms);
        if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
        auto a = capability(p->item);
        if (!a) return a.error();
        p->returnValue = encode(*a);
        break;
    }
    case MCI_SET: {
        auto* p = std::get<SetParms*>(parms);
        // Door open, door closed and time format may be combined, but not both door flags.
        const bool open = flags & MCI_SET_DOOR_OPEN, closed = flags & MCI_SET_DOOR_CLOSED;
        const bool format = flags & MCI_SET_TIME_FORMAT;
        if (!open && !closed && !format) return MCIERR_MISSING_PARAMETER;
        if (open && closed) return MCIERR_FLAGS_NOT_COMPATIBLE;
        // The format is set first, so a bad format returns before the door moves.
        if (format && (e = setTimeFormat(p->timeFormat)) != MCIERR_NO_ERROR) return e;
        if (open || closed) e = transport_->setDoor(open);
        break;
    }
    case MCI_PLAY: {
        auto* p = std::get<PlayParms*>(parms);
        // MCI_WAIT is refused rather than blocking until play ends.
        if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
        // Without a TOC, MCIERR_HARDWARE is returned before the positions are decoded.
        if (!transport_->toc()) return MCIERR_HARDWARE;
        std::optional<std::int32_t> from, to;
        if (flags & MCI_FROM) {
            auto v = decodePosition(p->from);
            if (!v) return v.error();
            from = *v;
        }
        if (flags & MCI_TO) {
            auto v = decodePosition(p->to);
            if (!v) return v.error();
            to = *v;
        }
        // Returns directly: the transport gets the notify request and sends it when play ends,
        // with no immediate success notification.
        return transport_->play(from, to, notify);
    }
    case MCI_SEEK: {
        auto* p = std::get<SeekParms*>(parms);
        // Exactly one of MCI_TO, MCI_SEEK_TO_START and MCI_SEEK_TO_END is needed; none is a
        // missing parameter, two are incompatible.
        const int how = ((flags & MCI_TO) ? 1 : 0) + ((flags & MCI_SEEK_TO_START) ? 1 : 0) + ((flags & MCI_SEEK_TO_END) ? 1 : 0);
        if (how == 0) return MCIERR_MISSING_PARAMETER;
        if (how > 1) return MCIERR_FLAGS_NOT_COMPATIBLE;
        const CdToc* toc = transport_->toc();
        if (!toc) return MCIERR_HARDWARE;
        // The default disc start is only used if MCI_TO does not replace it.
        std::int32_t lba = (flags & MCI_SEEK_TO_END) ? toc->leadout() : toc->discStart();
        if (flags & MCI_TO) {
            auto v = decodePosition(p->to);
            if (!v) return v.error();
            lba = *v;
        }
        e = transport_->seek(lba);
        break;
    }
    case MCI_STOP: e = transport_->stop(); break;
    case MCI_PAUSE: e = transport_->pause(); break;
    case MCI_RESUME: e = transport_->resume(); break;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
    // Commands that ended at once notify success here; errors send no notification.
    if (e == MCIERR_NO_ERROR) transport_->notifyNow(notify, MCI_NOTIFY_SUCCESSFUL);
    return e;
}

// --- command strings ------------------------------------------------------------------------

MciError CdAudioDevice::stringStatus(const StringCommand& c, std::string& answer) {
    struct Item {
        const char* phrase;
        std::uint32_t item;
        bool start = false;
    };
    // Each phrase maps to a status item; start is set only for "start position", so query returns
    // the disc start.
    static const Item items[] = {
        {"number of tracks", MCI_STATUS_NUMBER_OF_TRACKS}, {"media present", MCI_STATUS_MEDIA_PRESENT},
        {"current track", MCI_STATUS_CURRENT_TRACK},       {"time format", MCI_STATUS_TIME_FORMAT},
        {"start position", MCI_STATUS_POSITION, true},     {"length", MCI_STATUS_LENGTH},
        {"position", MCI_STATUS_POSITION},                 {"mode", MCI_STATUS_MODE},
        {"ready", MCI_STATUS_READY},                       {"type", MCI_CDA_STATUS_TYPE_TRACK},
    };
    if (c.words.empty()) return MCIERR_MISSING_PARAMETER;
    for (const Item& it : items) {
        if (!startsWith(c.words, it.phrase)) continue;
        std::size_t k = phraseLength(it.phrase);
        std::optional<std::uint32_t> track;
        // "track n" is taken only after length, position or type, not after "start position".
        // Example: "length track 2" reads track 2 and moves k from 1 to 3.
        if (k < c.words.size() && c.words[k] == "track" &&
            (it.item == MCI_STATUS_LENGTH || it.item == MCI_STATUS_POSITION || it.item == MCI_CDA_STATUS_TYPE_TRACK) &&
            !it.start) {
            if (k + 1 >= c.words.size()) return MCIERR_MISSING_PARAMETER;
            track = parseUnsigned(c.words[k + 1]);
            if (!track) return MCIERR_BAD_INTEGER;
            k += 2;
        }
        // Words left after the phrase and its track are refused.
        if (k < c.words.size()) return MCIERR_UNRECOGNIZED_KEYWORD;
        auto a = query(it.item, track, it.start);
        if (!a) return a.error();
        answer = text(*a);
        return MCIERR_NO_ERROR;
    }
    // No phrase matched the words.
    return MCIERR_UNRECOGNIZED_KEYWORD;
}

MciError CdAudioDevice::stringCapability(const StringCommand& c, std::string& answer) {
    static const std::pair<const char*, std::uint32_t> items[] = {
        {"can eject", MCI_GETDEVCAPS_CAN_EJECT},   {"can play", MCI_GETDEVCAPS_CAN_PLAY},
        {"can record", MCI_GETDEVCAPS_CAN_RECORD}, {"can save", MCI_GETDEVCAPS_CAN_SAVE},
        {"has audio", MCI_GETDEVCAPS_HAS_AUDIO},   {"has video", MCI_GETDEVCAPS_HAS_VIDEO},
        {"device type", MCI_GETDEVCAPS_DEVICE_TYPE}, {"uses files", MCI_GETDEVCAPS_USES_FILES},
        {"compound device", MCI_GETDEVCAPS_COMPOUND_DEVICE},
    };
    if (c.words.empty()) return MCIERR_MISSING_PARAMETER;
    for (const auto& [phrase, item] : items) {
        if (!startsWith(c.words, phrase)) continue;
        // The words must be the phrase and nothing more.
        if (c.words.size() != phraseLength(phrase)) return MCIERR_UNRECOGNIZED_KEYWORD;
        auto a = capability(item);
        if (!a) return a.error();
        answer = text(*a);
        return MCIERR_NO_ERROR;
    }
    return MCIERR_UNRECOGNIZED_KEYWORD;
}

MciError CdAudioDevice::stringPlay(const StringCommand& c, const NotifyRequest& notify) {
    if (c.wait) return MCIERR_UNSUPPORTED_FUNCTION;
    if (!transport_->toc()) return MCIERR_HARDWARE;
    std::optional<std::int32_t> from, to;
    // Words come in pairs, "from x" and "to y", in either order and each at most once.
    for (std::size_t k = 0; k < c.words.size(); k += 2) {
        const std::string& w = c.words[k];
        if (w != "from" && w != "to") return MCIERR_UNRECOGNIZED_KEYWORD;
        if ((w == "from" && from) || (w == "to" && to)) return MCIERR_DUPLICATE_FLAGS;
        if (k + 1 >= c.words.size()) return MCIERR_MISSING_PARAMETER;
        auto v = parsePosition(c.words[k + 1]);
        if (!v) return v.error();
        (w == "from" ? from : to) = *v;
    }
    // The transport gets the notify request, as with the MCI_PLAY message.
    return transport_->play(from, to, notify);
}

MciError CdAudioDevice::stringSeek(const StringCommand& c) {
    // Exactly "to" and one target; no words at all is a missing parameter, anything else an
    // unknown keyword.
    if (c.words.size() != 2 || c.words[0] != "to") return c.words.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
    const CdToc* toc = transport_->toc();
    if (!toc) return MCIERR_HARDWARE;
    std::int32_t lba;
    // "start" and "end" are keywords before being parsed as positions.
    if (c.words[1] == "start") {
        lba = toc->discStart();
    } else if (c.words[1] == "end") {
        lba = toc->leadout();
    } else {
        auto v = parsePosition(c.words[1]);
        if (!v) return v.error();
        lba = *v;
    }
    return transport_->seek(lba);
}

MciError CdAudioDevice::stringSet(const StringCommand& c) {
    if (c.words.empty()) return MCIERR_MISSING_PARAMETER;
    if (startsWith(c.words, "time format")) {
        // Exactly "time format" plus a value: fewer words is a missing parameter, more an unknown
        // keyword.
        if (c.words.size() != 3) return c.words.size() < 3 ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        const std::string& f = c.words[2];
        if (f == "tmsf") return setTimeFormat(MCI_FORMAT_TMSF);
        if (f == "msf") return setTimeFormat(MCI_FORMAT_MSF);
        // "ms" is taken as another name for milliseconds.
        if (f == "milliseconds" || f == "ms") return setTimeFormat(MCI_FORMAT_MILLISECONDS);
        return MCIERR_BAD_TIME_FORMAT;
    }
    // The door phrases must be exactly two words.
    if (startsWith(c.words, "door open") && c.words.size() == 2) return transport_->setDoor(true);
    if (startsWith(c.words, "door closed") && c.words.size() == 2) return transport_->setDoor(false);
    return MCIERR_UNRECOGNIZED_KEYWORD;
}

MciError CdAudioDevice::command(DeviceId id, const StringCommand& c, std::string& answer, const NotifyTarget& callback) {
    if (!transport_) return MCIERR_INVALID_DEVICE_ID;
    // A string asks for notification with its own flag; the callback comes from the caller.
    const NotifyRequest notify{id, c.notify ? callback : NotifyTarget{}};
    MciError e;
    // play returns before the shared notification step, since the transport notifies when playing
    // ends.
    if (c.verb == "play") return stringPlay(c, notify);
    if (c.verb == "status") e = stringStatus(c, answer);
    else if (c.verb == "capability") e = stringCapability(c, answer);
    else if (c.verb == "set") e = stringSet(c);
    else if (c.verb == "seek") e = stringSeek(c);
    else if (c.verb == "stop" || c.verb == "pause" || c.verb == "resume") {
        // These three verbs take no words.
        if (!c.words.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        e = c.verb == "stop" ? transport_->stop() : c.verb == "pause" ? transport_->pause() : transport_->resume();
    } else if (c.verb == "info") {
        if (c.words.size() != 1 || c.words[0] != "product") return MCIERR_UNRECOGNIZED_KEYWORD;
        // The product name is the same text that the auxiliary device lists.
        answer = AuxDevices::kProductName;
        e = MCIERR_NO_ERROR;
    } else {
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (e == MCIERR_NO_ERROR) transport_->notifyNow(notify, MCI_NOTIFY_SUCCESSFUL);
    return e;
}

// Splits a colon-separated list, skipping empty parts; null gives an empty list. Example: "a::b:"
// gives "a" and "b".
std::vector<std::filesystem::path> splitPaths(const char* list) {
    std::vector<std::filesystem::path> out;
    std::string s = list ? list : "";
    std::size_t pos = 0;
    // The <= lets a final part without a trailing colon be taken: the clamped colon equals
    // s.size() there.
    while (pos <= s.size()) {
        const std::size_t colon = std::min(s.find(':', pos), s.size());
        if (colon > pos) out.emplace_back(s.substr(pos, colon - pos));
        pos = colon + 1;
    }
    return out;
}

}  // namespace

// --- setup ----------------------------------------------------------------------------------

CdAudioSetup cdAudioSetupFromEnvironment() {
    CdAudioSetup setup;
    const char* images = std::getenv("SUITE_CDAUDIO_IMAGE");
    // A non-empty image list takes precedence over the drive name.
    if (images && *images) {
        CdImageDrive::Options options;
        options.images = splitPaths(images);
        // Doors close after 3000 ms unless SUITE_CDAUDIO_DOOR_MS parses as a number.
        options.autoCloseDoor = std::chrono::milliseconds(3000);
        if (const char* ms = std::getenv("SUITE_CDAUDIO_DOOR_MS")) {
            if (auto v = parseUnsigned(ms)) options.autoCloseDoor = std::chrono::milliseconds(*v);
        }
        // options is captured by value; the source is only built when openDevice first needs it.
        setup.makeSource = [options]() -> std::expected<std::shared_ptr<CdSource>, std::string> {
            return std::make_shared<CdImageDrive>(options);
        };
    } else {
        const char* drive = std::getenv("SUITE_CDAUDIO_DRIVE");
        // When the variable is unset, an empty name goes to CdDrive::open.
        const std::string name = drive ? drive : "";
        setup.makeSource = [name]() -> std::expected<std::shared_ptr<CdSource>, std::string> {
            auto d = CdDrive::open(name);
            // Open failures become text, which openDevice keeps as lastError_.
            if (!d) return std::unexpected(d.error().message);
            return std::shared_ptr<CdSource>(std::move(*d));
        };
    }
    return setup;
}

CdAudio::CdAudio(CdAudioSetup setup)
    : setup_(std::move(setup)), aux_(setup_.gain ? setup_.gain : (setup_.gain = std::make_shared<CdGain>())) {
    // A default CdFaults is made, so openDevice and the transports can always dereference faults.
    if (!setup_.faults) setup_.faults = std::make_shared<CdFaults>();
}

std::shared_ptr<CdSource> CdAudio::source() const {
    // Under the lock, because openDevice may set source_ at the same time.
    std::lock_guard lock(mutex_);
    return source_;
}

std::string CdAudio::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::expected<std::unique_ptr<Device>, MciError> CdAudio::openDevice() {
    std::lock_guard lock(mutex_);
    // Injected open failures are checked before any source or transport is made.
    if (CdFaults::take(setup_.faults->failOpen)) {
        lastError_ = "open failed by fault injection";
        return std::unexpected(MCIERR_HARDWARE);
    }
    // The source is created on the first successful open and kept for every later open.
    if (!source_) {
        if (!setup_.makeSource) {
            lastError_ = "no CD drive configured";
            return std::unexpected(MCIERR_HARDWARE);
        }
        // A failed creation leaves source_ empty, so the next open tries again.
        auto s = setup_.makeSource();
        if (!s) {
            lastError_ = s.error();
            return std::unexpected(MCIERR_HARDWARE);
        }
        source_ = std::move(*s);
    }
    CdTransport::Options options;
    options.output = setup_.output;
    options.gain = setup_.gain;
    options.faults = setup_.faults;
    // Each open gets its own transport over the shared source, with the shared output, gain and
    // faults.
    auto transport = CdTransport::open(source_, std::move(options));
    if (!transport) {
        lastError_ = transport.error();
        return std::unexpected(MCIERR_HARDWARE);
    }
    // lastError_ only describes the latest failed open; success clears it.
    lastError_.clear();
    return std::make_unique<CdAudioDevice>(std::move(*transport));
}

std::shared_ptr<CdAudio> installCdAudio(MciSystem& system, CdAudioSetup setup) {
    auto cd = std::make_shared<CdAudio>(std::move(setup));
    // The factory captures the shared CdAudio, so the installation outlives this call and shares
    // its source across opens.
    system.registerDeviceType("cdaudio", MCI_DEVTYPE_CD_AUDIO,
                              [cd](const DeviceRequest& request) -> std::expected<std::unique_ptr<Device>, MciError> {
                                  // cdaudio opens no element, so a request that names one is
                                  // refused.
                                  if (!request.element.empty()) return std::unexpected(MCIERR_UNSUPPORTED_FUNCTION);
                                  return cd->openDevice();
                              });
    return cd;
}

}  // namespace platform::mci
