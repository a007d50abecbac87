/*
 * Draws trainer question notes from an injected random source and builds the lines those notes
 * play from. Each draw calls the source a fixed number of times in a fixed order, so a scripted
 * source gives a known note. The line builders start from the default song settings with the gate
 * time set to 100.
 */
#include "composer/voice/trainer_questions.h"

#include "composer/document/midi_helpers.h"

#include <array>
#include <chrono>
#include <random>
#include <utility>

namespace qor {

namespace {

constexpr std::array<int, 7> kWhiteKeys{0, 2, 4, 5, 7, 9, 11};

}  // namespace

TrainerRandom ClockSeededRandom() {
    auto engine = std::make_shared<std::minstd_rand>(
        static_cast<std::minstd_rand::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Because the engine is shared, every copy of the returned function advances the same
    // sequence.
    return [engine] { return static_cast<unsigned>((*engine)()); };
}

int AcceptedTrainerNote(int value, int fallback) {
    return value >= kTrainerLowestNote && value <= kTrainerHighestNote ? value : fallback;
}

int AskRangeNote(SingerRange& range, const TrainerRandom& random, bool* swapped) {
    const bool upsideDown = range.high < range.low;
    if (upsideDown) std::swap(range.low, range.high);
    if (swapped) *swapped = upsideDown;
    // Swapping first keeps the span positive: low 59 and high 72 give a span of 14, and a draw of
    // 20 gives 59 + 6 = 65.
    const auto span = static_cast<unsigned>(range.high - range.low + 1);
    return range.low + static_cast<int>(random() % span);
}

std::optional<int> AskEarNote(const EarOctaves& octaves, bool blackKeys, const TrainerRandom& random) {
    std::array<int, 3> bases{};
    unsigned ticked = 0;
    if (octaves.upper) bases[ticked++] = 72;
    if (octaves.middle) bases[ticked++] = 60;
    if (octaves.lower) bases[ticked++] = 48;
    if (ticked == 0) return std::nullopt;
    // The pitch class is drawn first, then the octave, as the user would hear them asked.
    const int pitchClass = blackKeys ? static_cast<int>(random() % 12) : kWhiteKeys[random() % kWhiteKeys.size()];
    // With middle and lower ticked the bases are {60, 48}. Draws of 3 and then 1 give white key 5
    // on base 48, which is note 53.
    return pitchClass + bases[random() % ticked];
}

int LetterPitchClass(char letter) {
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return 0;
    }
}

std::string NoteName(int n) {
    static constexpr std::array<char, 12> kLetters{'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};
    // Negative notes fold as well: 61 gives 1, "C#", and -1 gives 11, "B".
    const int p = ((n % 12) + 12) % 12;
    std::string name(1, kLetters[static_cast<std::size_t>(p)]);
    if (p == 1 || p == 3 || p == 6 || p == 8 || p == 10) name += '#';
    return name;
}

LineRecord TrainerBlankLine() {
    SongSettings s = DefaultSongSettings();
    s.gateTime = 100;
    LineRecord line{};
    InitLine(line, s);
    return line;
}

LineRecord TrainerNoteLine(int note) {
    LineRecord line = TrainerBlankLine();
    // The note set is emptied before the one note goes in, so the line holds only that note.
    line.kindDots = kHalfNote;
    NoteSetClear(line.notes);
    NoteSetAdd(note, line.notes);
    return line;
}

}  // namespace qor
