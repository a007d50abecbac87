#pragma once
// One line of a song list (`PlayListLine`): name TAB path TAB vol TAB feel, CP932 bytes.
// Also the new-song marks, the artist of a name, and the title of a new entry.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

struct PlayListLine {
    std::string name;  // display name, may begin with a new-song mark and carry "by <artist>"
    std::string path;  // the Standard MIDI File, CP932 bytes as stored in the list
    std::string vol;   // volume offset "+0".."+5", "-1".."-5"
    std::string feel;  // "0" L, "1" M, "2" S, "3" R
};

// Feel values.
enum class Feel { L = 0, M = 1, S = 2, R = 3 };

// "LMSR": the letter of feel 0..3; '?' for anything else.
char feelLetter(int feel);
// The list editor's label of a feel, UTF-8 for the window.
std::string_view feelLabel(Feel feel);
inline constexpr std::string_view kFeelHint = "再生確率（L=200/M=100/S=50/R=0%）";

// Longest text kept after a mark is removed (CP932 bytes).
inline constexpr std::size_t kMarkedTextMax = 255;

// True when the line has exactly three TABs and no other byte below 0x20.
bool CheckListLine(std::string_view line);

// Fills the outputs that the line reaches; the others keep their values:
// no TAB -> nothing; name only when no second TAB; name and path, vol "+0" when no third TAB;
// otherwise vol, and feel = the fourth field up to a further TAB, or "1" when it is empty.
void SplitListLine(std::string_view line, std::string& name, std::string& path, std::string& vol,
                   std::string& feel);
// SplitListLine into empty fields.
PlayListLine splitListLine(std::string_view line);
// The same without copies: views into `line` (or the literals "+0" and "1" where SplitListLine
// sets them), empty where the line does not reach.
struct ListLineView {
    std::string_view name, path, vol, feel;
};
ListLineView viewListLine(std::string_view line);

// name TAB path TAB vol TAB feel
std::string joinListLine(std::string_view name, std::string_view path, std::string_view vol,
                         std::string_view feel);

// Whether the first three bytes occur in "!1 !2 !3 " (so "1 !" and " !2" count too).
bool isNewSongMarked(std::string_view text);
// A marked text without its first three bytes, at most kMarkedTextMax bytes (never splitting a
// double-byte character); an unmarked text unchanged.
std::string withoutNewSongMark(std::string_view text);
// The ageing key of the list editor: "!1 " -> "!2 " -> "!3 " -> no mark; other names unchanged.
std::string agedNewSongMark(std::string_view name);

// The word after the first "by " (case-sensitive), up to the next blank; nullopt without "by ".
std::optional<std::string> ArtistOf(std::string_view name);

// Feel as a number when the field is a whole number, else nullopt.
std::optional<int> feelValue(std::string_view feel);

// Display name for a new entry: the first text event or track name found in the file's first
// 256 bytes (whichever stands first), control bytes removed; the file name when there is none
// or it is only blanks. `listPath` is the path as stored in the list (CP932).
std::string ReadSmfTitle(std::string_view listPath);
// The same over bytes already read; `fileName` is the fallback.
std::string smfTitleFromBytes(std::string_view head, std::string_view fileName);

// New list line for a MIDI file: "!1 " + title, the path, "+0", feel "1"; nullopt when the
// path holds a TAB or another control byte, which no list line can carry.
std::optional<std::string> newSongLine(std::string_view listPath);

// The last component of a list path (after the last '/').
std::string fileNameOf(std::string_view listPath);

}  // namespace jukebox
