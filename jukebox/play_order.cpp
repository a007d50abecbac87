#include "jukebox/play_order.h"

#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "jukebox/text_util.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace jukebox {
namespace {

// A pool line once checked and split, by where it stands: eight bytes however long the line.
struct Candidate {
    LineStart start = 0;
    std::uint8_t list = 0;   // whose text
    std::int8_t feel = -1;   // 0..2, or -1 for any feel that never enters
    bool marked = false;
    bool copy = false;       // the second entry of an L song: its line with feel "1"
};

// The texts of list 0 and list 1, which the candidates point into.
class Pool {
public:
    Pool(const ListText& list0, const ListText& list1) : lists_{&list0, &list1} {}
    std::string_view line(const Candidate& c) const { return lists_[c.list]->lineAt(c.start); }
    std::string orderLine(const Candidate& c) const {
        if (!c.copy) return std::string(line(c));
        ListLineView l = viewListLine(line(c));
        return joinListLine(l.name, l.path, l.vol, "1");
    }
    // Splits the lines that can play into candidates, in pool sequence; sets the others aside.
    std::vector<Candidate> candidates(int n, std::array<BadLines, 2>& skipped) const;

private:
    const ListText* lists_[2];
};

// Removes entry i in O(1). The draw picks uniformly among what is left, so the position the
// last entry moves to does not change which orders can come out or how likely each is.
template <typename T>
void removeAt(std::vector<T>& v, std::size_t i) {
    if (i + 1 != v.size()) v[i] = std::move(v.back());
    v.pop_back();
}

bool entersOrder(int feel) { return feel >= 0 && feel <= 2; }

std::vector<Candidate> Pool::candidates(int n, std::array<BadLines, 2>& skipped) const {
    std::vector<Candidate> out;
    std::vector<std::uint8_t> sequence;  // list n, or list 1 then list 0
    if (n == 1 || n == 2) sequence.push_back(1);
    if (n == 0 || n == 2) sequence.push_back(0);
    for (std::uint8_t list : sequence) {
        lists_[list]->forEachLine([&](std::string_view line, LineStart start) {
            // Every line is used as read: fields after the fourth are ignored, and only a line
            // without a feel that is a number (too few fields among them) cannot play.
            ListLineView l = viewListLine(line);
            auto feel = feelValue(l.feel);
            if (!feel) {
                skipped[list].add(*lists_[list], line, start);
                return;
            }
            out.push_back({start, list, static_cast<std::int8_t>(entersOrder(*feel) ? *feel : -1),
                           isNewSongMarked(l.name), false});
        });
    }
    return out;
}

// Appends `lines` to the order sorted as a list sorts.
void appendSorted(std::vector<std::string_view> lines, std::vector<std::string>& order) {
    std::sort(lines.begin(), lines.end(), listOrderLess);
    order.reserve(order.size() + lines.size());
    for (std::string_view l : lines) order.emplace_back(l);
}

// The draw works on the pool's eight-byte entries only; the order's strings are made
// afterwards in one pass (appendDrawn), so the draw itself stays within the pool.
std::vector<Candidate> randomDraw(std::vector<Candidate> pool, OrderKind kind, RandomSource& random) {
    std::vector<Candidate> drawn;
    // L enters twice, everything else at most once.
    drawn.reserve(pool.size() + static_cast<std::size_t>(std::ranges::count(pool, std::int8_t{0}, &Candidate::feel)));
    while (!pool.empty()) {
        auto c = static_cast<std::size_t>(random.below(static_cast<int>(pool.size())));
        const Candidate picked = pool[c];
        if (kind == OrderKind::NEW && picked.marked) {
            removeAt(pool, c);
            continue;
        }
        switch (picked.feel) {
        case 0: {
            drawn.push_back(picked);
            Candidate again = picked;
            again.feel = 1;
            again.copy = true;
            pool.push_back(again);
            break;
        }
        case 1:
            drawn.push_back(picked);
            break;
        case 2:
            if (random.below(10) < 5) drawn.push_back(picked);
            break;
        default:
            break;
        }
        removeAt(pool, c);
    }
    return drawn;
}

void appendDrawn(const Pool& texts, const std::vector<Candidate>& drawn, std::vector<std::string>& order) {
    order.reserve(order.size() + drawn.size());
    for (const Candidate& c : drawn) order.push_back(texts.orderLine(c));
}

void shuffleByDraw(std::vector<std::string>& lines, RandomSource& random) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    while (!lines.empty()) {
        auto c = static_cast<std::size_t>(random.below(static_cast<int>(lines.size())));
        out.push_back(std::move(lines[c]));
        removeAt(lines, c);
    }
    lines = std::move(out);
}

void fillDisplay(PlayOrder& o) {
    o.display.clear();
    o.display.reserve(o.lines.size());
    for (const std::string& l : o.lines) o.display.push_back(displayLine(l));
}

}  // namespace

std::string_view playModeName(int mode) {
    static constexpr std::string_view names[] = {"LIST0", "LIST1", "2LIST", "PROG", "ARTS", "EASY"};
    return (mode >= 0 && mode <= 5) ? names[mode] : std::string_view();
}

std::string_view playModeLabel(int mode) {
    static constexpr std::string_view labels = "LS0LS12LSPRGARTESY";
    return (mode >= 0 && mode <= 5) ? labels.substr(static_cast<std::size_t>(mode) * 3, 3) : std::string_view();
}

std::string_view orderName(int order) {
    static constexpr std::string_view names[] = {"NOR", "NEW", "RND"};
    return (order >= 0 && order <= 2) ? names[order] : std::string_view();
}

