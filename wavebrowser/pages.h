#pragma once
// Pages of twelve name buttons: which files a page shows, the page counter texts and the state of
// the two page buttons.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pelnix {

inline constexpr int kSlotsPerPage = 12;  // three rows of four name buttons
using PageNames = std::array<std::string, kSlotsPerPage>;

// The states the page buttons take ("←" previous, "→" next).
enum class PageButtons {
    BothOff = 1,
    NextOnly = 2,
    PreviousOnly = 3,
    BothOn = 4,
};
constexpr bool previousOn(PageButtons s) { return s == PageButtons::PreviousOnly || s == PageButtons::BothOn; }
constexpr bool nextOn(PageButtons s) { return s == PageButtons::NextOnly || s == PageButtons::BothOn; }

// The names of page `page` (from 1): files numbered (page - 1) * 12 to page * 12 - 1, empty past the end.
PageNames pageNames(const std::vector<std::string>& files, int page);

// A number as the forms' run time writes it: a leading blank for a value that is not negative.
std::string numberWithSign(long value);

// The counter after a folder is chosen: "1 / " and the count with its leading blank ("1 /  40").
std::string firstPageCounter(long count);
// The counter after paging: the page's first file number with its leading blank, " / ", the count
// (" 13 / 40").
std::string pageCounter(int page, long count);

// Page buttons after a folder with `count` files is listed, after "→" and after "←" to `page`.
PageButtons buttonsAfterListing(long count);
PageButtons buttonsAfterNext(int page, long count);
PageButtons buttonsAfterPrevious(int page);

}  // namespace pelnix
