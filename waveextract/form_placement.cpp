/*
 * Computes form rectangles in twips: centring, placing a splash over the main form, fitting to the
 * screen, restoring and saving a form's stored rectangle, scroll-bar ranges and the lines of an
 * etched separator. RestoreWindowRect parses the stored text, falls back to a centred 70 per cent
 * rectangle, then fits the result with KeepOnScreen, which runs fitAxis once per axis.
 */
#include "waveextract/form_placement.h"

#include "waveextract/common_util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace waveextract::CommonUtil {
namespace {

// "Taken to the nearest whole number": ties go to the even number.
int roundTwips(double value) { return static_cast<int>(std::nearbyint(value)); }

bool fitsInt16(long value) {
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

// One stored number: blanks around it allowed, rounded to a whole number.
std::optional<int> parseTwips(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(begin, &end);
    // A text with no number, or one out of double range, is rejected; strtod itself skips leading
    // blanks.
    if (end == begin || errno != 0) return std::nullopt;
    while (*end == ' ') ++end;
    // Only trailing spaces may follow, so "12px" fails; " 1234.5 " gives 1234 because the tie goes
    // to the even number.
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 1e9) return std::nullopt;
    return roundTwips(value);
}

void fitAxis(int& start, int& size, int screen, bool fixed) {
    if (start >= 0 && static_cast<long>(start) + size <= screen) return;
    if (size > screen) {
        start = 0;
        if (!fixed) size = screen;
    } else {
        // Example: start -10, size 800 on a 1000 screen moves to (1000 - 800) / 2 = 100.
        start = (screen - size) / 2;
    }
}

}  // namespace

FormPosition CenterForm(double screenWidth, double screenHeight, double formWidth, double formHeight) {
    // The difference is rounded before the integer halving, so 1000 - 333 gives 667 and a position
    // of 333.
    return {roundTwips(screenWidth - formWidth) / 2, roundTwips(screenHeight - formHeight) / 2};
}

std::optional<FormPosition> PlaceSplash(const FormRect& main, int splashWidth, int splashHeight,
                                        int screenWidth, int screenHeight) {
    long left = main.left + roundTwips((static_cast<double>(main.width) - splashWidth) / 2);
    long top = main.top + roundTwips((static_cast<double>(main.height) - splashHeight) / 2);
    if (!fitsInt16(left) || !fitsInt16(top)) return std::nullopt;
    if (left + splashWidth > screenWidth) left = static_cast<long>(screenWidth) - splashWidth;
    if (top + splashHeight > screenHeight) top = static_cast<long>(screenHeight) - splashHeight;
    // Checked again because pulling the splash back inside the right and bottom edges can move a
    // value out of the 16-bit range.
    if (!fitsInt16(left) || !fitsInt16(top)) return std::nullopt;
    return FormPosition{static_cast<int>(left), static_cast<int>(top)};
}

FormRect KeepOnScreen(const FormRect& rect, int borderStyle, int screenWidth, int screenHeight) {
    FormRect r = rect;
    const bool fixed = isFixedBorder(borderStyle);
    fitAxis(r.left, r.width, screenWidth, fixed);
    fitAxis(r.top, r.height, screenHeight, fixed);
    return r;
}

FormRect RestoreWindowRect(std::string_view stored, const FormRect& present, int borderStyle,
                           int screenWidth, int screenHeight) {
    FormRect r{present.left, present.top, 0, 0};
    bool useDefault = stored.empty();
    if (!useDefault) {
        // Parts absent from the text keep these starting strings, so "100,200" gives width and
        // height 0.
        std::string parts[4] = {std::to_string(r.left), std::to_string(r.top), "0", "0"};
        SplitComma(stored, {&parts[0], &parts[1], &parts[2], &parts[3]});
        int* fields[4] = {&r.left, &r.top, &r.width, &r.height};
        for (int i = 0; i < 4 && !useDefault; ++i) {
            if (auto v = parseTwips(parts[i])) {
                *fields[i] = *v;
            } else {
                useDefault = true;  // a damaged value counts as none
            }
        }
    }
    if (useDefault) {
        // Example: a 15360 by 11520 screen gives 10752 by 8064 at 2304, 1728.
        r.width = roundTwips(screenWidth * 0.7);
        r.height = roundTwips(screenHeight * 0.7);
        r.left = (screenWidth - r.width) / 2;
        r.top = (screenHeight - r.height) / 2;
    }
    if (isFixedBorder(borderStyle)) {
        r.width = present.width;
        r.height = present.height;
    }
    return KeepOnScreen(r, borderStyle, screenWidth, screenHeight);
}

std::optional<std::string> SaveWindowRect(const FormRect& rect, WindowState state) {
    if (state != WindowState::Normal) return std::nullopt;
    return JoinComma({rect.left, rect.top, rect.width, rect.height});
}

ScrollRange SetScrollRange(int content, int view) {
    ScrollRange r;
    if (view < content) {
        r.max = content - view;
        // Example: content 1000, view 400 gives Max 600, small change 30, large 60; an excess of
        // 15 gives 1 and 1.
        r.smallChange = r.max / 20 == 0 ? 1 : r.max / 20;
        r.largeChange = r.max / 10 == 0 ? 1 : r.max / 10;
    }
    return r;
}

void Draw3DLines(LineShape& dark, LineShape& light, int twipsPerPixelY) {
    light.X1 = dark.X1;
    light.X2 = dark.X2;
    // Both ends of the light line take dark's Y1, so it lies flat one pixel below dark's start.
    light.Y1 = dark.Y1 + twipsPerPixelY;
    light.Y2 = dark.Y1 + twipsPerPixelY;
    dark.BorderColor = SystemColor::ButtonShadow;
    light.BorderColor = SystemColor::Highlight3D;
}

}  // namespace waveextract::CommonUtil
