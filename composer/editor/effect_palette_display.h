#pragma once
// What the effect palette shows for one line: the instrument (or drum set, or the line's kind)
// and nine values in the labels 491..501, and the line's notes from the highest down.
//
// Qt-free; a plain function of the song's settings, the line and the end flag.

#include "composer/document/line_record.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kEffectLabelFirst = 491;  // instrument; 492..501 the values
inline constexpr int kEffectLabelCount = 11;
inline constexpr int kEffectNoteList = 319;

struct EffectPaletteDisplay {
    std::array<std::string, kEffectLabelCount> labels;  // UTF-8, label 491 + i
    std::vector<std::string> notes;                     // the list box, top to bottom

    const std::string& label(int id) const { return labels[static_cast<std::size_t>(id - kEffectLabelFirst)]; }
};

// "C", "C# Db", ... for a note number.
std::string_view MelodyNoteName(int note);

// `line` empty counts as the end of the song.
EffectPaletteDisplay EffectPaletteTexts(const SongSettings& settings, const std::optional<LineRecord>& line);

}  // namespace qor
