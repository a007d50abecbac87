#include "lcdcd/segments.h"

namespace qxcd {

namespace {

// The lit segments of each glyph; nullopt for codes without one.
std::optional<std::uint8_t> glyphSegments(int code) {
    switch (code) {
    case 0: return SegA | SegB | SegC | SegD | SegE | SegF;
    case 1: return SegB | SegC;
    case 2: return SegA | SegB | SegD | SegE | SegG;
    case 3: return SegA | SegB | SegC | SegD | SegG;
    case 4: return SegB | SegC | SegF | SegG;
    case 5: return SegA | SegC | SegD | SegF | SegG;
    case 6: return SegA | SegC | SegD | SegE | SegF | SegG;
    case 7: return SegA | SegB | SegC;
    case 8:
    case kGlyphAll: return kAllSegments;
    case 9: return SegA | SegB | SegC | SegD | SegF | SegG;
    case kGlyphDash: return SegG;
    case kGlyphDark: return 0;
    // The program's name: a "q" with its tail, an "X" drawn as the segments of an H.
    case 101: return SegA | SegB | SegC | SegF | SegG;
    case 102: return SegB | SegC | SegE | SegF | SegG;
    case 103: return SegA | SegD | SegE | SegF;
    case 104: return SegB | SegC | SegD | SegE | SegG;
    case 105: return SegA | SegB | SegC | SegD | SegG;
    case 106: return SegA | SegB | SegD | SegE | SegG;
    default: return std::nullopt;
    }
}

}  // namespace

SegmentSizes calcSegments(DigitSize size, int scaleWidth, int scaleHeight) {
    SegmentSizes s;
    s.W = scaleWidth - 1;
    s.H = scaleHeight - 1;
    if (s.H % 2 != 0) s.H -= 1;
    const bool large = size == DigitSize::Large;
    s.w = s.W - (large ? 10 : 5);
    s.h = (s.H - (large ? 20 : 12)) / 2;
    return s;
}

std::vector<SegmentRun> segmentRuns(DigitSize size, const SegmentSizes& s, Segment segment) {
    const int w = s.w, h = s.h;
    const bool large = size == DigitSize::Large;
    const int thick = large ? 5 : size == DigitSize::Medium ? 3 : 2;
    // Offsets of the large digits and of the two smaller sizes.
    const int right = large ? w + 9 : w + 5;        // column of b and c at k = 0
    const int across = large ? w + 8 : w + 4;       // last x of a and d at k = 0
    const int upperEnd = large ? h + 9 : h + 5;     // last y of b and f at k = 0
    const int lowerStart = large ? h + 11 : h + 7;  // first y of c and e at k = 0
    const int lowerEnd = large ? 2 * h + 18 : 2 * h + 10;
    const int bottom = large ? 2 * h + 20 : 2 * h + 12;
    std::vector<SegmentRun> runs;
    if (segment == SegG) {
        if (large) {
            const int inset[5] = {4, 3, 2, 3, 4};
            for (int i = 0; i < 5; ++i) runs.push_back({inset[i], h + 8 + i, w + 9 - inset[i], h + 8 + i});
        } else {
            const int rows = size == DigitSize::Medium ? 3 : 2;
            const int inset[3] = {3, 2, 3};
            for (int i = 0; i < rows; ++i) runs.push_back({inset[i], h + 5 + i, w + 5 - inset[i], h + 5 + i});
        }
        return runs;
    }
    for (int k = 0; k < thick; ++k) {
        switch (segment) {
        case SegA: runs.push_back({1 + k, k, across - k, k}); break;
        case SegB: runs.push_back({right - k, 2 + k, right - k, upperEnd - k}); break;
        case SegC: runs.push_back({right - k, lowerStart + k, right - k, lowerEnd - k}); break;
        case SegD: runs.push_back({1 + k, bottom - k, across - k, bottom - k}); break;
        case SegE: runs.push_back({k, lowerStart + k, k, lowerEnd - k}); break;
        case SegF: runs.push_back({k, 2 + k, k, upperEnd - k}); break;
        default: break;
        }
    }
    return runs;
}

std::optional<GlyphPlan> glyphPlan(int code, DigitSize size, bool unlitSegmentsShown) {
    if (code >= kGlyphNameFirst && code <= kGlyphNameFirst + 5 && size != DigitSize::Large) return std::nullopt;
    const auto lit = glyphSegments(code);
    if (!lit) return std::nullopt;
    GlyphPlan plan;
    plan.lit = *lit;
    if (unlitSegmentsShown) plan.drawUnlit = true;
    else plan.clear = code != 8 && code != kGlyphAll;
    return plan;
}

}  // namespace qxcd
