/*
 * Holds constant tables of program names, GS variation tones and drum kit note names, and
 * range-checks every lookup into them. The variation table is one flat array cut into families by
 * a count per family, so GsVariationsOf finds a family's slice by summing the counts before it.
 * Each kit's 62 note names are built at compile time from the STANDARD list, with that kit's
 * differences written over it. kKits and kKitDiffs share one kit order, so a kit must sit at the
 * same index in both.
 */
#include "composer/document/instrument_names.h"

#include <array>
#include <utility>

namespace qor {

namespace {

// Indexed by program number, so GmProgramName returns entry `program` directly once its range
// check passes.
constexpr std::array<std::string_view, 128> kGmNames = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Rhodes Piano", "Choursed Piano", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspeil", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Hammond Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs",
    "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "Frech Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (caliope lead)", "Lead 4 (chiff lead)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (brass+lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)",
    "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (aci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot",
};

// Grouped by family; kFamilyStart[f] .. kFamilyStart[f + 1] are family f's records.
constexpr GsVariation kVariations[] = {
    // 0: 13
    {0, 8, "GS-Piano 1w"}, {0, 16, "GS-Piano 1d"}, {1, 8, "GS-Piano 2w"}, {2, 8, "GS-Piano 3w"},
    {3, 8, "GS-Honky-tonk w"}, {4, 8, "GS-Detuned EP 1"}, {4, 16, "GS-EPiano 1v"}, {4, 24, "GS-60's E.Piano"},
    {5, 8, "GS-Detuned EP 2"}, {5, 16, "GS-E.Piano 2v"}, {6, 8, "GS-Coupled Hps."}, {6, 16, "GS-Harpsi.w"},
    {6, 24, "GS-Harpsi.o"},
    // 1: 4
    {11, 8, "GS-Vib.w"}, {12, 8, "GS-Marinba.w"}, {14, 8, "GS-Church Bell"}, {14, 9, "GS-Carillon"},
    // 2: 8
    {16, 8, "GS-Detuned Or.1"}, {16, 16, "GS-60's Organ 1"}, {16, 32, "GS-Organ 4"}, {17, 8, "GS-Detuned Or.2"},
    {17, 32, "GS-Organ 5"}, {19, 8, "GS-Church Org.2"}, {19, 16, "GS-Church Org.3"}, {21, 8, "GS-Accordion lt"},
    // 3: 11
    {24, 8, "GS-Ukulele"}, {24, 16, "GS-Nylon Gt.0"}, {24, 32, "GS-Nylon Gt.2"}, {25, 8, "GS-12-str. Gt."},
    {25, 16, "GS-Mandolin"}, {26, 8, "GS-Hawaiian Gt."}, {27, 8, "GS-Chorus Gt."}, {28, 8, "GS-Funk Gt."},
    {28, 16, "GS-Funk Gt.2"}, {30, 8, "GS-Feedback Gt."}, {31, 8, "GS-Gt. Feedback"},
    // 4: 4
    {38, 1, "GS-Synth Bass 101"}, {38, 8, "GS-Synth Bass3"}, {39, 8, "GS-Synth Bass4"}, {39, 16, "GS-Rubber Bass"},
    // 5: 1
    {40, 8, "GS-Slow Violin"},
    // 6: 3
    {48, 8, "GS-Orchestra"}, {50, 8, "GS-Synth. Strings3"}, {52, 32, "GS-Chorus Aahs 2"},
    // 7: 7
    {57, 1, "GS-Trombone 2"}, {60, 1, "GS-French Horn 2"}, {61, 8, "GS-Brass 2"}, {62, 8, "GS-Synth Brass 3"},
    {62, 16, "GS-Analog Brass 1"}, {63, 8, "GS-Synth Brass 4"}, {63, 16, "GS-Analog Brass 2"},
    // 10: 4
    {80, 1, "GS-Square"}, {80, 8, "GS-Sine Wave"}, {81, 1, "GS-Saw"}, {81, 8, "GS-Doctor Solo"},
    // 12: 3
    {98, 1, "GS-Syn Mallet"}, {102, 1, "GS-Echo Bell"}, {102, 2, "GS-Echo Pen"},
    // 13: 2
    {104, 1, "GS-Sistar 2"}, {107, 8, "GS-Taisho Koto"},
    // 14: 4
    {115, 8, "GS-Castanets"}, {116, 8, "GS-Concert BD"}, {117, 8, "GS-Melo. Tom 2"}, {118, 8, "GS-808 Tom"},
    // 15: 33
    {120, 1, "GS-Gt. Cut Noise"}, {120, 2, "GS-String Slap"}, {121, 2, "GS-Fl.Key Click"}, {122, 1, "GS-Rain"},
    {122, 2, "GS-Thunder"}, {122, 3, "GS-Wind"}, {122, 4, "GS-Stream"}, {122, 5, "GS-Bubble"}, {123, 1, "GS-Dog"},
    {123, 2, "GS-Horse-Gallop"}, {123, 3, "GS-Bird 2"}, {124, 1, "GS-Telephone 2"}, {124, 2, "GS-Door Creaking"},
    {124, 3, "GS-Door"}, {124, 4, "GS-Scratch"}, {124, 5, "GS-Windchime"}, {125, 1, "GS-Car-Engine"},
    {125, 2, "GS-Car-Stop"}, {125, 3, "GS-Car-Pass"}, {125, 4, "GS-Car-Crash"}, {125, 5, "GS-Siren"},
    {125, 6, "GS-Train"}, {125, 7, "GS-Jetplane"}, {125, 8, "GS-Starship"}, {125, 9, "GS-Burst Noise"},
    {126, 1, "GS-Laughing"}, {126, 2, "GS-Screaming"}, {126, 3, "GS-Punch"}, {126, 4, "GS-Heart Beat"},
    {126, 5, "GS-Foot Steps"}, {127, 1, "GS-Machine Gun"}, {127, 2, "GS-Leasergun"}, {127, 3, "GS-Explosion"},
};

// Record counts of families 0..15, in the order kVariations lists them, with 0 for families that
// have no variation tones. The counts alone decide where each family's slice begins and ends, so a
// record added to kVariations needs its family's count raised here.
constexpr std::array<int, kFamilyCount> kFamilyRecords = {13, 4, 8, 11, 4, 1, 3, 7, 0, 0, 4, 0, 3, 2, 4, 33};

// Sums the counts of the families before `family`: familyStart(3) = 13 + 4 + 8 = 25, the index of
// "GS-Ukulele". Given kFamilyCount, it returns the table's total.
constexpr int familyStart(int family) {
    int start = 0;
    for (int f = 0; f < family; ++f) start += kFamilyRecords[static_cast<std::size_t>(f)];
    return start;
}
// The counts must add up to the table's length (97 with these counts). This catches a record added
// or removed without its count, but not a record counted in the wrong family.
static_assert(static_cast<std::size_t>(familyStart(kFamilyCount)) == std::size(kVariations));

// A kit's index in this array is its kit number in DrumNoteName and DrumKitOf. kGmKit is entry 0
// and kStandardKit is entry 1; both have program 0 and differ only in bank variation.
constexpr DrumKit kKits[kDrumKitCount] = {
    {210, "GM", 0, 0},          {201, "STANDARD", 0, 1}, {202, "JAZZ", 32, 1},  {203, "ROOM", 8, 1},
    {204, "POWER", 16, 1},      {205, "ELECTRONIC", 24, 1}, {206, "TR-808", 25, 1}, {207, "BRUSH", 40, 1},
    {208, "ORCHESTRA", 48, 1},  {209, "SFX", 56, 1},
};

// Names for notes 27..88 in order, at index note - kFirstDrumNote; every kit starts from this
// list.
constexpr std::array<std::string_view, kDrumNoteCount> kStandard = {
    "High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click", "Metronome Click",
    "Metronome Bell", "Kick Drum 2", "Kick Drum 1", "Side Stick", "Snare Drum 1", "Hand Clap", "Snare Drum 2",
    "Low Tom 2", "Closed High Hat", "Low Tom 1", "Pedal High Hat", "Mid Tom 2", "Open High Hat", "Mid Tom 1",
    "High Tom 2", "Crash Cymbal 1", "High Tom 1", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine",
    "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2", "High Bongo", "Low Bongo",
    "Mute High Conga", "Open High Conga", "Low Conga", "High Timbale", "Low Timbale", "High Agogo", "Low Agogo",
    "Cabasa", "Maracas", "Short High Whistle", "Long Low Whistle", "Short Guiro", "Long Guiro", "Claves",
    "High Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle", "Shaker",
    "Jungle Bell", "Bell Tree", "Castanets", "Mute Surdo", "Open Surdo", "-",
};
// If an entry is missing before note 39, or anywhere before 88, a checked name moves and the build
// stops.
static_assert(kStandard[88 - kFirstDrumNote] == "-" && kStandard[39 - kFirstDrumNote] == "Hand Clap");

using Difference = std::pair<int, std::string_view>;

// Each pair is a note and the name the GM kit gives it in place of STANDARD's; "-" marks a note
// the kit leaves empty. Notes must lie in 27..88, since buildKitNames writes each name at note -
// kFirstDrumNote.
constexpr Difference kGmDiff[] = {
    {27, "-"}, {28, "-"}, {29, "-"}, {30, "-"}, {31, "-"}, {32, "-"}, {33, "-"}, {34, "-"},
    {35, "Acoustic Bass Drum"}, {36, "Bass Drum 1"}, {38, "Acoustic Snare"}, {40, "Electric Snare"},
    {41, "Low Floor Tom"}, {43, "High Floor Tom"}, {45, "Low Tom"}, {47, "Low-Mid Tom"}, {48, "High-Mid Tom"},
    {50, "High Tom"}, {71, "Short Whistle"}, {72, "Long Whistle"},
    {82, "-"}, {83, "-"}, {84, "-"}, {85, "-"}, {86, "-"}, {87, "-"},
};
// JAZZ keeps STANDARD's names except at these three notes.
constexpr Difference kJazzDiff[] = {{35, "JAZZ BD 2"}, {36, "JAZZ BD 1"}, {47, "Mid Tom 2"}};
constexpr Difference kRoomDiff[] = {
    {41, "Room Low Tom 2"}, {43, "Room Low Tom 1"}, {45, "Room Mid Tom 1"}, {47, "Room Mid Tom 1"},
    {48, "Room High Tom 2"}, {50, "Room High Tom 1"},
};
constexpr Difference kPowerDiff[] = {
    {36, "MONDO Kick"}, {38, "Gated SD"}, {41, "Room Low Tom 2"}, {43, "Room Low Tom 1"}, {45, "Room Mid Tom 2"},
    {47, "Room Mid Tom 1"}, {48, "Room High Tom 2"},
};
constexpr Difference kElectronicDiff[] = {
    {36, "Elec BD"}, {38, "Elec SD"}, {40, "Gated SD"}, {41, "Elec Low Tom 2"}, {43, "Elec Low Tom 1"},
    {45, "Elec Mid Tom 2"}, {47, "Elec Mid Tom 1"}, {48, "Elec High Tom 2"}, {50, "Elec High Tom 1"},
    {52, "Reverse Cymbal"},
};
constexpr Difference kTr808Diff[] = {
    {36, "808 Bass Drum"}, {37, "808 Rim Shot"}, {38, "808 Snare Drum 1"}, {40, "Drum 2"}, {41, "808 Low Tom 2"},
    {42, "808 Closed High Hat"}, {43, "808 Low Tom 1"}, {44, "808 Pedal High Hat"}, {45, "808 Mid Tom 2"},
    {46, "808 Open High Hat"}, {47, "808 Mid Tom 1"}, {48, "808 High Tom 2"}, {49, "808 Cymbal"},
    {56, "808 Cowbell"}, {62, "808 High Conga"}, {63, "808 Mid Conga"}, {64, "808 Low Conga"},
    {70, "808 Maracas"}, {75, "808 Claves"},
};
constexpr Difference kBrushDiff[] = {
    {35, "JAZZ BD 2"}, {36, "JAZZ BD 1"}, {38, "Brush Top"}, {39, "Brush Slap"}, {40, "Brush Swirl"},
};
// Two notes may carry the same name, as 38 and 40 do; each pair sets only its own note.
constexpr Difference kOrchestraDiff[] = {
    {27, "Closed High Hat"}, {28, "Pedal High Hat"}, {29, "Open High Hat"}, {31, "Ride Symbal"},
    {35, "Concert BD 2"}, {36, "Concert BD 1"}, {38, "Concert SD"}, {39, "Cantanets"}, {40, "Concert SD"},
    {41, "Timpani F"}, {42, "Timpani F#"}, {43, "Timpani G"}, {44, "Timpani G#"}, {45, "Timpani A"},
    {46, "Timpani A#"}, {47, "Timpani B"}, {48, "Timpani c"}, {49, "Timpani c#"}, {50, "Timpani d"},
    {51, "Timpani d#"}, {52, "Timpani e"}, {53, "Timpani f"}, {57, "Concert Cymbal 2"}, {59, "Concert Cymbal 2"},
    {88, "Applause"},
};
// SFX blanks notes 27..38 and 85..87 and renames every note from 39 to 84; note 88 keeps
// STANDARD's "-".
constexpr Difference kSfxDiff[] = {
    {27, "-"}, {28, "-"}, {29, "-"}, {30, "-"}, {31, "-"}, {32, "-"}, {33, "-"}, {34, "-"}, {35, "-"}, {36, "-"},
    {37, "-"}, {38, "-"}, {39, "High Q"}, {40, "Slap"}, {41, "Scratch Push"}, {42, "Scratch Pull"},
    {43, "Sticks"}, {44, "Sqare Click"}, {45, "Metronome Click"}, {46, "Metronome Bell"},
    {47, "Guitar sliding finger"}, {48, "Guitar cutting noise(down)"}, {49, "Guitar cutting noise(up)"},
    {50, "String slap of double bass"}, {51, "Flute Key click"}, {52, "Laughing"}, {53, "Screaming"},
    {54, "Punch"}, {55, "Heartbeat"}, {56, "Footsteps 1"}, {57, "Footsteps 2"}, {58, "Applause"},
    {59, "Door Creaking"}, {60, "Door"}, {61, "Scratch"}, {62, "Windchime"}, {63, "Car-Engine"},
    {64, "Car-Stop"}, {65, "Car-Pass"}, {66, "Car-Crash"}, {67, "Siren"}, {68, "Train"}, {69, "Jetplane"},
    {70, "Helicopter"}, {71, "Starship"}, {72, "Gunshot"}, {73, "Machine Gun"}, {74, "Lasergun"},
    {75, "Explosion"}, {76, "Dog"}, {77, "Horse-Gallop"}, {78, "Birds"}, {79, "Rain"}, {80, "Thunder"},
    {81, "Wind"}, {82, "Seashore"}, {83, "Stream"}, {84, "Bubble"}, {85, "-"}, {86, "-"}, {87, "-"},
};

// Each kit's differences from STANDARD, in kit order.
constexpr std::span<const Difference> kKitDiffs[kDrumKitCount] = {
    kGmDiff, {}, kJazzDiff, kRoomDiff, kPowerDiff, kElectronicDiff, kTr808Diff, kBrushDiff, kOrchestraDiff, kSfxDiff,
};

using KitNames = std::array<std::array<std::string_view, kDrumNoteCount>, kDrumKitCount>;

// Runs at compile time. Each kit's row starts as a copy of kStandard, and its difference pairs are
// then written over it in list order. For JAZZ (kit 2), note 36 becomes "JAZZ BD 1" while note 38
// stays "Snare Drum 1".
constexpr KitNames buildKitNames() {
    KitNames names{};
    for (std::size_t k = 0; k < names.size(); ++k) {
        names[k] = kStandard;
        // STANDARD's empty difference list leaves its row an exact copy of kStandard.
        for (const auto& [note, name] : kKitDiffs[k]) names[k][static_cast<std::size_t>(note - kFirstDrumNote)] = name;
    }
    return names;
}

// Built once as a constant, so the lookups below only index into it.
constexpr KitNames kKitNames = buildKitNames();

}  // namespace

