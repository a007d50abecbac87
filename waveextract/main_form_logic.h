#pragma once
// The main window's plain rules: which commands each state offers (menuctl) and the texts of
// a find's list row.

#include "waveextract/wave_util.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace waveextract {

inline constexpr std::string_view kReadyText = "ﾚﾃﾞｨ";

// The enabled state of the commands that menuctl sets (the toolbar's "open" it never changes).
struct MenuStates {
    // File menu M_FS 0 clear, 1 open, 2 save; run menu M_RS 0 play, 1 pause, 2 stop, 4 property.
    bool clear = false, open = true, save = false, play = false, pause = false, stop = false, property = false;
    // Tools menu M_TS 0 batch search, 1 batch save, 3 options.
    bool batchSearch = true, batchSave = false, options = true;
    // Toolbar buttons.
    bool newButton = false, saveButton = false, playButton = false, pauseButton = false, stopButton = false,
         propertyButton = false;
    std::string_view panel1 = kReadyText;
    bool operator==(const MenuStates&) const = default;
};

// States: 0 nothing loaded, 1 finds shown and not playing, 2 playing, 3 paused. Another state
// number changes nothing. In state 1 batch save is switched on when the table has entries and
// otherwise left as it was.
MenuStates menuctl(int state, bool hasEntries, bool entrySelected, const MenuStates& present);

// Row texts of a find: the file's name part, ':' and the 1-based address in upper-case hex
// right-aligned in seven characters (its last seven digits); "WAVE", the padded channel name
// and the rate in kHz; the copy length.
std::string ListRowText(const FoundEntry& entry);
std::string ListTypeText(const FoundEntry& entry);
std::string ListSizeText(const FoundEntry& entry);

// The file a command-line argument names: empty for an empty argument, otherwise the argument
// taken against `startFolder` (the folder the program was started in) unless it is absolute.
// The bytes are kept as they are: blanks, and names that are not UTF-8.
std::string CommandLineFile(std::string_view argument, std::string_view startFolder);

// Samples per second as kHz in the pattern "###.##": no leading zeros, at most two decimals,
// the point always written ("8.", "22.05", "44.1"); halves round away from zero (11025 gives
// "11.03").
std::string RateKhzText(std::int32_t samplesPerSecond);

// Samples per second divided by 1000 as a plain decimal number ("22.05", "44.1", "8").
std::string PlainKhzText(std::int32_t samplesPerSecond);

// The property form's values, one a line, each ended by a line break: size, address, chunk
// tag, chunk size, form type, format tag, channels, rate, bytes per second, block align.
std::string PropertyValuesText(const FoundEntry& entry);
inline constexpr std::string_view kPropertyNamesText =
    "FileSize:\nAddress:\nChunkID:\nChunkSize:\nForm Type:\nFormat Type\nChannnels:\nSample Rate:\n"
    "AvgBytesPerSec:\nBlockAlign:\n";

}  // namespace waveextract
