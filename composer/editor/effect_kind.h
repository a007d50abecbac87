#pragma once
// The effect kinds (0 tempo .. 9 pitch bend): which line field and which song default each one
// edits, its ranges and its display name, and the plain operations on them that the score view,
// the effect sheet's pages and the per-line value graph share.
//
// Writes into line records go through StoreShared: the same-value page's test play reads the
// sheet's buffer on the player's timer thread while the pages write it.
//
// Qt-free; UI thread (the player reads concurrently, see above).

#include "composer/document/line_record.h"

#include <string_view>

namespace qor {

class CQorDoc;

enum EffectKind : int {
    kEffectTempo = 0,
    kEffectGateTime = 1,
    kEffectVelocity = 2,
    kEffectVolume = 3,
    kEffectPan = 4,
    kEffectModulation = 5,
    kEffectHold = 6,
    kEffectReverb = 7,
    kEffectChorus = 8,
    kEffectPitchBend = 9,
};
inline constexpr int kEffectKindCount = 10;

struct EffectRange {
    int minimum = 0;
    int maximum = 127;
    friend bool operator==(const EffectRange&, const EffectRange&) = default;
};

// One row of the table. Offsets are byte offsets in LineRecord and SongSettings; -1: none.
struct EffectKindInfo {
    std::string_view name;   // UTF-8; the sheet's and the one-value dialog's caption
    int lineOffset;          // the line field the kind edits
    int lineBytes;           // 1 (unsigned byte) or 2 (signed 16-bit)
    int defaultOffset;       // the song default; -1 for hold, which the defaults do not serve
    int curveTypeOffset;     // the curve block's type byte; -1 for kinds without a curve
    EffectRange sheet;       // the sheet's pages, graphs and handles
    EffectRange defaults;    // the one-value dialog of the song default
};

// The kind's row, or nullptr outside 0..9.
const EffectKindInfo* EffectKindOf(int kind);
// "" outside 0..9.
std::string_view EffectName(int kind);
// Outside 0..9: 0..127, as every kind but tempo, gate time and pitch bend.
EffectRange SheetRange(int kind);
EffectRange DefaultRange(int kind);
// Volume, modulation and pitch bend: the sheet gets the function page.
bool HasCurve(int kind);

// The song default of the kind (tempo and pitch bend signed 16-bit, the others unsigned bytes);
// hold and kinds outside the table give 0.
int GetEffectDefault(const SongSettings& settings, int kind);
// Stores the song default through the document's plain setter (no modified mark); hold and kinds
// outside the table do nothing.
void SetEffectDefault(CQorDoc& document, int kind, int value);
// As GetEffectDefault, but 64 for hold and kinds outside the table (the same-value page's start).
int SameValueStart(const SongSettings& settings, int kind);

// The line's value of the kind (tempo and pitch bend signed 16-bit); hold and others give 0.
int GetLineValue(const LineRecord& line, int kind);
// Writes the value into the line's field (cut to the field's width) and clears the kind's curve
// type; hold writes nothing.
void SetLineValue(LineRecord& line, int kind, int value);
// The same-value page's write: every note and rest line (kind code below 13) gets the value, bar
// lines keep theirs, and the settings' default of the kind becomes the value (hold: nothing).
void ApplyValue(LineRecord* lines, int count, SongSettings& settings, int kind, int value);

}  // namespace qor
