#include "synth/rcp/rcp_converter.h"

#include "synth/file2.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace synth::rcp {
namespace {

// The file header, offsets from the first byte of the signature.
constexpr std::string_view kSignature = "RCM-";
constexpr std::size_t kTitleOffset = 32;
constexpr std::size_t kTitleBytes = 63;  // of a 64-byte field
constexpr std::size_t kTimebaseLowOffset = 448;
constexpr std::size_t kTempoOffset = 449;
constexpr std::size_t kTimebaseHighOffset = 487;
constexpr std::size_t kHeaderBytes = 1414;  // the first track follows

// A track header, offsets from the track's first byte; its events follow, 4 bytes each.
constexpr std::size_t kChannelOffset = 4;
constexpr std::size_t kCommentOffset = 8;
constexpr std::size_t kCommentBytes = 35;  // of a 36-byte field
constexpr std::size_t kTrackHeaderBytes = 44;
constexpr std::size_t kEventBytes = 4;

constexpr std::int64_t kReplayTicks = 192;   // a replayed measure ends after this many ticks
constexpr int kMaxReplayLinks = 4;           // a reference to a replay event is followed this often
constexpr std::size_t kMaxLoopDepth = 256;
constexpr std::uint32_t kMicrosecondsPerMinute = 60'000'000;
constexpr std::uint32_t kSlowestTempo = 0xFFFFFF;  // microseconds per beat; the tempo field's most
constexpr std::int64_t kMaxDelta = 0x0FFFFFFF;     // a 4-byte variable-length quantity
constexpr std::int64_t kMaxStep = 255;

// Within the budget a track's ticks (steps plus the last gate) always fit a delta time.
static_assert(kEventBudget * kMaxStep + kMaxStep <= kMaxDelta);

constexpr std::int64_t kOutputCapacity = FILE2::kWriteCapacity;
// The smallest track chunk: "MTrk", its length, an empty name, the tempo and the end.
constexpr std::int64_t kSmallestTrackChunk = 8 + 4 + 7 + 4;
static_assert(kOutputCapacity / kSmallestTrackChunk <= 0xFFFF, "the track count fits the header");

struct Abandon {};  // leaves the conversion; its reason is logged already

enum class Warning {
    Tempo,
    Channel,
    DataByte,
    StrayLoopEnd,
    NoEnd,
    ReplayOutside,
    ReplayChain,
    NestedReplay,
    ReplayPastEnd,
    Count
};

struct SoundingNote {
    int note;
    int channel;
    std::int64_t offTime;  // ticks
};

struct LoopLevel {
    std::size_t body;     // offset of the first event after the loop start
    int passesLeft = -1;  // extra passes still to play; -1 until the loop's end is first met
};

struct MeasureReplay {
    bool active = false;
    std::int64_t ticks = 0;     // ticks advanced since the replay began
    int passesRunning = 0;      // extra loop passes begun inside the replay and not yet ended
    std::size_t resume = 0;     // offset after the replay event
    std::size_t loopBase = 0;   // loop levels open when the replay began; it cannot end them
};

class Converter {
public:
    Converter(std::span<const std::uint8_t> in, MessageBuffer& log, const ViewerRepaint& repaint)
        : in_(in), log_(log), repaint_(repaint) {}

    Bytes run() {
        const std::string_view text(reinterpret_cast<const char*>(in_.data()), in_.size());
        const std::size_t signature = text.find(kSignature);
        if (signature == std::string_view::npos) {
            log_.append("Gee... It's not RCP file!\n");
            throw Abandon{};
        }
        if (in_.size() - signature < kHeaderBytes) {
            log_.append("ERROR! The RCP header is cut short.\n");
            throw Abandon{};
        }
        const std::size_t header = signature;
        title_ = textField(header + kTitleOffset, kTitleBytes);
        const int timebase = in_[header + kTimebaseLowOffset] | in_[header + kTimebaseHighOffset] << 8;
        tempo_ = tempoField(in_[header + kTempoOffset], header + kTempoOffset);

        out_.reserve(std::min<std::size_t>(static_cast<std::size_t>(kOutputCapacity), 4 * in_.size() + 64));
        put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0});
        put({static_cast<std::uint8_t>(timebase >> 8), static_cast<std::uint8_t>(timebase)});

        int tracks = 0;
        std::size_t at = header + kHeaderBytes;
        for (;;) {
            if (in_.size() - at < 2 || (in_[at] | in_[at + 1]) == 0) break;
            if (in_.size() - at < kTrackHeaderBytes) {
                line("Warning ... track %d at 0x%zX: its header is cut short; the song ends here.\n", tracks + 1,
                     at);
                break;
            }
            ++tracks;
            const bool more = convertTrack(at);
            if (!more) break;
            at = pos_;
        }
        // The real count of chunks: readers reject a header that promises more.
        out_[10] = static_cast<std::uint8_t>(tracks >> 8);
        out_[11] = static_cast<std::uint8_t>(tracks);
        if (!log_.empty() && !log_.text().ends_with('\n')) log_.append("\n");  // ends the line of dots
        return std::move(out_);
    }

