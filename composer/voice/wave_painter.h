#pragma once
// What the wave display draws through: a window passes its canvas behind this, tests record
// the calls. Coordinates are pixels in the window's client area, Windows conventions: a filled
// rectangle excludes its right and bottom edge, a line excludes its end point.

#include <cstdint>

namespace qor {

struct WaveColour {
    std::uint8_t r, g, b;
    friend bool operator==(const WaveColour&, const WaveColour&) = default;
};

inline constexpr WaveColour kWaveBlack{0, 0, 0};
inline constexpr WaveColour kWaveWhite{255, 255, 255};
inline constexpr WaveColour kWaveGrey{128, 128, 128};
inline constexpr WaveColour kWaveGreen{0, 255, 0};
inline constexpr WaveColour kWaveRed{255, 0, 0};

class WavePainter {
public:
    virtual ~WavePainter() = default;
    virtual void FillRect(int left, int top, int right, int bottom, WaveColour colour) = 0;
    // A solid line one pixel wide.
    virtual void Line(int x1, int y1, int x2, int y2, WaveColour colour) = 0;
};

struct WaveRect {
    int left, top, right, bottom;
};

}  // namespace qor
