/*
 * Parses a SoundFont 2 file held in memory into samples, presets and resolved zones. Parser::run
 * checks the RIFF sfbk header and walks the chunks to record the smpl data and the seven pdta
 * tables. It then converts the sample data to 16-bit values and reads the sample headers, then the
 * instrument and preset zones. Finally it pairs each preset zone with every zone of its
 * instrument, merging their generators in combine. The free functions work on the result: finding
 * a preset, choosing a zone for a key and velocity, and cutting a zone's sound and loop out of the
 * sample data.
 */
#include "tools/gmvoices/sf2_reader.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <string_view>

namespace gmvoices {
namespace {

// A hostile file could pair many preset zones with instruments of many zones.
constexpr std::size_t kMaxResolvedZones = 200000;

// Generator numbers used here.
enum Generator : std::uint16_t {
    // Values are the SoundFont generator operator numbers. kGeneratorCount sizes the per-zone
    // arrays, and operators at or above it are skipped when zones are read.
    kStartOffset = 0, kEndOffset = 1, kLoopStartOffset = 2, kLoopEndOffset = 3, kStartCoarse = 4,
    kEndCoarse = 12, kPan = 17, kDelayVolEnv = 33, kAttackVolEnv = 34, kHoldVolEnv = 35,
    kDecayVolEnv = 36, kSustainVolEnv = 37, kReleaseVolEnv = 38, kInstrument = 41, kKeyRange = 43,
    kVelRange = 44, kLoopStartCoarse = 45, kAttenuation = 48, kLoopEndCoarse = 50, kCoarseTune = 51,
    kFineTune = 52, kSampleId = 53, kSampleModes = 54, kScaleTuning = 56, kRootKey = 58,
    kGeneratorCount = 64,
};

// Little-endian reads; callers keep the offsets inside the file through the chunk and table size
// checks.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Names occupy 20 bytes and end at the first zero byte or after 20 characters.
std::string fixedName(std::span<const std::uint8_t> b, std::size_t at) {
    std::string name;
    for (std::size_t i = 0; i < 20 && b[at + i] != 0; ++i) name += static_cast<char>(b[at + i]);
    return name;
}

struct Chunk {
    std::size_t offset = 0;  // of the chunk's data
    std::size_t size = 0;
    // Set when walk meets the chunk; a later chunk with the same id replaces it.
    bool present = false;
};

// A table of fixed-size records in a "pdta" sub-chunk.
struct Table {
    std::string_view id;
    std::size_t recordSize;
    Chunk chunk;
    // Counts whole records only. The last record of each table is the terminal one, so readers
    // loop over count() - 1.
    std::size_t count() const { return chunk.size / recordSize; }
    std::size_t at(std::size_t i) const { return chunk.offset + i * recordSize; }
};

std::unexpected<Sf2Error> fail(std::size_t offset, std::string message) {
    return std::unexpected(Sf2Error{offset, std::move(message)});
}

// The generators of one zone (or of a global zone) as they stand in the file.
struct Generators {
    // value holds each operator's raw amount and set records which operators were given, so an
    // absent generator can fall back to the global zone or to a default.
    std::array<std::int16_t, kGeneratorCount> value{};
    std::bitset<kGeneratorCount> set;

    bool has(int g) const { return set[static_cast<std::size_t>(g)]; }
    int get(int g) const { return value[static_cast<std::size_t>(g)]; }
    // A range generator's low and high byte.
    std::pair<int, int> range(int g) const {
        // An absent range means 0..127. A present one keeps the low key in the first byte and the
        // high key in the second, so 0x3C24 reads as 36..60.
        if (!has(g)) return {0, 127};
        const auto raw = static_cast<std::uint16_t>(get(g));
        return {raw & 0xFF, raw >> 8};
    }
};

struct ZoneRecord {
    Generators gens;
    int target = -1;  // instrument or sample index; -1: a global zone
};

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> file) : file_(file) {}

