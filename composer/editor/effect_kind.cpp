/*
 * Answers every per-kind question from one table indexed by the kind number, and reads and writes
 * line fields and song defaults through switches over the kind. Line writes go through
 * StoreShared, and a plain value also clears the kind's curve type. ApplyValue applies such a
 * write to each note and rest line and then updates the settings' default.
 */
#include "composer/editor/effect_kind.h"

#include "composer/document/qor_doc.h"
#include "composer/document/shared_field.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qor {

namespace {

constexpr EffectRange k7Bit{0, 127};

// Rows are indexed by the kind number, so their order must follow EffectKind. Columns are name,
// line offset, field bytes, default offset, curve type offset, sheet range and default range. Hold
// alone has no default, and only volume, modulation and pitch bend have a curve.
constexpr std::array<EffectKindInfo, kEffectKindCount> kTable{{
    {"テンポ", 0, 2, 0, -1, {1, 250}, {10, 250}},
    {"ゲートタイム", 26, 1, 15, -1, {0, 100}, {0, 100}},
    {"ベロシティー", 17, 1, 9, -1, k7Bit, k7Bit},
    {"ボリューム", 28, 1, 20, static_cast<int>(kVolumeCurveOffset), k7Bit, k7Bit},
    {"パンポット", 18, 1, 10, -1, k7Bit, k7Bit},
    {"モジュレーション", 19, 1, 11, static_cast<int>(kModulationCurveOffset), k7Bit, k7Bit},
    {"ホールド", 20, 1, -1, -1, k7Bit, k7Bit},
    {"リバーブ", 21, 1, 13, -1, k7Bit, k7Bit},
    {"コーラス", 22, 1, 14, -1, k7Bit, k7Bit},
    {"ピッチベンド", 24, 2, 18, static_cast<int>(kPitchBendCurveOffset), {-8192, 8191}, {-8192, 8191}},
}};

// The byte fields of the kinds, as members, so that every access is typed and aligned.
std::uint8_t* byteField(LineRecord& l, int kind) {
    // Only the one-byte kinds have a field here; tempo, hold, pitch bend and numbers outside the
    // table give nullptr.
    switch (kind) {
    case kEffectGateTime: return &l.gateTime;
    case kEffectVelocity: return &l.velocity;
    case kEffectVolume: return &l.volume;
    case kEffectPan: return &l.pan;
    case kEffectModulation: return &l.modulation;
    case kEffectReverb: return &l.reverb;
    case kEffectChorus: return &l.chorus;
    default: return nullptr;
    }
}

std::uint8_t* curveType(LineRecord& l, int kind) {
    // The curve type is the first byte of the kind's curve block.
    switch (kind) {
    case kEffectVolume: return &l.volumeCurve[0];
    case kEffectModulation: return &l.modulationCurve[0];
    case kEffectPitchBend: return &l.pitchBendCurve[0];
    default: return nullptr;
    }
}

}  // namespace

const EffectKindInfo* EffectKindOf(int kind) {
    if (kind < 0 || kind >= kEffectKindCount) return nullptr;
    return &kTable[static_cast<std::size_t>(kind)];
}

std::string_view EffectName(int kind) {
    const EffectKindInfo* k = EffectKindOf(kind);
    return k ? k->name : std::string_view{};
}

EffectRange SheetRange(int kind) {
    const EffectKindInfo* k = EffectKindOf(kind);
    return k ? k->sheet : k7Bit;
}

EffectRange DefaultRange(int kind) {
    const EffectKindInfo* k = EffectKindOf(kind);
    return k ? k->defaults : k7Bit;
}

bool HasCurve(int kind) { return kind == kEffectVolume || kind == kEffectModulation || kind == kEffectPitchBend; }

