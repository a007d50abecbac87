#pragma once
// What the keyboard display ("KVX95 Visual Player") shows, apart from the drawing: the place of
// every key and of its mark, the channel labels a song carries, the header texts, and the
// wandering lit keys. The display is decorative: the lit keys do not follow the notes.

#include "synth/song_file.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace synth::app::keys {

inline constexpr int kRows = 17;
inline constexpr int kKeysPerRow = 96;  // 8 octaves of 12
inline constexpr int kCells = kRows * kKeysPerRow;
inline constexpr int kLitKeys = 20;
inline constexpr int kPanelWidth = 640;
inline constexpr int kPanelHeight = 400;
inline constexpr int kTickMs = 51;

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
    friend bool operator==(const Box&, const Box&) = default;
};

// Keys 1, 3, 6, 8 and 10 of an octave.
bool isBlackKey(int key);
// The mark of a cell (row cell / 96, key cell % 96): 5 x 6 pixels on its key.
Box markBox(int cell);
// The white key j (0..55) and the black key b (0..39) of a row.
Box whiteKeyBox(int row, int j);
Box blackKeyBox(int row, int b);

// The panels, in drawing order after the background: header, label column, keyboards, right column.
inline constexpr std::array<Box, 4> kPanels = {{{4, 4, 637, 53}, {4, 56, 117, 397}, {120, 56, 569, 397}, {572, 56, 637, 397}}};
inline constexpr Box kBackground = {0, 0, 641, 401};

// A channel's label: the text (CP932) drawn in the label column at row `row` (0..17).
struct ChannelLabel {
    int row;
    std::string text;
    friend bool operator==(const ChannelLabel&, const ChannelLabel&) = default;
};
inline constexpr int kLabelLeft = 4;
inline constexpr int labelTop(int row) { return 57 + 20 * row; }
inline constexpr std::size_t kNarrowAbove = 14;  // labels longer than this many bytes use the narrow font

// The labels of the song's first 32 channels: in each channel's first 257 bytes, up to its end
// byte 0xFF, the first 0xFE r (r below 18) followed at +2 or +6 by 0xFD, a length byte and the
// text. Nothing is read past the end of the image; a channel starting outside it is skipped.
std::vector<ChannelLabel> channelLabels(const SongImage& song);

// The header's settings texts.
std::string_view rateText(int rateIndex);   // "44.10KHz" .. "11.03KHz"
std::string_view panText(int pan);          // "ステレオ" / "モノラル"
std::string effectText(int effect);         // "Effect=n"

// The wandering keys: 20 lit cells, each of which at a tick goes out with odds of one half and
// is replaced by a random unlit cell, so the number lit stays the same.
class KeyAnimator {
public:
    // A rand()-like source: any spread of non-negative numbers.
    using Random = std::function<std::uint32_t()>;
    explicit KeyAnimator(Random random) : random_(std::move(random)) {}

    // Clears every cell and lights 20 random ones (a cell drawn twice stays one).
    void start();
    // One step; `draw(cell, lit)` paints each mark that changes, in the order of the changes.
    void tick(const std::function<void(int cell, bool lit)>& draw);

    bool lit(int cell) const { return lit_.test(static_cast<std::size_t>(cell)); }
    int litCount() const { return static_cast<int>(lit_.count()); }

private:
    int randomCell() { return static_cast<int>(random_() % kCells); }

    Random random_;
    std::bitset<kCells> lit_;
};

}  // namespace synth::app::keys