SeededRandom SeededRandom::fromClock() {
    return SeededRandom(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

int SeededRandom::below(int n) {
    if (n <= 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

PlayOrder BuildPlayOrder(int n, const ListText& list0, const ListText& list1, int order, RandomSource& random) {
    PlayOrder result;
    result.OrderListNo = n;
    const Pool texts(list0, list1);
    std::vector<Candidate> candidates = texts.candidates(n, result.skippedLines);
    std::vector<std::string_view> first;  // the sorted part of the order
    if (static_cast<OrderKind>(order) != OrderKind::RND) first.reserve(candidates.size());
    switch (static_cast<OrderKind>(order)) {
    case OrderKind::NEW:
        for (const Candidate& c : candidates)
            if (c.marked && entersOrder(c.feel)) first.push_back(texts.line(c));
        appendSorted(std::move(first), result.lines);
        appendDrawn(texts, randomDraw(std::move(candidates), OrderKind::NEW, random), result.lines);
        break;
    case OrderKind::RND:
        appendDrawn(texts, randomDraw(std::move(candidates), OrderKind::RND, random), result.lines);
        break;
    default:  // NOR
        for (const Candidate& c : candidates) {
            if (!entersOrder(c.feel)) continue;
            // The mark goes; the rest of the line stays whole (a long path must not be cut).
            std::string_view line = texts.line(c);
            first.push_back(c.marked ? line.substr(3) : line);
        }
        appendSorted(std::move(first), result.lines);
        break;
    }
    fillDisplay(result);
    return result;
}

int CurrentBandList(std::string_view timband, const std::array<int, 6>& programme, int hour) {
    if (timband.size() != 12) return 0;
    int h[6];
    for (std::size_t i = 0; i < 6; ++i)
        h[i] = std::clamp(parseIntText(timband.substr(i * 2, 2)).value_or(0), 0, 24);
    struct Band { int from, to, list; };
    const Band bands[] = {
        {0, h[0] - 1, programme[5]}, {h[0], h[1] - 1, programme[0]}, {h[1], h[2] - 1, programme[1]},
        {h[2], h[3] - 1, programme[2]}, {h[3], h[4] - 1, programme[3]}, {h[4], h[5] - 1, programme[4]},
        {h[5], 23, programme[5]},
    };
    int result = 0;
    for (const Band& b : bands)
        if (hour >= b.from && hour <= b.to) result = b.list;
    return result;
}

EasyList PrepareEasyList(std::string_view folder, const std::vector<std::string>& entries, int order,
                         RandomSource& random) {
    EasyList out;
    if (folder.empty()) {
        out.status = EasyList::Status::NoFolder;
        return out;
    }
    std::vector<std::string> pool;
    for (const std::string& name : entries)
        if (isMidiFileName(name)) pool.push_back(std::string(folder) + name);
    if (pool.empty()) {
        out.status = EasyList::Status::NoFiles;
        return out;
    }
    if (static_cast<OrderKind>(order) == OrderKind::RND) shuffleByDraw(pool, random);
    else sortListLines(pool);
    out.order.lines = std::move(pool);
    for (std::size_t i = 0; i < out.order.lines.size(); ++i)
        out.order.display.push_back(folderDisplayLine(i, out.order.lines[i]));
    return out;
}

namespace {

// The lines of a list that can play, by where they begin and how long their names are: the
// artist search runs once per picked artist, so the lines are checked and split only once.
struct Playable {
    LineStart start;
    std::uint32_t nameBytes;
};

std::vector<Playable> playableLines(const ListText& list) {
    std::vector<Playable> out;
    list.forEachLine([&](std::string_view line, LineStart start) {
        ListLineView l = viewListLine(line);
        auto feel = feelValue(l.feel);
        if (feel && entersOrder(*feel)) out.push_back({start, static_cast<std::uint32_t>(l.name.size())});
    });
    return out;
}

void collect(const ListText& list, const std::vector<Playable>& lines, std::string_view artist,
             std::vector<std::string>& order) {
    const std::string key = "by " + std::string(artist);
    for (const Playable& p : lines)
        if (platform::text::findText(list.bytes().substr(p.start, p.nameBytes), key) != std::string_view::npos)
            order.emplace_back(list.lineAt(p.start));
}

}  // namespace

void CollectArtistSongs(const ListText& list, std::string_view artist, std::vector<std::string>& order) {
    collect(list, playableLines(list), artist, order);
}

PlayOrder BuildArtistOrder(const ListText* list0, const ListText* list1, const std::vector<std::string>& artists,
                           int order, RandomSource& random) {
    PlayOrder result;
    for (const ListText* list : {list0, list1}) {
        if (!list) continue;
        const std::vector<Playable> playable = playableLines(*list);
        for (const std::string& artist : artists) collect(*list, playable, artist, result.lines);
    }
    if (static_cast<OrderKind>(order) == OrderKind::NEW) sortListLines(result.lines);
    else if (static_cast<OrderKind>(order) == OrderKind::RND) shuffleByDraw(result.lines, random);
    fillDisplay(result);
    return result;
}

std::string displayLine(std::string_view orderLine) {
    ListLineView l = viewListLine(orderLine);
    auto feel = feelValue(l.feel);
    std::string out;
    out.reserve(l.vol.size() + l.name.size() + 3);
    out.append(1, feelLetter(feel ? *feel : -1)).append(" ").append(l.vol).append(" ").append(l.name);
    return out;
}

std::string folderDisplayLine(std::size_t index, std::string_view path) {
    char number[24];
    std::snprintf(number, sizeof number, "%3.3zu", index + 1);
    return std::string(number) + " " + std::string(path);
}

}  // namespace jukebox
