/*
 * Turns a packed display style into the panels' order and places, pages and lights the direct
 * buttons, keeps a tip on screen, and splits a CP932 title into font runs. A style holds three
 * 2-bit ranks: mode panel in bits 4-5, DB panel in bits 2-3, title panel in bits 0-1; rank 3 is
 * topmost and 0 hidden. styleToLayout reads the order from the ranks, applyStyle toggles one
 * panel, and placePanels stacks the ordered panels below the toolbar. DirectButtons keeps the
 * list, page and lit slots between calls, so on, off and positionOf use the page set by the last
 * captions or showPage.
 */
#include "lcdcd/panel_layout.h"

#include <algorithm>

namespace qxcd {

namespace {

struct Ranks {
    int m, d, t;
};
// Example: style 57 is binary 111001, so m=3, d=2, t=1.
Ranks ranks(int style) { return {(style >> 4) & 3, (style >> 2) & 3, style & 3}; }
int styleOf(Ranks r) { return r.m * 16 + r.d * 4 + r.t; }

int& rankOf(Ranks& r, int panel) { return panel == kModePanel ? r.m : panel == kDbPanel ? r.d : r.t; }

bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::array<int, 3> styleToLayout(int style) {
    const Ranks r = ranks(style);
    // The rank-3 panel leads; the second place needs rank 2 and the third rank 1. Style 56 (m=3,
    // d=2, t=0) gives {1, 2, 0}.
    if (r.m == 3) {
        if (r.d == 2) return {1, 2, r.t == 1 ? 3 : 0};
        if (r.t == 2) return {1, 3, r.d == 1 ? 2 : 0};
        return {1, 0, 0};
    }
    if (r.d == 3) {
        if (r.m == 2) return {2, 1, r.t == 1 ? 3 : 0};
        if (r.t == 2) return {2, 3, r.m == 1 ? 1 : 0};
        return {2, 0, 0};
    }
    if (r.t == 3) {
        if (r.m == 2) return {3, 1, r.d == 1 ? 2 : 0};
        if (r.d == 2) return {3, 2, r.m == 1 ? 1 : 0};
        return {3, 0, 0};
    }
    // Without a rank-3 panel nothing shows, whatever the lower ranks hold.
    return {0, 0, 0};
}

bool styleShows(int style, int panel) {
    Ranks r = ranks(style);
    return rankOf(r, panel) > 0;
}

int applyStyle(int style, int panel) {
    Ranks r = ranks(style);
    int& own = rankOf(r, panel);
    // Adding takes the highest free rank: style 48 plus the DB panel gives d=2, style 56. Removing
    // moves each panel ranked below up by one: style 57 without the mode panel gives d=3, t=2,
    // style 14.
    if (own == 0) {
        // Appended below the panels shown.
        const auto taken = [&](int rank) { return r.m == rank || r.d == rank || r.t == rank; };
        own = !taken(3) ? 3 : !taken(2) ? 2 : 1;
    } else {
        const int removed = own;
        own = 0;
        for (int* other : {&r.m, &r.d, &r.t})
            if (*other > 0 && *other < removed) *other += 1;
    }
    return styleOf(r);
}

int modePanelHeight(int indicator, int current) {
    // Any other INDICATOR value keeps the present height.
    if (indicator == 0) return kModePanelCut;
    if (indicator == 1) return kModePanelHeight;
    return current;
}

PanelPlaces placePanels(const std::array<int, 3>& order, int indicator, int modeHeightNow) {
    PanelPlaces p;
    p.modeHeight = modePanelHeight(indicator, modeHeightNow);
    int y = kToolbarHeight;
    for (const int id : order) {
        // The order stops at the first 0, so hidden panels keep a nullopt top. Order {1, 2, 0}
        // with INDICATOR 1 puts the mode panel at 390 and the DB panel at 1545, with an inside
        // height of 1860.
        if (id < 1 || id > 3) break;
        p.top[static_cast<std::size_t>(id)] = y;
        y += id == kModePanel ? p.modeHeight : id == kDbPanel ? kDbPanelHeight : kTitlePanelHeight;
    }
    p.insideHeight = y;
    return p;
}

int DirectButtons::entries(const CdPlayerState& st) const {
    // Clamping keeps the page arithmetic and List_Track indexes within kMaxTracks.
    return std::clamp<int>(st.List_Count[static_cast<std::size_t>(list_)], 0, kMaxTracks);
}

void DirectButtons::reset() {
    for (int k = 0; k < kDirectButtons; ++k) {
        buttons_[static_cast<std::size_t>(k)] = {twoDigits(k + 1), false, false};
    }
    list_ = 0;
    page_ = 0;
    lastPage_ = 0;
    selectorShown_ = false;
}

void DirectButtons::captions(const CdPlayerState& st, int list) {
    list_ = std::clamp(list, 0, 2);
    page_ = 0;
    const int n = entries(st);
    for (int i = 1; i <= std::min(n, kDirectButtons); ++i) {
        buttons_[static_cast<std::size_t>(i - 1)] = {twoDigits(st.List_Track[static_cast<std::size_t>(i)][static_cast<std::size_t>(list_)]), true, false};
    }
    // On page 0, entry 1 is slot 0.
    on(st, 1);
    selectorShown_ = n > kDirectButtons;
    lastPage_ = n > 0 ? (n - 1) / kDirectButtons : 0;
}

void DirectButtons::showPage(const CdPlayerState& st, int list, int page) {
    list_ = std::clamp(list, 0, 2);
    const int n = entries(st);
    lastPage_ = n > 0 ? (n - 1) / kDirectButtons : 0;
    selectorShown_ = n > kDirectButtons;
    page_ = std::clamp(page, 0, lastPage_);
    // With 45 entries the last page is 2; pages 0 and 1 show 20 buttons, page 2 shows 45 - 40 = 5.
    const int shown = n <= kDirectButtons ? n : page_ < lastPage_ ? kDirectButtons : n - kDirectButtons * page_;
    for (int k = 0; k < kDirectButtons; ++k) {
        DirectButton& b = buttons_[static_cast<std::size_t>(k)];
        if (k < shown) {
            b.caption = twoDigits(st.List_Track[static_cast<std::size_t>(kDirectButtons * page_ + k + 1)][static_cast<std::size_t>(list_)]);
            b.visible = true;
        } else {
            b.visible = false;
        }
        b.lit = false;
    }
    const int cur = st.Cur_Pos;
    // Cur_Pos 23 lies on page 1 and lights slot 2.
    if (cur >= 1 && (cur - 1) / kDirectButtons == page_) on(st, cur);
}

void DirectButtons::light(const CdPlayerState& st, int pos, bool lit) {
    const int n = entries(st);
    int slot;
    // Positions off the page shown, or outside the 20 slots, are ignored.
    if (n <= kDirectButtons) {
        slot = pos - 1;
    } else {
        if (pos < kDirectButtons * page_ + 1 || pos > kDirectButtons * page_ + kDirectButtons) return;
        slot = pos - (kDirectButtons * page_ + 1);
    }
    if (slot < 0 || slot >= kDirectButtons) return;
    buttons_[static_cast<std::size_t>(slot)].lit = lit;
}

int DirectButtons::positionOf(const CdPlayerState& st, int slot) const {
    // The inverse of light's mapping: slot 2 on page 1 is position 23.
    return entries(st) <= kDirectButtons ? slot + 1 : slot + kDirectButtons * page_ + 1;
}

int tipLeft(int left, int tipWidth, int screenWidth) {
    // Example: left 900, tip width 200, screen width 1000 gives 800.
    if (left + tipWidth > screenWidth) return screenWidth - tipWidth;
    return std::max(left, 0);
}

std::vector<FontRun> splitForFonts(std::string_view cp932) {
    std::vector<FontRun> runs;
    for (std::size_t i = 0; i < cp932.size();) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        // A lead byte at the end of the string is taken alone. Byte pairs and bytes 160..223 go to
        // the J set, and runs of the same set are merged.
        const std::size_t n = leadByte(c) && i + 1 < cp932.size() ? 2 : 1;
        const bool j = n == 2 || (c >= 160 && c <= 223);
        if (runs.empty() || runs.back().doubleByteSet != j) runs.push_back({j, {}});
        runs.back().bytes.append(cp932.substr(i, n));
        i += n;
    }
    return runs;
}

}  // namespace qxcd
