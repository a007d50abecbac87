/*
 * Gathers the artists of both song list files, moves them one at a time between the artist list
 * and the pick-up list, and turns the picked artists into a play order. `open` fills `lists_` and
 * `artists_`, empties `picked_` and decides `sorted_`. `get` and `put` move a single name between
 * `artists_` and `picked_`. `songsOf` and `order` read the lists that `open` kept.
 */
#include "jukebox/artist_picker.h"

#include "jukebox/list_line.h"
#include "jukebox/playback.h"
#include "jukebox/song_list.h"
#include "jukebox/text_util.h"

#include <algorithm>

namespace jukebox {

void CollectArtists(const ListText& list, std::vector<std::string>& artists) {
    // Only the text before the first tab counts as the song name; a line with no tab passes an
    // empty name to `ArtistOf`. The linear `find` keeps each artist text once, in first-seen
    // order.
    list.forEachLine([&](std::string_view line, LineStart) {
        const std::size_t tab = line.find('\t');
        const std::string_view name = tab == std::string_view::npos ? std::string_view{} : line.substr(0, tab);
        auto artist = ArtistOf(name);
        if (artist && std::find(artists.begin(), artists.end(), *artist) == artists.end())
            artists.push_back(std::move(*artist));
    });
}

std::vector<std::string> ArtistPicker::open(const Folders& folders) {
    std::vector<std::string> reports;
    artists_.clear();
    picked_.clear();
    for (int n = 0; n < 2; ++n) {
        // Resetting first means a file that fails this time leaves no list behind from an earlier
        // `open`.
        lists_[n].reset();
        const fs::path file = fileIn(n == 0 ? folders.ListFileFolder0 : folders.ListFileFolder1, listFileName(n));
        auto text = readListFile(file);
        if (!text) {
            // A missing file is skipped silently; any other read failure adds a report and the
            // list stays empty.
            if (text.error().kind != FileError::Kind::NotFound)
                reports.push_back(listReadErrorMessage(file, text.error().kind));
            continue;
        }
        lists_[n] = std::move(*text);
        CollectArtists(*lists_[n], artists_);
    }
    // Decided once here and kept by `get` and `put`: with zero or one artist, `put` appends
    // instead of searching for a sorted place.
    sorted_ = artists_.size() > 1;
    if (sorted_) sortListLines(artists_);
    return reports;
}

bool ArtistPicker::get(std::size_t row) {
    if (row >= artists_.size()) return false;
    picked_.push_back(std::move(artists_[row]));
    // Erasing keeps the remaining order, so a sorted `artists_` stays sorted for `put`'s binary
    // search.
    artists_.erase(artists_.begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

bool ArtistPicker::put(std::size_t row) {
    if (row >= picked_.size()) return false;
    std::string artist = std::move(picked_[row]);
    picked_.erase(picked_.begin() + static_cast<std::ptrdiff_t>(row));
    // `upper_bound` places the artist after any equal entries; e.g. putting "B" back into
    // {"A","C"} lands it between them.
    auto at = sorted_ ? std::upper_bound(artists_.begin(), artists_.end(), artist,
                                         [](const std::string& a, const std::string& b) { return listOrderLess(a, b); })
                      : artists_.end();
    artists_.insert(at, std::move(artist));
    return true;
}

std::vector<std::string> ArtistPicker::songsOf(std::size_t row) const {
    std::vector<std::string> names;
    if (row >= artists_.size()) return names;
    std::vector<std::string> lines;
    for (const auto& list : lists_)
        if (list) CollectArtistSongs(*list, artists_[row], lines);
    // Lines from both lists are gathered first, so the names come out sorted together rather than
    // list by list.
    for (const std::string& line : lines) names.push_back(splitListLine(line).name);
    sortListLines(names);
    return names;
}

std::optional<PlayOrder> ArtistPicker::order(int rndmode, RandomSource& random) const {
    if (picked_.empty()) return std::nullopt;
    // A list that `open` could not read is passed as nullptr.
    return BuildArtistOrder(lists_[0] ? &*lists_[0] : nullptr, lists_[1] ? &*lists_[1] : nullptr, picked_, rndmode,
                            random);
}

}  // namespace jukebox
