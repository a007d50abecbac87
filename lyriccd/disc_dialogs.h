#pragma once
// The rules of the disc dialogs without their windows: the song entries "<%02d> %s" (the
// track read back from characters 2-3), the names typed for them, and the play-order editor
// (at most kMaxTracks entries, a track may stand several times, the remembered selections, the
// changed flag and the OK rules). Texts are UTF-8, those to store CP932.

#include "lyriccd/disc_file.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelcdn {

// Titles, artists and song names are kept to this many CP932 bytes.
inline constexpr std::size_t kUserTextLimit = 79;

// "<%02d> " + name.
std::string songEntry(int track, std::string_view name);
// The track of an entry from its 2nd and 3rd characters; 0 when they are no number.
int songEntryTrack(std::string_view entry);
// Why a typed title, artist or song name cannot be stored.
enum class UserTextRefusal {
    NotCp932,  // CP932 cannot hold what was typed
    TooLong,   // longer than kUserTextLimit bytes: cut, it would be stored as another text
};
// A text typed over `loaded` (CP932 bytes) as it will be stored, in CP932: line breaks as
// blanks, the parts left as loaded in their loaded bytes (platform::text::editedToCp932). A text
// left as loaded is taken as it stands.
std::expected<std::string, UserTextRefusal> storedUserText(std::string_view loaded, std::string_view utf8);
// What a box named `box` (as its label reads) says of a text too long to store (UTF-8).
std::string userTextTooLongMessage(std::string_view box);

// Messages of the play-order dialog.
inline constexpr const char* kAddWhatMessage = "追加する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。";
inline constexpr const char* kDeleteWhatMessage = "削除する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。";
inline constexpr const char* kNothingToDeleteMessage = "これ以上、削除できません";
inline constexpr const char* kChooseOneMessage = "１曲以上選んで下さい";
// "%d曲以上選択できません" with kMaxTracks.
std::string orderFullMessage();
// Shown when a typed text holds characters CP932 cannot hold.
inline constexpr const char* kNotCp932Message = "この文字はﾌｧｲﾙに保存できません。";

class OrderEditor {
public:
    // The disc's tracks and the current order, as entries.
    OrderEditor(std::vector<std::string> discEntries, std::vector<std::string> orderEntries);

    // A selection in either list (nullopt: cancelled); out-of-range indices forget it.
    void selectDisc(std::optional<int> index);
    void selectOrder(std::optional<int> index);

    // Each gives the message to show, or nullopt when it was done.
    std::optional<std::string> add();
    std::optional<std::string> remove();
    void removeAll();
    void discOrder();

    struct Ok {
        enum class Kind { Unchanged, Refused, Changed } kind;
        std::string message;  // Refused
        PlayOrder order;      // Changed
    };
    Ok ok() const;

    const std::vector<std::string>& discEntries() const { return disc_; }
    const std::vector<std::string>& orderEntries() const { return order_; }
    std::optional<int> discSelection() const { return discChoice_; }
    std::optional<int> orderSelection() const { return orderChoice_; }
    bool changed() const { return changed_; }

private:
    std::vector<std::string> disc_;
    std::vector<std::string> order_;
    std::optional<int> discChoice_;
    std::optional<int> orderChoice_;
    bool changed_ = false;
};

}  // namespace zelcdn
