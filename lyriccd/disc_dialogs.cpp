/*
 * Formats and parses the "<NN> name" song entries and turns typed UTF-8 texts into the CP932 bytes
 * to store. OrderEditor edits the play order against the disc's entries. It keeps a selection only
 * while it is in range and sets changed_ on every edit. ok() turns the order's entries back into
 * track numbers through songEntryTrack.
 */
#include "lyriccd/disc_dialogs.h"

#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <cstdio>

namespace zelcdn {

namespace {

// The byte offset of character `chars` (0-based) of a UTF-8 text, or its size.
std::size_t charOffset(std::string_view utf8, std::size_t chars) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): in "é!" the two bytes of
    // é are one character, so charOffset(…, 1) is 2.
    std::size_t i = 0;
    while (chars > 0 && i < utf8.size()) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

}  // namespace

std::string songEntry(int track, std::string_view name) {
    char number[16];
    std::snprintf(number, sizeof number, "<%02d> ", track);
    return number + std::string(name);
}

int songEntryTrack(std::string_view entry) {
    const std::size_t from = charOffset(entry, 1);
    // Skips the first character and takes the next two. "<05> x" gives "05", so 5; "<5> x" gives
    // "5>", so 0.
    const std::string_view digits = entry.substr(from, charOffset(entry.substr(from), 2));
    if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') return 0;
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

std::expected<std::string, UserTextRefusal> storedUserText(std::string_view loaded, std::string_view utf8) {
    auto cp932 = platform::text::editedToCp932(loaded, platform::profile::stripLineBreaks(utf8));
    if (!cp932) return std::unexpected(UserTextRefusal::NotCp932);
    // The length limit applies only to changed texts, so an over-long text that is left as loaded
    // is stored as it stands.
    if (cp932->size() > kUserTextLimit && *cp932 != loaded) return std::unexpected(UserTextRefusal::TooLong);
    return std::move(*cp932);
}

std::string userTextTooLongMessage(std::string_view box) {
    return std::string(box) + "が長すぎます。\n半角 " + std::to_string(kUserTextLimit) + " 文字、全角 " +
           std::to_string(kUserTextLimit / 2) + " 文字までで入力して下さい。";
}

std::string orderFullMessage() { return std::to_string(kMaxTracks) + "曲以上選択できません"; }

OrderEditor::OrderEditor(std::vector<std::string> discEntries, std::vector<std::string> orderEntries)
    : disc_(std::move(discEntries)), order_(std::move(orderEntries)) {}

void OrderEditor::selectDisc(std::optional<int> index) {
    // A negative or too-large index clears the selection instead of being clamped.
    discChoice_ = index && *index >= 0 && *index < static_cast<int>(disc_.size()) ? index : std::nullopt;
}

void OrderEditor::selectOrder(std::optional<int> index) {
    orderChoice_ = index && *index >= 0 && *index < static_cast<int>(order_.size()) ? index : std::nullopt;
}

std::optional<std::string> OrderEditor::add() {
    if (!discChoice_) return kAddWhatMessage;
    // The selection is checked first, so with no selection and a full order the choose message
    // wins.
    if (order_.size() >= static_cast<std::size_t>(kMaxTracks)) return orderFullMessage();
    order_.push_back(disc_[static_cast<std::size_t>(*discChoice_)]);
    changed_ = true;
    return std::nullopt;
}

std::optional<std::string> OrderEditor::remove() {
    if (order_.empty()) return kNothingToDeleteMessage;
    if (!orderChoice_) return kDeleteWhatMessage;
    // The index is in range: selectOrder checked it against order_, and every erase or replace of
    // order_ resets it.
    order_.erase(order_.begin() + *orderChoice_);
    orderChoice_.reset();
    changed_ = true;
    return std::nullopt;
}

void OrderEditor::removeAll() {
    order_.clear();
    orderChoice_.reset();
    changed_ = true;
}

void OrderEditor::discOrder() {
    order_ = disc_;
    orderChoice_.reset();
    changed_ = true;
}

OrderEditor::Ok OrderEditor::ok() const {
    // An untouched editor reports Unchanged even when its order is empty.
    if (!changed_) return {Ok::Kind::Unchanged, {}, {}};
    if (order_.empty()) return {Ok::Kind::Refused, kChooseOneMessage, {}};
    PlayOrder o;
    o.count = static_cast<int>(order_.size());
    // PlayOrder entries are 1-based, so index 0 stays unused. An entry whose number cannot be read
    // stores track 0.
    for (std::size_t i = 0; i < order_.size(); ++i) o.entries[i + 1] = songEntryTrack(order_[i]);
    return {Ok::Kind::Changed, {}, o};
}

}  // namespace zelcdn
