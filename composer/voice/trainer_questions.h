#pragma once
// The singing trainers' questions and names: which note a question asks (from the singer's
// range, or from the ear trainer's octaves), the hint's note, the line record a question note
// plays from, and the ear trainer's answers and note names.
//
// Plain functions over an injected random source; any thread.

#include "composer/document/line_record.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qor {

// A source of non-negative random numbers (the dialogs seed one from the clock; tests script it).
using TrainerRandom = std::function<unsigned()>;
TrainerRandom ClockSeededRandom();

// --- Vocal basics ------------------------------------------------------------------------------

// The singer's range and own C as the settings file holds them: notes 24..95, else the default.
inline constexpr int kTrainerLowestNote = 24;
inline constexpr int kTrainerHighestNote = 95;
inline constexpr int kDefaultUserDo = 60;
inline constexpr int kDefaultRangeLow = 59;
inline constexpr int kDefaultRangeHigh = 72;
int AcceptedTrainerNote(int value, int fallback);

struct SingerRange {
    int low = kDefaultRangeLow;
    int high = kDefaultRangeHigh;
};
// The next question's note, low + random mod (high - low + 1); a range given upside down is
// swapped first (true in `swapped`).
int AskRangeNote(SingerRange& range, const TrainerRandom& random, bool* swapped = nullptr);

// --- Ear training ------------------------------------------------------------------------------

// The octave boxes "1ｵｸﾀｰﾌﾞ上", "Middle C", "1ｵｸﾀｰﾌﾞ下" in that order, with bases 72, 60, 48.
struct EarOctaves {
    bool upper = false;
    bool middle = true;
    bool lower = false;
};
// The next question's note: a white key (or any key with `blackKeys`) in one of the ticked
// octaves; nullopt when none is ticked.
std::optional<int> AskEarNote(const EarOctaves& octaves, bool blackKeys, const TrainerRandom& random);
// The hint: the C at the bottom of the question's octave.
constexpr int HintNote(int question) { return question / 12 * 12; }

// The answer letters C D E F G A B as pitch classes 0 2 4 5 7 9 11.
int LetterPitchClass(char letter);
// The name of an answer or note: the letter, with "#" for a raised one ("B#" is 12, shown "C").
std::string NoteName(int n);
// An answer is right when it names the question's pitch class ("B#" is C, "E#" is F); the
// octave does not count.
constexpr bool IsAnswerRight(int answer, int question) { return ((answer % 12) + 12) % 12 == ((question % 12) + 12) % 12; }

// --- The played line ---------------------------------------------------------------------------

// A question's line: tempo 120, no value, empty note set, program 0, velocity 64, pan 64,
// modulation 0, hold 0, reverb 40, chorus 0, pitch bend 0, gate 100 %, bank 0, volume 127, no
// curves.
LineRecord TrainerBlankLine();
// The same as a half note holding only `note`.
LineRecord TrainerNoteLine(int note);

}  // namespace qor
