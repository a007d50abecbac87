#pragma once
// Standard MIDI File export of a project: format 1, a conductor track and one track for each of
// the 16 members, in a chosen time base (ticks per quarter note, 48..980) with an optional reset
// message at the start.
//
// Every track is produced twice by the same code, once counting its bytes (no sink) for the
// chunk length and once writing them; nothing depends on an earlier run, so both runs agree.
// Times are counted in 64 bits; a delta that a variable-length quantity cannot hold (above
// 0x0FFFFFFF ticks) is split with empty text events (FF 01 00) in both runs alike.
//
// Curves are evaluated by the player's CurveValue, so playback and export agree.
//
// Qt-free. One thread at a time.

#include "composer/document/line_record.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

inline constexpr int kMinTimeBase = 48;
inline constexpr int kMaxTimeBase = 980;
inline constexpr int kDefaultTimeBase = 96;
inline constexpr int kSmfTrackCount = 17;
inline constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;

enum class SmfReset { GmSystemOn = 0, GsReset = 1, None = 2 };

// Where written bytes go; false when a write failed.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

// The standard variable-length quantity of `value` (at most 0x0FFFFFFF) into `out` (4 bytes);
// its length, 1..4.
int PutVarLen(std::uint8_t* out, std::uint32_t value);

// One member's event data, and the time arithmetic of the export.
class TrackEventWriter {
public:
    explicit TrackEventWriter(int timeBase) : timeBase_(timeBase) {}

    // The whole event data of one track ending with the end of track: with `sink` null only
    // counted. Channel 0..15; a rhythm song moves to channel 9. The byte count, or -1 when a
    // write failed. Without settings or musical lines only the end of track (4 bytes).
    std::int64_t WriteTrackEvents(ByteSink* sink, const SongSettings* settings, const LineRecord* lines, int count,
                                  int channel);

    // Microseconds per quarter note of the member being written (the tempo event's value).
    void SetBaseQuarter(std::uint32_t microseconds) { quarterUs_ = microseconds; }
    std::uint64_t MsToTicks(std::uint64_t ms) const;  // half a tick or more counts as a whole one
    std::uint64_t TicksToMs(std::uint64_t ticks) const;
    std::uint64_t LineTicks(const LineRecord& line) const;
    std::uint64_t GateTicks(const LineRecord& line) const;  // a gate above 100 % counts as 100
    std::uint64_t RestAfterGateTicks(const LineRecord& line) const { return LineTicks(line) - GateTicks(line); }
    // Ticks between two points of the curve grid at 10 ms; at least one.
    std::uint64_t CurveUnitTicks() const;

    // The last line of the tie chain that starts at `index` (`index` itself when none follows).
    static int FindTieEnd(const LineRecord* lines, int index, int count);
    static bool HasCurves(const LineRecord& line);

private:
    class Out;
    struct ControllerState {
        int bank = 0, program = 0, pan = 0, modulation = 0, hold = 0, chorus = 0, reverb = 0, volume = 0;
        int volumeCurve = 0, modulationCurve = 0, pitchBendCurve = 0;
        int pitchBend = 0;
    };
    void writeControllers(Out& out, ControllerState& state, const LineRecord& line, int channel, bool initial);
    bool writeNoteOns(Out& out, const LineRecord& line, std::uint64_t delta, int channel);
    bool writeNoteOffs(Out& out, const LineRecord& line, std::uint64_t delta, int channel);
    std::uint64_t writeCurveEvents(Out& out, std::uint64_t delta, ControllerState& state, const LineRecord& line,
                                   std::uint64_t length, int channel);
    void writeStaticEffects(Out& out, ControllerState& state, const LineRecord& line, int channel);

    int timeBase_;
    std::uint32_t quarterUs_ = 500000;
};

// One member as the export takes it: an open song part as it is in memory, or a loaded file.
struct SmfMember {
    SongSettings settings{};
    const LineRecord* lines = nullptr;
    int count = 0;
};

struct SmfExportOptions {
    int timeBase = kDefaultTimeBase;
    SmfReset reset = SmfReset::GmSystemOn;
    std::string title;  // the project title's bytes (CP932), without its terminator
    // Member 0..15: nullopt for an empty track (no path, no lines, or a file that could not be
    // loaded, reported by the loader).
    std::function<std::optional<SmfMember>(int member)> member;
    std::function<void(int percent)> progress;  // before each member: (i * 100) / 16
};

struct SmfExportResult {
    bool written = false;          // every write succeeded
    bool sameTimeSignature = true; // members with lines share one time signature
};

// The header chunk and the 17 track chunks.
SmfExportResult WriteStandardMidiFile(ByteSink& sink, const SmfExportOptions& options);

// The output file beside the project: the text after the last '.' of the file name becomes
// "MID", or ".MID" is appended when the file name has none.
std::filesystem::path MidiFilePathFor(const std::filesystem::path& projectPath);

enum class SmfFileError { None, CannotCreate, WriteFailed };
// Writes the file through a temporary file renamed over the old one only when every write, the
// flush and the close succeeded; a failure keeps the old file and leaves no temporary behind.
SmfFileError ExportStandardMidiFile(const std::filesystem::path& path, const SmfExportOptions& options,
                                    SmfExportResult* result = nullptr);

}  // namespace qor
