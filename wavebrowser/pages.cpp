/*
 * Pure functions that turn a folder's file list and page number into the twelve names, the counter
 * texts and the state of the page buttons that MainFormLogic shows; none of them keeps any state.
 */
#include "wavebrowser/pages.h"

namespace pelnix {

PageNames pageNames(const std::vector<std::string>& files, int page) {
    PageNames names;
    if (page < 1) return names;
    // For page 2, first is 12, so files 12 to 23 are taken; slots past the end of the list stay
    // empty.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kSlotsPerPage;
    for (std::size_t i = 0; i < names.size() && first + i < files.size(); ++i) names[i] = files[first + i];
    return names;
}

std::string numberWithSign(long value) {
    // 40 gives " 40" and -3 gives "-3".
    std::string text = value < 0 ? std::string() : std::string(1, ' ');
    text += std::to_string(value);
    return text;
}

std::string firstPageCounter(long count) {
    std::string text = "1 / ";
    text += numberWithSign(count);
    return text;
}

std::string pageCounter(int page, long count) {
    // For page 2 with 40 files this gives " 13 / 40". The count has no leading blank here, unlike
    // firstPageCounter's.
    std::string text = numberWithSign(static_cast<long>(page - 1) * kSlotsPerPage + 1);
    text += " / ";
    text += std::to_string(count);
    return text;
}

PageButtons buttonsAfterListing(long count) {
    return count > kSlotsPerPage ? PageButtons::NextOnly : PageButtons::BothOff;
}

PageButtons buttonsAfterNext(int page, long count) {
    // With 40 files, page 3 covers up to 36 < 40 and gives BothOn; page 4 covers 48, not below 40,
    // and gives PreviousOnly.
    return static_cast<long>(page) * kSlotsPerPage < count ? PageButtons::BothOn : PageButtons::PreviousOnly;
}

PageButtons buttonsAfterPrevious(int page) { return page <= 1 ? PageButtons::NextOnly : PageButtons::BothOn; }

}  // namespace pelnix