private:
    // ---- reading

    std::string textField(std::size_t offset, std::size_t most) const {
        std::string text;
        for (std::size_t i = 0; i < most && in_[offset + i] != 0; ++i) text += static_cast<char>(in_[offset + i]);
        return text;
    }

    // Microseconds per beat for `bpm`, clamped to what the 3-byte field holds.
    std::uint32_t tempoField(int bpm, std::size_t at) {
        if (bpm > 0 && kMicrosecondsPerMinute / static_cast<std::uint32_t>(bpm) <= kSlowestTempo)
            return kMicrosecondsPerMinute / static_cast<std::uint32_t>(bpm);
        warn(Warning::Tempo, at, "tempo %d out of range, %u us per beat used", bpm, kSlowestTempo);
        return kSlowestTempo;
    }

    // ---- writing

    void put(std::initializer_list<std::uint8_t> bytes) { put(bytes.begin(), bytes.size()); }
    void put(const std::uint8_t* bytes, std::size_t count) {
        if (static_cast<std::int64_t>(out_.size() + count) > kOutputCapacity) {
            line("ERROR! The MIDI file would exceed %lld bytes.\n", static_cast<long long>(kOutputCapacity));
            throw Abandon{};
        }
        out_.insert(out_.end(), bytes, bytes + count);
    }

    // An event at `time` (ticks, never before the last one written).
    void event(std::int64_t time, std::initializer_list<std::uint8_t> bytes) {
        const std::int64_t delta = time - last_;
        std::array<std::uint8_t, 4> vlq{};
        std::size_t n = 0;
        for (int shift = 21; shift > 0; shift -= 7) {
            if (delta >> shift || n) vlq[n++] = static_cast<std::uint8_t>(0x80 | ((delta >> shift) & 0x7F));
        }
        vlq[n++] = static_cast<std::uint8_t>(delta & 0x7F);
        put(vlq.data(), n);
        put(bytes);
        last_ = time;
    }

    // ---- the log

    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...) {
        // Warnings and errors start their own line after the track dots.
        if (!log_.empty() && !log_.text().ends_with('\n')) log_.append("\n");
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        log_.append(text);
    }

    // Once per track and kind: a hostile file would otherwise fill the buffer with one line.
    [[gnu::format(printf, 4, 5)]] void warn(Warning kind, std::size_t at, const char* format, ...) {
        bool& warned = warned_[static_cast<std::size_t>(kind)];
        if (warned) return;
        warned = true;
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (track_ == 0)
            line("Warning ... header at 0x%zX: %s.\n", at, text);
        else
            line("Warning ... track %d at 0x%zX: %s.\n", track_, at, text);
    }

    // ---- a track

    // Converts the track at `start`; false when the data ended before the track's end event.
    bool convertTrack(std::size_t start) {
        ++track_;
        warned_ = {};
        trackStart_ = start;
        channel_ = in_[start + kChannelOffset];
        const std::string name = track_ == 1 ? title_ : textField(start + kCommentOffset, kCommentBytes);

        put({'M', 'T', 'r', 'k', 0, 0, 0, 0});
        const std::size_t chunk = out_.size();
        sounding_.clear();
        now_ = last_ = 0;
        event(0, {0xFF, 0x03, static_cast<std::uint8_t>(name.size())});
        put(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
        event(0, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo_ >> 16), static_cast<std::uint8_t>(tempo_ >> 8),
                  static_cast<std::uint8_t>(tempo_)});
        loops_.clear();
        replay_ = {};
        log_.append(".");
        if (repaint_) repaint_(ViewerErase::Keep);

        pos_ = start + kTrackHeaderBytes;
        const bool ended = convertEvents();

        // Notes still sounding get their note-offs at their own times, or they would hang.
        std::stable_sort(sounding_.begin(), sounding_.end(),
                         [](const SoundingNote& a, const SoundingNote& b) { return a.offTime < b.offTime; });
        for (const SoundingNote& n : sounding_) noteOff(n);
        sounding_.clear();
        event(std::max(now_, last_), {0xFF, 0x2F, 0x00});
        const std::size_t length = out_.size() - chunk;
        for (std::size_t i = 0; i < 4; ++i) out_[chunk - 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        return ended;
    }

    // The events from pos_ to the track's end; false when the data ran out first.
    bool convertEvents() {
        for (;;) {
            if (replay_.active && replay_.ticks >= kReplayTicks && replay_.passesRunning == 0) {
                endReplay();
                continue;
            }
            const std::size_t at = pos_;
            countEvent(at);
            if (in_.size() - at < kEventBytes) {
                if (replay_.active) {
                    warn(Warning::ReplayPastEnd, at, "measure replay runs past the end of the data");
                    endReplay();
                    continue;
                }
                warn(Warning::NoEnd, at, "no end event, the track ends with the data");
                return false;
            }
            const std::uint8_t c = in_[at], s = in_[at + 1], g = in_[at + 2], v = in_[at + 3];
            pos_ = at + kEventBytes;
            const bool trackEnd = c == 0xFE || (c | s | g | v) == 0;
            if (trackEnd) {
                if (!replay_.active) return true;
                endReplay();
                continue;
            }
            dispatch(at, c, s, g, v);
        }
    }

    void countEvent(std::size_t at) {
        if (++eventsRead_ <= kEventBudget) return;
        line("ERROR! More than %lld events at 0x%zX (track %d): loops too long.\n",
             static_cast<long long>(kEventBudget), at, track_);
        throw Abandon{};
    }

    void dispatch(std::size_t at, std::uint8_t c, std::uint8_t s, std::uint8_t g, std::uint8_t v) {
        if (c < 0x80) {
            note(at, c, g, v);
            advance(s);
            return;
        }
        switch (c) {
        case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
        case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xE5:
            advance(s);
            return;
        case 0x98:
            advance(s);
            skipContinuation();
            return;
        case 0xE2:
            if (channelMessage(at, {0xB0, 0x00, v})) {
                event(now_, {0x20, 0x00});  // running status: bank select LSB 0
                channelMessage(at, {0xC0, g});
            }
            advance(s);
            return;
        case 0xE6:
            channel_ = g - 1;
            advance(s);
            return;
        case 0xE7: {
            const std::uint32_t tempo = tempoField(156 * g / 64, at);
            event(now_, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                         static_cast<std::uint8_t>(tempo)});
            advance(s);
            return;
        }
        case 0xEA: channelMessage(at, {0xD0, g}); advance(s); return;
        case 0xEB: channelMessage(at, {0xB0, g, v}); advance(s); return;
        case 0xEC: channelMessage(at, {0xC0, g}); advance(s); return;
        case 0xED: channelMessage(at, {0xA0, g, v}); advance(s); return;
        case 0xEE: channelMessage(at, {0xE0, g, v}); advance(s); return;
        case 0xF5:
        case 0xFD:
            return;
        case 0xF6:
            skipContinuation();
            return;
        case 0xF8: loopEnd(at, s); return;
        case 0xF9: loopStart(at); return;
        case 0xFC: measureReplay(at, g, v); return;
        default:
            if (c >= 0xC0 && c <= 0xCF) {
                advance(s);
                return;
            }
            line("ERROR! Unknown command 0x%02X at 0x%zX (track %d).\n", c, at, track_);
            throw Abandon{};
        }
    }

    // The F7 events that continue a 98 or F6 event carry nothing we write.
    void skipContinuation() {
        while (in_.size() - pos_ >= kEventBytes && in_[pos_] == 0xF7) {
            countEvent(pos_);
            pos_ += kEventBytes;
        }
    }

    // Writes a channel message (status base, data bytes) on the current channel at now_, unless
    // the channel or a data byte would make it some other kind of message.
    bool channelMessage(std::size_t at, std::initializer_list<std::uint8_t> message) {
        if (!playable(at, message)) return false;
        std::array<std::uint8_t, 3> bytes{};
        std::copy(message.begin(), message.end(), bytes.begin());
        bytes[0] = static_cast<std::uint8_t>(bytes[0] + channel_);
        if (message.size() == 2)
            event(now_, {bytes[0], bytes[1]});
        else
            event(now_, {bytes[0], bytes[1], bytes[2]});
        return true;
    }

    bool playable(std::size_t at, std::initializer_list<std::uint8_t> message) {
        if (channel_ < 0 || channel_ > 15) {
            warn(Warning::Channel, at, "channel %d is not 0..15, its messages are skipped", channel_);
            return false;
        }
        for (auto b = message.begin() + 1; b != message.end(); ++b) {
            if (*b > 0x7F) {
                warn(Warning::DataByte, at, "data byte 0x%02X above 0x7F, its message is skipped", *b);
                return false;
            }
        }
        return true;
    }

    void note(std::size_t at, std::uint8_t key, std::uint8_t gate, std::uint8_t velocity) {
        if (!playable(at, {0x90, key, velocity})) return;
        const auto same = std::find_if(sounding_.begin(), sounding_.end(), [&](const SoundingNote& n) {
            return n.note == key && n.channel == channel_;
        });
        if (same != sounding_.end()) {
            // Still sounding: lengthened, not struck again.
            same->offTime = std::max(same->offTime, now_ + gate);
            return;
        }
        event(now_, {static_cast<std::uint8_t>(0x90 + channel_), key, velocity});
        sounding_.push_back({key, channel_, now_ + gate});
    }

    void noteOff(const SoundingNote& n) {
        event(n.offTime, {static_cast<std::uint8_t>(0x90 + n.channel), static_cast<std::uint8_t>(n.note), 0x00});
    }

    // Moves time on by `step` and writes the note-offs that fall before the new time, earliest
    // first (a note ending exactly at the new time waits for the next event).
    void advance(std::uint8_t step) {
        now_ += step;
        if (replay_.active) replay_.ticks += step;
        for (;;) {
            auto earliest = sounding_.end();
            for (auto n = sounding_.begin(); n != sounding_.end(); ++n) {
                if (n->offTime < now_ && (earliest == sounding_.end() || n->offTime < earliest->offTime)) earliest = n;
            }
            if (earliest == sounding_.end()) return;
            noteOff(*earliest);
            sounding_.erase(earliest);
        }
    }

    // ---- loops and measure replays

    void loopStart(std::size_t at) {
        if (loops_.size() >= kMaxLoopDepth) {
            line("ERROR! Loops nested deeper than %zu at 0x%zX (track %d).\n", kMaxLoopDepth, at, track_);
            throw Abandon{};
        }
        loops_.push_back({pos_});
    }

    void loopEnd(std::size_t at, std::uint8_t count) {
        // Inside a replay only the loops it opened itself can end.
        const std::size_t open = replay_.active ? replay_.loopBase : 0;
        if (loops_.size() <= open) {
            warn(Warning::StrayLoopEnd, at, "loop end without a loop start ignored");
            return;
        }
        LoopLevel& level = loops_.back();
        if (level.passesLeft < 0) {
            level.passesLeft = std::max<int>(count, 1) - 1;  // counts 0 and 1 play the body once
        } else if (replay_.active) {
            --replay_.passesRunning;
        }
        if (level.passesLeft == 0) {
            loops_.pop_back();
            return;
        }
        --level.passesLeft;
        if (replay_.active) ++replay_.passesRunning;
        pos_ = level.body;
    }

    void measureReplay(std::size_t at, std::uint8_t gate, std::uint8_t velocity) {
        if (replay_.active) {
            warn(Warning::NestedReplay, at, "measure replay inside a measure replay ignored");
            return;
        }
        const auto reference = [this](std::uint8_t g, std::uint8_t v) {
            return trackStart_ + std::size_t{v} * 256 + (g & 0xFC);
        };
        std::size_t target = reference(gate, velocity);
        for (int links = 0;; ++links) {
            if (target >= in_.size() || in_.size() - target < kEventBytes) {
                warn(Warning::ReplayOutside, at, "measure replay of 0x%zX outside the file ignored", target);
                return;
            }
            if (in_[target] != 0xFC) break;
            if (links == kMaxReplayLinks) {
                warn(Warning::ReplayChain, at, "measure replay that refers on and on ignored");
                return;
            }
            target = reference(in_[target + 2], in_[target + 3]);
        }
        replay_ = {.active = true, .ticks = 0, .passesRunning = 0, .resume = pos_, .loopBase = loops_.size()};
        pos_ = target;
    }

    void endReplay() {
        loops_.resize(replay_.loopBase);  // loops it opened and left unfinished
        pos_ = replay_.resume;
        replay_ = {};
    }

    std::span<const std::uint8_t> in_;
    MessageBuffer& log_;
    const ViewerRepaint& repaint_;
    Bytes out_;
    std::string title_;
    std::uint32_t tempo_ = 0;  // microseconds per beat from the header
    std::int64_t eventsRead_ = 0;

    int track_ = 0;  // 1-based; 0 while the header is read
    std::array<bool, static_cast<std::size_t>(Warning::Count)> warned_{};
    std::size_t trackStart_ = 0;
    std::size_t pos_ = 0;  // offset of the next event
    int channel_ = 0;      // may leave 0..15 (header byte, E6 with gate 0)
    std::int64_t now_ = 0;
    std::int64_t last_ = 0;
    std::vector<SoundingNote> sounding_;
    std::vector<LoopLevel> loops_;
    MeasureReplay replay_;
};

}  // namespace

std::optional<Bytes> convertRcp(std::span<const std::uint8_t> rcp, MessageBuffer& log, const ViewerRepaint& repaint) {
    try {
        return Converter(rcp, log, repaint).run();
    } catch (const Abandon&) {
        return std::nullopt;
    }
}

}  // namespace synth::rcp