    // Each stage reads only records whose table sizes were checked earlier. Presets are resolved
    // into instrument zones only after both zone lists exist.
    std::expected<SoundFont, Sf2Error> run() {
        if (file_.empty()) return fail(0, "the file is empty");
        if (file_.size() < 12 || std::memcmp(file_.data(), "RIFF", 4) != 0 || std::memcmp(file_.data() + 8, "sfbk", 4) != 0)
            return fail(0, "not a SoundFont (no RIFF \"sfbk\" header)");
        // riffSize counts the bytes after the 8-byte RIFF header, so it must fit within size - 8.
        const std::size_t riffSize = u32(file_, 4);
        if (riffSize > file_.size() - 8)
            return fail(4, fill("the RIFF chunk declares {} bytes but only {} follow (truncated file)", riffSize,
                                       file_.size() - 8));
        // Chunks start after the 12 bytes of RIFF header and form type.
        if (auto walked = walk(12, 8 + riffSize, true); !walked) return std::unexpected(walked.error());
        if (!smpl_.present) return fail(12, "no \"smpl\" chunk (sample data)");
        for (const Table* t : {&phdr_, &pbag_, &pgen_, &inst_, &ibag_, &igen_, &shdr_})
            if (!t->chunk.present) return fail(12, fill("no \"{}\" chunk", t->id));
        for (const Table* t : {&phdr_, &pbag_, &pgen_, &inst_, &ibag_, &igen_, &shdr_}) {
            if (t->chunk.size % t->recordSize != 0)
                return fail(t->chunk.offset - 4, fill("the \"{}\" chunk's size {} is not a multiple of {}", t->id,
                                                             t->chunk.size, t->recordSize));
            // At least two records are needed: one real record and the terminal one.
            if (t->count() < 2) return fail(t->chunk.offset - 4, fill("the \"{}\" chunk has no records", t->id));
        }

        SoundFont font;
        if (smpl_.size % 2 != 0) return fail(smpl_.offset - 4, "the \"smpl\" chunk has an odd size");
        // Sample data is little-endian 16-bit, and an odd size has already been refused.
        font.data.resize(smpl_.size / 2);
        for (std::size_t i = 0; i < font.data.size(); ++i)
            font.data[i] = static_cast<std::int16_t>(u16(file_, smpl_.offset + 2 * i));

        if (auto samples = readSamples(font); !samples) return std::unexpected(samples.error());
        // Each instrument zone ends with a sample ID below the real sample count (the terminal
        // shdr record excluded), and the instrument's bag index sits at byte 20 of a 22-byte
        // record. Presets end with an instrument ID instead, and their bag index sits at byte 24
        // of a 38-byte record.
        auto instruments = readZones(inst_, ibag_, igen_, kSampleId, shdr_.count() - 1, 20, "instrument");
        if (!instruments) return std::unexpected(instruments.error());
        auto presets = readZones(phdr_, pbag_, pgen_, kInstrument, inst_.count() - 1, 24, "preset");
        if (!presets) return std::unexpected(presets.error());

        std::size_t resolved = 0;
        for (std::size_t p = 0; p + 1 < phdr_.count(); ++p) {
            const std::size_t at = phdr_.at(p);
            // The name, then the u16 at byte 20 and the one at byte 22 of the phdr record.
            Sf2Preset preset{fixedName(file_, at), u16(file_, at + 20), u16(file_, at + 22), {}};
            const auto& zones = (*presets)[p];
            // Only a first zone without a target is the preset's global zone.
            const Generators* global = !zones.empty() && zones.front().target < 0 ? &zones.front().gens : nullptr;
            for (const ZoneRecord& pz : zones) {
                if (pz.target < 0) continue;
                for (const ZoneRecord& iz : (*instruments)[static_cast<std::size_t>(pz.target)]) {
                    if (iz.target < 0) continue;
                    // The count runs across every preset, so the cap bounds the resolved zones of
                    // the whole font.
                    if (++resolved > kMaxResolvedZones) return fail(phdr_.at(p), "too many zones");
                    const auto& izs = (*instruments)[static_cast<std::size_t>(pz.target)];
                    // izs holds iz, so it is not empty and front() exists.
                    const Generators* iglobal = izs.front().target < 0 ? &izs.front().gens : nullptr;
                    // combine drops pairs whose key or velocity ranges do not overlap.
                    if (auto zone = combine(pz.gens, global, iz, iglobal)) preset.zones.push_back(*zone);
                }
            }
            font.presets.push_back(std::move(preset));
        }
        return font;
    }

private:
    // The chunks from `from` up to `end`; at the top level LIST "sdta" and "pdta" are entered.
    std::expected<void, Sf2Error> walk(std::size_t from, std::size_t end, bool top) {
        std::size_t at = from;
        while (at < end) {
            // The 8 bytes of id and size must be present before either is read.
            if (end - at < 8) return fail(at, "a chunk header is cut off");
            const std::string_view id(reinterpret_cast<const char*>(file_.data() + at), 4);
            const std::size_t size = u32(file_, at + 4);
            // Written as a subtraction from what remains, so a large declared size cannot overflow
            // a sum.
            if (size > end - at - 8)
                return fail(at + 4, fill("the \"{}\" chunk declares {} bytes but only {} remain", id, size, end - at - 8));
            const std::size_t data = at + 8;
            if (top && id == "LIST") {
                // The LIST's 4-byte type counts in its size, so the inner walk starts 4 bytes into
                // the data.
                if (size < 4) return fail(at + 4, "a LIST chunk without a type");
                const std::string_view type(reinterpret_cast<const char*>(file_.data() + data), 4);
                if (type == "sdta" || type == "pdta") {
                    if (auto inner = walk(data + 4, data + size, false); !inner) return inner;
                }
            } else if (!top) {
                const Chunk chunk{data, size, true};
                if (id == "smpl") smpl_ = chunk;
                for (Table* t : {&phdr_, &pbag_, &pgen_, &inst_, &ibag_, &igen_, &shdr_})
                    if (id == t->id) t->chunk = chunk;
            }
            // Chunks are padded to even length, so an odd size skips one more byte: size 5 with
            // data at 100 moves on to 106.
            at = data + size + (size & 1);
        }
        return {};
    }

