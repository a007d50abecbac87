#include "jukebox/play_order.h"

#include "jukebox/list_line.h"
#include "jukebox/text_util.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace jukebox {
namespace {

// A pool line with its feel, once split.
struct Candidate {
    std::string line;
    int feel = 0;
    bool marked = false;
};

// Removes entry i in O(1). The draw picks uniformly among what is left, so the position the
// last entry moves to does not change which orders can come out or how likely each is.
template <typename T>
void removeAt(std::vector<T>& v, std::size_t i) {
    if (i + 1 != v.size()) v[i] = std::move(v.back());
    v.pop_back();
}

bool entersOrder(int feel) { return feel >= 0 && feel <= 2; }

// Splits the lines the loader would accept; counts the others.
std::vector<Candidate> candidatesOf(std::vector<std::string>& pool, std::size_t& skipped) {
    std::vector<Candidate> out;
    out.reserve(pool.size());
    for (std::string& line : pool) {
        if (!CheckListLine(line)) {
            ++skipped;
            continue;
        }
        ListLineView l = viewListLine(line);
        auto feel = feelValue(l.feel);
        if (!feel) {
            ++skipped;
            continue;
        }
        bool marked = isNewSongMarked(l.name);
        out.push_back({std::move(line), *feel, marked});
    }
    return out;
}

void randomDraw(std::vector<Candidate> pool, OrderKind kind, RandomSource& random,
                std::vector<std::string>& order) {
    while (!pool.empty()) {
        auto c = static_cast<std::size_t>(random.below(static_cast<int>(pool.size())));
        Candidate& drawn = pool[c];
        if (kind == OrderKind::NEW && drawn.marked) {
            removeAt(pool, c);
            continue;
        }
        switch (drawn.feel) {
        case 0: {
            order.push_back(drawn.line);
            ListLineView l = viewListLine(drawn.line);
            Candidate again{joinListLine(l.name, l.path, l.vol, "1"), 1, drawn.marked};
            pool.push_back(std::move(again));
            break;
        }
        case 1:
            order.push_back(drawn.line);
            break;
        case 2:
            if (random.below(10) < 5) order.push_back(drawn.line);
            break;
        default:
            break;
        }
        removeAt(pool, c);  // pool[c] may have moved by push_back: index, not reference
    }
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

std::vector<std::string> poolForList(int n, const std::vector<std::string>& list0,
                                     const std::vector<std::string>& list1) {
    std::vector<std::string> pool;
    if (n == 1 || n == 2) pool = list1;
    if (n == 0 || n == 2) pool.insert(pool.end(), list0.begin(), list0.end());
    return pool;
}

PlayOrder BuildPlayOrder(int n, std::vector<std::string> pool, int order, RandomSource& random) {
    PlayOrder result;
    result.OrderListNo = n;
    std::vector<Candidate> candidates = candidatesOf(pool, result.skippedLines);
    switch (static_cast<OrderKind>(order)) {
    case OrderKind::NEW:
        for (const Candidate& c : candidates)
            if (c.marked && entersOrder(c.feel)) result.lines.push_back(c.line);
        sortListLines(result.lines);
        randomDraw(std::move(candidates), OrderKind::NEW, random, result.lines);
        break;
    case OrderKind::RND:
        randomDraw(std::move(candidates), OrderKind::RND, random, result.lines);
        break;
    default:  // NOR
        for (Candidate& c : candidates) {
            if (!entersOrder(c.feel)) continue;
            // The mark goes; the rest of the line stays whole (a long path must not be cut).
            result.lines.push_back(c.marked ? c.line.substr(3) : std::move(c.line));
        }
        sortListLines(result.lines);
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
        if (endsWithIgnoringCase(name, ".MID")) pool.push_back(std::string(folder) + name);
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

// The lines of a list that can play, with their names: the artist search runs once per
// picked artist, so the lines are checked and split only once.
struct Playable {
    const std::string* line;
    std::string_view name;
};

std::vector<Playable> playableLines(const std::vector<std::string>& listLines) {
    std::vector<Playable> out;
    out.reserve(listLines.size());
    for (const std::string& line : listLines) {
        if (!CheckListLine(line)) continue;
        ListLineView l = viewListLine(line);
        auto feel = feelValue(l.feel);
        if (feel && entersOrder(*feel)) out.push_back({&line, l.name});
    }
    return out;
}

void collect(const std::vector<Playable>& lines, std::string_view artist, std::vector<std::string>& order) {
    const std::string key = "by " + std::string(artist);
    for (const Playable& p : lines)
        if (p.name.find(key) != std::string_view::npos) order.push_back(*p.line);
}

}  // namespace

void CollectArtistSongs(const std::vector<std::string>& listLines, std::string_view artist,
                        std::vector<std::string>& order) {
    collect(playableLines(listLines), artist, order);
}

PlayOrder BuildArtistOrder(const std::vector<std::string>* list0, const std::vector<std::string>* list1,
                           const std::vector<std::string>& artists, int order, RandomSource& random) {
    PlayOrder result;
    for (const auto* list : {list0, list1}) {
        if (!list) continue;
        std::vector<Playable> playable = playableLines(*list);
        for (const std::string& artist : artists) collect(playable, artist, result.lines);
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
