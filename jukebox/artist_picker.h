#pragma once
// The artist pick-up dialog's rules: the artists of both song lists (the first word after
// "by " in a song's name), the pick-up list in the sequence of picking, the songs of one artist,
// and the play order the choice makes. Texts are CP932 bytes.

#include "jukebox/list_text.h"
#include "jukebox/play_order.h"
#include "jukebox/settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace jukebox {

// Adds the artists of `list` to `artists`, each distinct text once (case counts).
void CollectArtists(const ListText& list, std::vector<std::string>& artists);

class ArtistPicker {
public:
    // Reads both list files and collects their artists, sorted when there are more than one.
    // A missing file is skipped; an unreadable one is skipped and its report (UTF-8) returned.
    std::vector<std::string> open(const Folders& folders);

    const std::vector<std::string>& artists() const { return artists_; }
    const std::vector<std::string>& picked() const { return picked_; }
    // Get: the artist of row `row` goes to the end of the pick-up list; false without one.
    bool get(std::size_t row);
    // Put: the picked artist of row `row` goes back, to its sorted place when the artists are
    // sorted; false without one.
    bool put(std::size_t row);
    // Scan: the names of the songs of artist row `row` in both lists, sorted.
    std::vector<std::string> songsOf(std::size_t row) const;
    // OK: the play order of the picked artists; nullopt when none is picked.
    std::optional<PlayOrder> order(int rndmode, RandomSource& random) const;

private:
    std::optional<ListText> lists_[2];
    std::vector<std::string> artists_;
    std::vector<std::string> picked_;
    bool sorted_ = false;
};

}  // namespace jukebox