    // Reads every sample header except the terminal one, 46 bytes each: name, start, end, loop
    // start, loop end, rate, pitch, correction, and type at byte 44.
    std::expected<void, Sf2Error> readSamples(SoundFont& font) {
        for (std::size_t i = 0; i + 1 < shdr_.count(); ++i) {
            const std::size_t at = shdr_.at(i);
            Sf2Sample s;
            s.name = fixedName(file_, at);
            s.start = u32(file_, at + 20);
            s.end = u32(file_, at + 24);
            s.loopStart = u32(file_, at + 28);
            s.loopEnd = u32(file_, at + 32);
            s.sampleRate = u32(file_, at + 36);
            // Pitches above 127 become 60.
            s.originalPitch = file_[at + 40] <= 127 ? file_[at + 40] : 60;
            s.pitchCorrection = static_cast<std::int8_t>(file_[at + 41]);
            const std::uint16_t type = u16(file_, at + 44);
            // start and end index the 16-bit data, with end as an exclusive bound.
            if (s.start >= s.end || s.end > font.data.size())
                return fail(at + 20, fill("sample \"{}\" lies outside the sample data ({}..{} of {})", s.name,
                                                 s.start, s.end, font.data.size()));
            if (s.sampleRate < 400 || s.sampleRate > 192000)
                return fail(at + 36, fill("sample \"{}\" has the sample rate {}", s.name, s.sampleRate));
            // Type bit 0x8000 marks ROM samples, whose data is not in the file.
            if (type & 0x8000) return fail(at + 44, fill("sample \"{}\" lies in ROM", s.name));
            font.samples.push_back(std::move(s));
        }
        return {};
    }

    // The zones of every record of `headers` (presets or instruments), each ended by a
    // generator `terminal` whose value must be below `targets`; a first zone without it is global.
    std::expected<std::vector<std::vector<ZoneRecord>>, Sf2Error> readZones(const Table& headers, const Table& bags,
                                                                            const Table& gens, int terminal,
                                                                            std::size_t targets, std::size_t bagField,
                                                                            std::string_view what) {
        // One zone list for each header except the terminal one.
        std::vector<std::vector<ZoneRecord>> all(headers.count() - 1);
        for (std::size_t h = 0; h + 1 < headers.count(); ++h) {
            // Header h owns the bags from its own bag index up to the next header's. bagTo must be
            // below the bag count, because bag b + 1 is read to find the generator end.
            const std::size_t bagFrom = u16(file_, headers.at(h) + bagField);
            const std::size_t bagTo = u16(file_, headers.at(h + 1) + bagField);
            if (bagFrom > bagTo || bagTo >= bags.count())
                return fail(headers.at(h), fill("{} {} has zones {}..{} of {}", what, h, bagFrom, bagTo, bags.count() - 1));
            for (std::size_t b = bagFrom; b < bagTo; ++b) {
                const std::size_t genFrom = u16(file_, bags.at(b));
                const std::size_t genTo = u16(file_, bags.at(b + 1));
                // genTo may equal the count, since it is an exclusive end.
                if (genFrom > genTo || genTo > gens.count())
                    return fail(bags.at(b), fill("{} zone {} has generators {}..{} of {}", what, b, genFrom, genTo,
                                                        gens.count()));
                ZoneRecord zone;
                for (std::size_t g = genFrom; g < genTo; ++g) {
                    const std::uint16_t op = u16(file_, gens.at(g));
                    const auto amount = static_cast<std::int16_t>(u16(file_, gens.at(g) + 2));
                    // The terminal generator's amount is read unsigned and must name an existing
                    // record.
                    if (op == terminal) {
                        if (static_cast<std::uint16_t>(amount) >= targets)
                            return fail(gens.at(g) + 2, fill("{} zone {} names {} {} of {}", what, b,
                                                                    terminal == kSampleId ? "sample" : "instrument",
                                                                    static_cast<std::uint16_t>(amount), targets));
                        zone.target = static_cast<std::uint16_t>(amount);
                        break;  // generators after the terminal one are ignored
                    }
                    if (op < kGeneratorCount) {
                        // A repeated operator keeps the last amount given.
                        zone.gens.value[op] = amount;
                        zone.gens.set[op] = true;
                    }
                }
                // Only the first zone may be global; a later zone without a target is ignored.
                if (zone.target >= 0 || b == bagFrom) all[h].push_back(zone);
            }
        }
        return all;
    }

