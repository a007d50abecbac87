#pragma once
// What the picture tests share: a recording message sink, runs of ImageMagick and icotool, PNG
// fixtures of known pixels, and icon images filled with known colours and mask.

#include "waveextract/picture_util.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace picturetest {

using waveextract::PictureUtil::Bytes;

struct Messages {
    struct Shown {
        std::string text, caption;
    };
    std::vector<Shown> shown;
    waveextract::PictureUtil::MessageSink sink() {
        return [this](const std::string& text, const std::string& caption) { shown.push_back({text, caption}); };
    }
};

// Runs a tool that must succeed; its standard output.
inline std::string tool(const std::vector<std::string>& argv) {
    const auto r = testsupport::runTool(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ": " << r.err;
    return r.out;
}

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Colour `i` of a test picture: distinct red values for every i below 256.
inline std::array<std::uint8_t, 3> testColor(int i) {
    return {static_cast<std::uint8_t>(i * 37 + 11), static_cast<std::uint8_t>(i * 91), static_cast<std::uint8_t>(255 - i * 53)};
}

// An opaque PNG of `colors` colours (pixel (x, y) takes colour (3x + 7y) mod colors).
inline std::filesystem::path makePng(const testsupport::TempDir& dir, int w, int h, int colors) {
    std::string rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto c = testColor((3 * x + 7 * y) % colors);
            rgba += static_cast<char>(c[0]);
            rgba += static_cast<char>(c[1]);
            rgba += static_cast<char>(c[2]);
            rgba += '\xFF';
        }
    }
    const std::string stem = "p" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(colors);
    const auto raw = dir.write(stem + ".rgba", rgba);
    const auto png = dir / (stem + ".png");
    tool({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8", "rgba:" + raw.string(),
          "PNG32:" + png.string()});
    return png;
}

// Fills an icon's colour table (1, 4 or 8 bits), colour rows and mask with known values and
// answers the picture as rgba, top row first (masked pixels have alpha 0).
inline Bytes fillIcon(waveextract::PictureUtil::IconBuffers& b, int w, int h, int bits) {
    using waveextract::PictureUtil::RowBytes;
    const int colors = 1 << bits;
    for (int i = 0; i < colors; ++i) {
        const auto c = testColor(i);
        b.paletteImage[static_cast<std::size_t>(4 * i)] = c[2];
        b.paletteImage[static_cast<std::size_t>(4 * i + 1)] = c[1];
        b.paletteImage[static_cast<std::size_t>(4 * i + 2)] = c[0];
    }
    Bytes rgba;
    const auto row = RowBytes(w, bits), maskRow = RowBytes(w, 1);
    for (int y = 0; y < h; ++y) {
        const auto fileRow = h - 1 - y;  // rows are stored bottom first
        for (int x = 0; x < w; ++x) {
            const int index = (x + 2 * y) % colors;
            const bool masked = x == y || x == 0;
            const std::size_t bit = static_cast<std::size_t>(x * bits);
            auto& byte = b.paletteImage[static_cast<std::size_t>(4 * colors + fileRow * row) + bit / 8];
            byte = static_cast<std::uint8_t>(byte | (index << (8 - bits - static_cast<int>(bit % 8))));
            if (masked) b.mask[static_cast<std::size_t>(fileRow * maskRow + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            const auto c = testColor(index);
            rgba.insert(rgba.end(), {c[0], c[1], c[2], static_cast<std::uint8_t>(masked ? 0 : 255)});
        }
    }
    return rgba;
}

// A picture file's pixels as ImageMagick reads them: "rgb" or "rgba", 8 bits, top row first.
inline Bytes pixelsOf(const std::filesystem::path& file, const std::string& format = "rgb") {
    return toBytes(tool({"convert", file.string(), "-depth", "8", format + ":-"}));
}

// Image `index` (1-based) of an icon or cursor as icotool extracts it, rgba, top row first.
inline Bytes extractRgba(const testsupport::TempDir& dir, const std::filesystem::path& file, int index) {
    const auto png = dir / (file.stem().string() + "_x" + std::to_string(index) + ".png");
    tool({"icotool", "-x", "-i", std::to_string(index), "-o", png.string(), file.string()});
    return pixelsOf(png, "rgba");
}

// Equal alpha everywhere and equal colour where a pixel shows.
inline bool sameVisiblePixels(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i + 3] != b[i + 3]) return false;
        if (a[i + 3] != 0 && (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])) return false;
    }
    return true;
}

}  // namespace picturetest
