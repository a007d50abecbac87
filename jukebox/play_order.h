#pragma once
// Play modes and the building of a play order: which songs enter it (one list, both lists,
// the list of the current time band, chosen artists, the MIDI files of a folder) and in what
// sequence (by name, new songs first, or random weighted by feel). Pure: list contents, the
// folder listing, the hour and the random source come from the caller.

#include "jukebox/list_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

enum class PlayMode { List0 = 0, List1 = 1, BothLists = 2, Programme = 3, Artists = 4, Folder = 5 };
enum class OrderKind { NOR = 0, NEW = 1, RND = 2 };

std::string_view playModeName(int mode);   // "LIST0", "LIST1", "2LIST", "PROG", "ARTS", "EASY"
std::string_view playModeLabel(int mode);  // "LS0", "LS1", "2LS", "PRG", "ART", "ESY"
std::string_view orderName(int order);     // "NOR", "NEW", "RND"

// Notices of the builders (UTF-8).
inline constexpr std::string_view kPreparingNotice = ".. Preparations for Play";
inline constexpr std::string_view kPlayCancelledNotice = ".. 再生を中止しました";
inline constexpr std::string_view kNoFilesNotice = ".. ファイルが選択されてない";

// Uniform integers; the window seeds one from the clock at every Play request.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in 0..n-1; n >= 1.
    virtual int below(int n) = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    static SeededRandom fromClock();
    int below(int n) override;

private:
    std::mt19937_64 engine_;
};

struct PlayOrder {
    std::vector<std::string> lines;    // list lines (list, programme, artist modes) or paths (folder)
    std::vector<std::string> display;  // the play-list window's lines, one per order line
    int OrderListNo = 0;               // 0, 1 or 2 (both) in the list and programme modes
    // Malformed lines left out (see BuildPlayOrder), by list: starts in that list's text.
    std::array<BadLines, 2> skippedLines;
};

// BuildPlayOrder for n = 0, 1 or 2 over its pool: list n, or for n = 2 list 1's lines
// followed by list 0's (a list the pool does not use may be empty). Every line is used as read,
// fields after the fourth ignored; only a line whose feel is not a whole number (a line of too
// few fields among them) is skipped and set aside for the caller to report. Of the others only
// feel 0, 1 and 2 can enter.
//   NOR: every line with feel 0..2 once, a new-song mark removed from its name, sorted.
//   NEW: the marked lines first (sorted, marks kept), then the random draw over the others.
//   RND: the random draw over all lines.
// The random draw takes pool lines at random until none is left: L enters and goes back into
// the pool as M (so it enters twice), M enters, S enters with probability 1/2, R never.
PlayOrder BuildPlayOrder(int n, const ListText& list0, const ListText& list1, int order, RandomSource& random);

// The list (0 or 1) of the time band holding `hour` (0..23). `timband` holds six two-digit
// start hours h0..h5 (a group that is not a number counts 0, hours beyond 24 count 24); bands
// h0..h1-1 -> programme[0], ..., h4..h5-1 -> programme[4], h5..23 and 0..h0-1 -> programme[5];
// every hour lies in some band, and where bands overlap (start hours not ascending) the later
// band wins. A `timband` of other than 12 characters gives 0.
int CurrentBandList(std::string_view timband, const std::array<int, 6>& programme, int hour);

// The folder mode. `folder` is the chosen folder ending in '/', or empty when none was chosen;
// `entries` are the folder's entry names in the order the system lists them.
struct EasyList {
    enum class Status { Ok, NoFolder, NoFiles };
    Status status = Status::Ok;
    PlayOrder order;
};
// Entries whose name matches "*.MID" (case ignored) become folder + name; RND shuffles them,
// NOR and NEW sort them by path. The display numbers them "%3.3d path".
EasyList PrepareEasyList(std::string_view folder, const std::vector<std::string>& entries, int order,
                         RandomSource& random);

// Appends to `order`, in list order, every line of `list` whose name holds "by " + artist
// (plain, case-sensitive) and whose feel is 0, 1 or 2; lines are used as read, as above.
void CollectArtistSongs(const ListText& list, std::string_view artist, std::vector<std::string>& order);
// The artist mode: list 0's songs artist by artist, then list 1's (a list whose file does not
// exist is passed as nullptr); NOR keeps that sequence, NEW sorts it, RND shuffles it.
PlayOrder BuildArtistOrder(const ListText* list0, const ListText* list1, const std::vector<std::string>& artists,
                           int order, RandomSource& random);

// The play-list window's line of an order line: feel letter, blank, vol, blank, name.
std::string displayLine(std::string_view orderLine);
// The folder mode's: the 1-based number "%3.3d", blank, the path.
std::string folderDisplayLine(std::size_t index, std::string_view path);

}  // namespace jukebox