    // Instrument generators override those of the instrument's global zone, and absent ones take a
    // default. Preset generators are added on top, as 0 when absent from both preset zones. Key
    // and velocity ranges of the two levels are intersected: instrument 36..60 with preset 48..72
    // gives 48..60, and an empty intersection yields no zone.
    static std::optional<Sf2Zone> combine(const Generators& preset, const Generators* presetGlobal, const ZoneRecord& inst,
                                          const Generators* instGlobal) {
        auto instValue = [&](int g, int fallback) {
            if (inst.gens.has(g)) return inst.gens.get(g);
            if (instGlobal && instGlobal->has(g)) return instGlobal->get(g);
            return fallback;
        };
        auto presetValue = [&](int g) {
            if (preset.has(g)) return preset.get(g);
            if (presetGlobal && presetGlobal->has(g)) return presetGlobal->get(g);
            return 0;
        };
        auto instRange = [&](int g) {
            if (inst.gens.has(g)) return inst.gens.range(g);
            return instGlobal ? instGlobal->range(g) : std::pair{0, 127};
        };
        auto presetRange = [&](int g) {
            if (preset.has(g)) return preset.range(g);
            return presetGlobal ? presetGlobal->range(g) : std::pair{0, 127};
        };
        Sf2Zone z;
        const auto [ik0, ik1] = instRange(kKeyRange);
        const auto [pk0, pk1] = presetRange(kKeyRange);
        const auto [iv0, iv1] = instRange(kVelRange);
        const auto [pv0, pv1] = presetRange(kVelRange);
        z.keyLo = std::max(ik0, pk0);
        z.keyHi = std::min({ik1, pk1, 127});
        z.velLo = std::max(iv0, pv0);
        z.velHi = std::min({iv1, pv1, 127});
        if (z.keyLo > z.keyHi || z.velLo > z.velHi) return std::nullopt;
        z.sample = static_cast<std::size_t>(inst.target);
        // The root key stays -1 when absent or outside 0..127.
        const int root = instValue(kRootKey, -1);
        z.rootKey = root >= 0 && root <= 127 ? root : -1;
        auto summed = [&](int g, int fallback) { return instValue(g, fallback) + presetValue(g); };
        z.coarseTune = summed(kCoarseTune, 0);
        z.fineTune = summed(kFineTune, 0);
        // Scale tuning defaults to 100 and is kept within 0..1200.
        z.scaleTuning = std::clamp(summed(kScaleTuning, 100), 0, 1200);
        // Sample modes come from the instrument level only, as the low two bits.
        z.sampleModes = instValue(kSampleModes, 0) & 3;
        z.pan = std::clamp(summed(kPan, 0), -500, 500);
        z.attenuation = std::clamp(summed(kAttenuation, 0), 0, 1440);
        // Envelope times default to -12000, and each sum is clamped to its own range.
        z.delayVolEnv = std::clamp(summed(kDelayVolEnv, -12000), -12000, 5000);
        z.attackVolEnv = std::clamp(summed(kAttackVolEnv, -12000), -12000, 8000);
        z.holdVolEnv = std::clamp(summed(kHoldVolEnv, -12000), -12000, 5000);
        z.decayVolEnv = std::clamp(summed(kDecayVolEnv, -12000), -12000, 8000);
        z.releaseVolEnv = std::clamp(summed(kReleaseVolEnv, -12000), -12000, 8000);
        z.sustainVolEnv = std::clamp(summed(kSustainVolEnv, 0), 0, 1440);
        // Address offsets come from the instrument level only: fine plus 32768 × coarse, so fine
        // 10 with coarse 2 gives 65546, held in 64 bits.
        z.startOffset = instValue(kStartOffset, 0) + std::int64_t{32768} * instValue(kStartCoarse, 0);
        z.endOffset = instValue(kEndOffset, 0) + std::int64_t{32768} * instValue(kEndCoarse, 0);
        z.loopStartOffset = instValue(kLoopStartOffset, 0) + std::int64_t{32768} * instValue(kLoopStartCoarse, 0);
        z.loopEndOffset = instValue(kLoopEndOffset, 0) + std::int64_t{32768} * instValue(kLoopEndCoarse, 0);
        return z;
    }

