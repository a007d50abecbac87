#pragma once
// Where forms go on the screen, as plain arithmetic the windows apply. All values are twips.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace waveextract::CommonUtil {

struct FormRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FormRect&) const = default;
};

struct FormPosition {
    int left = 0;
    int top = 0;
    bool operator==(const FormPosition&) const = default;
};

// Border styles 1 (fixed single), 3 (fixed dialog) and 4 (fixed tool window) keep their size.
constexpr bool isFixedBorder(int borderStyle) { return borderStyle == 1 || borderStyle == 3 || borderStyle == 4; }

enum class WindowState { Normal, Minimized, Maximized };

// The form's new position in the middle of the screen; it keeps its size.
FormPosition CenterForm(double screenWidth, double screenHeight, double formWidth, double formHeight);

// The splash form's position over the middle of the main form, kept inside the screen's right
// and bottom edges; nullopt when a value leaves the 16-bit range (the splash stays put).
std::optional<FormPosition> PlaceSplash(const FormRect& main, int splashWidth, int splashHeight,
                                        int screenWidth, int screenHeight);

// The rectangle fitted to the screen, axis by axis: kept when inside; a form larger than the
// screen goes to 0 and, unless its border is fixed, takes the screen's size; otherwise centred.
FormRect KeepOnScreen(const FormRect& rect, int borderStyle, int screenWidth, int screenHeight);

// The rectangle a form gets when loaded, from its stored "left,top,width,height" text (section
// "rect", key the form's name). Missing parts keep their start values (the present left and
// top, width and height 0). An empty text, or one with a part that is not a number, gives 70
// per cent of the screen, centred. A fixed-border form keeps its present size.
FormRect RestoreWindowRect(std::string_view stored, const FormRect& present, int borderStyle,
                           int screenWidth, int screenHeight);

// The text to store for a form being unloaded; nullopt when it is minimised or maximised
// (the rectangle saved before stays).
std::optional<std::string> SaveWindowRect(const FormRect& rect, WindowState state);

struct ScrollRange {
    int value = 0;
    int max = 0;
    int smallChange = 1;
    int largeChange = 1;
    bool operator==(const ScrollRange&) const = default;
};

// A line control (twips) and the system colour it is drawn in.
enum class SystemColor { ButtonShadow, Highlight3D };
struct LineShape {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    SystemColor BorderColor = SystemColor::ButtonShadow;
    bool operator==(const LineShape&) const = default;
};

// An etched separator: `light` takes `dark`'s X1 and X2 and lies one pixel (`twipsPerPixelY`)
// below its Y1; `dark` gets the button shadow colour, `light` the 3-D highlight colour.
void Draw3DLines(LineShape& dark, LineShape& light, int twipsPerPixelY);

// A scroll bar for `content` seen through `view`: Max is the excess (0 when none), the small
// and large changes a twentieth and a tenth of it (at least 1). Small and large changes are
// left at 1 when there is no excess.
ScrollRange SetScrollRange(int content, int view);

}  // namespace waveextract::CommonUtil