int GetEffectDefault(const SongSettings& s, int kind) {
    switch (kind) {
    // Tempo is stored unsigned but read as signed 16-bit, so a stored 65535 comes out as -1.
    case kEffectTempo: return static_cast<std::int16_t>(s.tempo);
    case kEffectGateTime: return s.gateTime;
    case kEffectVelocity: return s.velocity;
    case kEffectVolume: return s.volume;
    case kEffectPan: return s.pan;
    case kEffectModulation: return s.modulation;
    case kEffectReverb: return s.reverb;
    case kEffectChorus: return s.chorus;
    case kEffectPitchBend: return s.pitchBend;
    default: return 0;
    }
}

void SetEffectDefault(CQorDoc& d, int kind, int value) {
    // One-byte kinds keep only the low byte; for example, 300 is stored as 44.
    const auto byte = static_cast<std::uint8_t>(value);
    switch (kind) {
    case kEffectTempo: d.SetTempo(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); break;
    case kEffectGateTime: d.SetGateTime(byte); break;
    case kEffectVelocity: d.SetVelocity(byte); break;
    case kEffectVolume: d.SetVolume(byte); break;
    case kEffectPan: d.SetPan(byte); break;
    case kEffectModulation: d.SetModulation(byte); break;
    case kEffectReverb: d.SetReverb(byte); break;
    case kEffectChorus: d.SetChorus(byte); break;
    case kEffectPitchBend: d.SetPitchBend(static_cast<std::int16_t>(value)); break;
    default: break;
    }
}

int SameValueStart(const SongSettings& settings, int kind) {
    if (kind == kEffectHold || !EffectKindOf(kind)) return 64;
    return GetEffectDefault(settings, kind);
}

int GetLineValue(const LineRecord& line, int kind) {
    switch (kind) {
    case kEffectTempo: return static_cast<std::int16_t>(LoadShared(line.tempo));
    case kEffectPitchBend: return LoadShared(line.pitchBend);
    case kEffectHold: return 0;
    default: {
        // The const_cast only lets the shared lookup serve reads; nothing is written through it.
        const std::uint8_t* field = byteField(const_cast<LineRecord&>(line), kind);
        return field ? LoadShared(*field) : 0;
    }
    }
}

void SetLineValue(LineRecord& line, int kind, int value) {
    switch (kind) {
    case kEffectTempo: StoreShared(line.tempo, static_cast<std::uint16_t>(value)); break;
    case kEffectPitchBend: StoreShared(line.pitchBend, static_cast<std::int16_t>(value)); break;
    default:
        // Hold and kinds outside the table find no field and no curve type, so nothing is written
        // for them.
        if (std::uint8_t* field = byteField(line, kind)) StoreShared(*field, static_cast<std::uint8_t>(value));
        break;
    }
    // A plain value replaces the line's curve.
    if (std::uint8_t* type = curveType(line, kind)) StoreShared(*type, std::uint8_t{0});
}

void ApplyValue(LineRecord* lines, int count, SongSettings& settings, int kind, int value) {
    // Nothing changes for hold or for kinds outside the table, neither the lines nor the settings.
    if (kind == kEffectHold || !EffectKindOf(kind)) return;
    // The lines are written first, one StoreShared per field, while the settings below are written
    // plainly.
    for (int i = 0; i < count; ++i)
        if (LineKindOf(lines[i]) < kBarLine) SetLineValue(lines[i], kind, value);
    const auto byte = static_cast<std::uint8_t>(value);
    switch (kind) {
    // Here tempo is cut to 16 bits directly, whereas SetEffectDefault goes through the document's
    // setter.
    case kEffectTempo: settings.tempo = static_cast<std::uint16_t>(value); break;
    case kEffectGateTime: settings.gateTime = byte; break;
    case kEffectVelocity: settings.velocity = byte; break;
    case kEffectVolume: settings.volume = byte; break;
    case kEffectPan: settings.pan = byte; break;
    case kEffectModulation: settings.modulation = byte; break;
    case kEffectReverb: settings.reverb = byte; break;
    case kEffectChorus: settings.chorus = byte; break;
    case kEffectPitchBend: settings.pitchBend = static_cast<std::int16_t>(value); break;
    default: break;
    }
}

}  // namespace qor