std::string_view GmProgramName(int program) {
    // Covers exactly the array's 128 entries, so a negative program or one of 128 or more returns
    // the empty view without indexing.
    if (program < 0 || program >= static_cast<int>(kGmNames.size())) return {};
    return kGmNames[static_cast<std::size_t>(program)];
}

std::span<const GsVariation> GsVariationsOf(int family) {
    if (family < 0 || family >= kFamilyCount) return {};
    // The slice starts where the earlier families' counts end and is as long as this family's
    // count. Family 8 has a count of 0 and gets an empty span. Family 3 gets records 25..35,
    // "GS-Ukulele" through "GS-Gt. Feedback".
    return std::span<const GsVariation>(kVariations)
        .subspan(static_cast<std::size_t>(familyStart(family)), static_cast<std::size_t>(kFamilyRecords[static_cast<std::size_t>(family)]));
}

// Variation 0 never consults kVariations. Any other variation scans every record for the program
// and variation pair and returns the first match, so ToneName(4, 16) gives "GS-EPiano 1v". A
// program with no record returns "".
std::string_view ToneName(int program, int variation) {
    if (variation == 0) return GmProgramName(program);
    for (const GsVariation& v : kVariations)
        if (v.program == program && v.variation == variation) return v.name;
    return {};
}

// Covers all ten kits, in the same order as the kit numbers.
std::span<const DrumKit> DrumKits() { return kKits; }

std::string_view DrumNoteName(int kit, int note) {
    // A "-" name is returned as it stands; only a kit or note out of range gives an empty view.
    if (kit < 0 || kit >= kDrumKitCount || note < kFirstDrumNote || note > kLastDrumNote) return {};
    return kKitNames[static_cast<std::size_t>(kit)][static_cast<std::size_t>(note - kFirstDrumNote)];
}

int DrumKitOf(int program, int bankVariation) {
    // Bank variation 0 selects GM, whatever the program.
    if (bankVariation == 0) return kGmKit;
    // The search starts at STANDARD, so the GM entry is never matched, and program 0 finds
    // STANDARD. Program 25 finds TR-808 (kit 6); program 3 matches no kit and falls back to
    // STANDARD.
    for (int k = kStandardKit; k < kDrumKitCount; ++k)
        if (kKits[k].program == program) return k;
    return kStandardKit;
}

}  // namespace qor
