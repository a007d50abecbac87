// The effect palette's texts: the line's kind, instrument or drum set, notes and values.
#include "composer/editor/effect_palette_display.h"

#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using namespace score::test_lines;
using Strings = std::vector<std::string>;

// Default settings with only the song kind changed, melody or rhythm.
SongSettings Song(std::uint16_t kind) {
    SongSettings s = DefaultSongSettings();
    s.kind = kind;
    return s;
}

// Gives every effect a distinct value and clears all three curve types, so each label can be
// matched by its text.
LineRecord Valued(LineRecord l) {
    l.tempo = 120;
    l.gateTime = 80;
    l.pan = 64;
    l.chorus = 3;
    l.reverb = 40;
    l.hold = 127;
    l.velocity = 100;
    l.volume = 90;
    l.modulation = 5;
    l.pitchBend = -8192;
    l.volumeCurve[0] = l.modulationCurve[0] = l.pitchBendCurve[0] = 0;
    return l;
}

// Drops the first label, the kind or instrument text. This leaves the ten values in the order
// tempo, gate time, pan, chorus, reverb, hold, velocity, volume, modulation, pitch bend.
Strings Values(const EffectPaletteDisplay& d) { return Strings(d.labels.begin() + 1, d.labels.end()); }

// A melody chord lists its notes from the highest down, each padded to three places with its note
// letter. Label 491 shows the program's name.
TEST(EffectPaletteDisplay, MelodyChordHighestFirstWithItsValues) {
    LineRecord l = Valued(Chord(kQuarterNote, {60, 64, 67}));
    l.program = 0;
    l.bankVariation = 0;
    const auto d = EffectPaletteTexts(Song(kMelodySong), l);
    EXPECT_EQ(d.label(491), "Acoustic Grand Piano");
    EXPECT_EQ(d.notes, (Strings{" 67-G", " 64-E", " 60-C"}));
    EXPECT_EQ(Values(d), (Strings{"120", "80", "64", "3", "40", "127", "100", "90", "5", "-8192"}));

    l.bankVariation = 8;  // a GS variation tone; one the table lacks gives no name
    // Variation 8 on program 0 names a GS variation tone. Variation 99 has no entry and gives an
    // empty label.
    EXPECT_EQ(EffectPaletteTexts(Song(kMelodySong), l).label(491), "GS-Piano 1w");
    l.bankVariation = 99;
    EXPECT_EQ(EffectPaletteTexts(Song(kMelodySong), l).label(491), "");
}

// Each curve replaces only its own value's text with "f(t)". Label 0 stands for the case with no
// curve.
TEST(EffectPaletteDisplay, EachCurveShowsFtOnlyInItsOwnLabel) {
    for (const int label : {0, 499, 500, 501}) {  // 0: no curve
        SCOPED_TRACE(label);
        LineRecord l = Valued(Quarter(60));
        if (label == 499) l.volumeCurve[0] = 1;
        if (label == 500) l.modulationCurve[0] = 2;
        if (label == 501) l.pitchBendCurve[0] = 3;
        const auto d = EffectPaletteTexts(Song(kMelodySong), l);
        Strings expected{"120", "80", "64", "3", "40", "127", "100", "90", "5", "-8192"};
        // The value labels start at 492, so labels 499, 500 and 501 land on indexes 7, 8 and 9:
        // volume "90", modulation "5" and pitch bend "-8192".
        if (label != 0) expected[static_cast<std::size_t>(label - 492)] = "f(t)";
        EXPECT_EQ(Values(d), expected);
    }
}

TEST(EffectPaletteDisplay, RestBarLineAndEnd) {
    const Strings none(10);
    LineRecord rest = Valued(Rest(kEighthRest));
    // 65531 in the unsigned field reads back as "-5".
    rest.tempo = static_cast<std::uint16_t>(-5);  // read signed
    auto d = EffectPaletteTexts(Song(kMelodySong), rest);
    // A rest shows only its tempo. Every other value is empty and it has no notes.
    EXPECT_EQ(d.label(491), "休符");
    EXPECT_EQ(Values(d), (Strings{"-5", "", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(d.notes.empty());

    // A bar line and a row end both show 縦線, with no values.
    for (const LineRecord& bar : {Bar(), RowEnd()}) {
        d = EffectPaletteTexts(Song(kMelodySong), Valued(bar));
        EXPECT_EQ(d.label(491), "縦線");
        EXPECT_EQ(Values(d), none);
    }
    // No line at all shows the end-of-data label and no values.
    d = EffectPaletteTexts(Song(kMelodySong), std::nullopt);
    EXPECT_EQ(d.label(491), "データ終端");
    EXPECT_EQ(Values(d), none);
    EXPECT_TRUE(d.notes.empty());
}

TEST(EffectPaletteDisplay, DrumSetLabelsAndNoteNames) {
    struct Case {
        // Variation 0 gives the GM kit whatever the program. Variation 1 picks a GS kit by
        // program, and a program with no kit leaves the label empty.
        int program, variation;
        std::string label;
        Strings notes;  // of the chord 24, 35, 38, 100
    };
    const std::vector<Case> cases = {
        {0, 0, "GM", {"100-", "38-Acoustic Snare", "35-Acoustic Bass Drum", "24-"}},
        {25, 0, "GM", {"100-", "38-Acoustic Snare", "35-Acoustic Bass Drum", "24-"}},
        {0, 1, "GS STANDARD", {"100-", "38-Snare Drum 1", "35-Kick Drum 2", "24-"}},
        {8, 1, "GS ROOM", {}},
        {16, 1, "GS POWER", {}},
        {24, 1, "GS ELECTRONIC", {}},
        {25, 1, "GS TR-808", {}},
        {32, 1, "GS JAZZ", {}},
        {40, 1, "GS BRUSH", {}},
        {48, 1, "GS ORCHESTRA", {}},
        {56, 1, "GS SFX", {}},
        // No kit: an empty label, the GM kit's names.
        {1, 1, "", {"100-", "38-Acoustic Snare", "35-Acoustic Bass Drum", "24-"}},
        {127, 2, "", {}},
    };
    for (const Case& c : cases) {
        // Program and variation combined into one number for the trace, for example 25001 for
        // program 25 with variation 1.
        SCOPED_TRACE(c.program * 1000 + c.variation);
        LineRecord l = Valued(Chord(kQuarterNote, {24, 35, 38, 100}));
        l.program = static_cast<std::uint8_t>(c.program);
        l.bankVariation = static_cast<std::uint8_t>(c.variation);
        const auto d = EffectPaletteTexts(Song(kRhythmSong), l);
        EXPECT_EQ(d.label(491), c.label);
        // Every case yields four note texts. Cases with an empty notes list check only the first
        // and last.
        ASSERT_EQ(d.notes.size(), 4u);
        if (!c.notes.empty()) {
            EXPECT_EQ(d.notes, c.notes);
        }
        EXPECT_EQ(d.notes.front(), "100-");  // outside 27..88: no neighbouring kit's name
        EXPECT_EQ(d.notes.back(), "24-");
    }
}

}  // namespace
}  // namespace qor