    std::span<const std::uint8_t> file_;
    Chunk smpl_;
    // Record size of each table: 38 bytes for phdr, 22 for inst, 46 for shdr, and 4 for the bag
    // and generator tables.
    Table phdr_{"phdr", 38, {}}, pbag_{"pbag", 4, {}}, pgen_{"pgen", 4, {}}, inst_{"inst", 22, {}},
        ibag_{"ibag", 4, {}}, igen_{"igen", 4, {}}, shdr_{"shdr", 46, {}};
};

}  // namespace

std::string Sf2Error::text() const { return fill("offset {}: {}", offset, message); }

// Linear search; the first preset with that bank and program wins.
const Sf2Preset* SoundFont::findPreset(int bank, int program) const {
    for (const Sf2Preset& p : presets)
        if (p.bank == bank && p.program == program) return &p;
    return nullptr;
}

std::expected<SoundFont, Sf2Error> parseSoundFont(std::span<const std::uint8_t> file) { return Parser(file).run(); }

// Offsets are added in 64 bits, and the result must lie within the data and span at least two
// samples.
std::expected<ZoneSound, std::string> zoneSound(const SoundFont& font, const Sf2Zone& zone) {
    if (zone.sample >= font.samples.size()) return std::unexpected("the zone names no sample");
    const Sf2Sample& s = font.samples[zone.sample];
    const std::int64_t size = static_cast<std::int64_t>(font.data.size());
    const std::int64_t start = std::int64_t{s.start} + zone.startOffset;
    std::int64_t end = std::int64_t{s.end} + zone.endOffset;
    if (start < 0 || end > size || end - start < 2)
        return std::unexpected(fill("sample \"{}\" with the zone's offsets lies outside the sample data", s.name));
    ZoneSound sound;
    sound.sampleRate = static_cast<int>(s.sampleRate);
    // Modes 1 and 3 loop, but only when the loop lies within the sound and spans at least two
    // samples. The sound is then cut at the loop end, and the loop start is kept relative to
    // start: start 1000 with loop start 1500 gives 500.
    if (zone.sampleModes == 1 || zone.sampleModes == 3) {
        const std::int64_t loopStart = std::int64_t{s.loopStart} + zone.loopStartOffset;
        const std::int64_t loopEnd = std::int64_t{s.loopEnd} + zone.loopEndOffset;
        // A loop outside the sound plays as a one-shot, as synthesisers do with such files.
        if (loopStart >= start && loopEnd <= end && loopEnd - loopStart >= 2) {
            end = loopEnd;
            sound.loopStart = static_cast<std::size_t>(loopStart - start);
        }
    }
    // A view into font.data, usable only while the font exists.
    sound.samples = std::span<const std::int16_t>(font.data).subspan(static_cast<std::size_t>(start),
                                                                       static_cast<std::size_t>(end - start));
    return sound;
}

// Among the zones covering the key and velocity, the one whose sample header spans the most
// samples wins. On a tie the earlier zone stays, because the comparison is strict.
const Sf2Zone* findZone(const SoundFont& font, const Sf2Preset& preset, int key, int velocity) {
    const Sf2Zone* best = nullptr;
    std::uint32_t bestLength = 0;
    for (const Sf2Zone& z : preset.zones) {
        if (!z.covers(key, velocity)) continue;
        const Sf2Sample& s = font.samples[z.sample];
        if (!best || s.end - s.start > bestLength) {
            best = &z;
            bestLength = s.end - s.start;
        }
    }
    return best;
}

}  // namespace gmvoices
