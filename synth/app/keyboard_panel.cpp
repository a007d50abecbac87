/*
 * Geometry and content helpers for the keyboard display: key and mark boxes built from one
 * octave's offsets, channel labels read out of a song image's bytes, header texts, and a lit-cell
 * animator driven by an injected random source. Nothing here draws; the window passes these boxes
 * and texts to its canvas.
 */
#include "synth/app/keyboard_panel.h"

namespace synth::app::keys {

namespace {
// Where the mark of each note of the octave sits, from C.
constexpr std::array<std::array<int, 2>, 12> kMarkAt = {
    {{122, 68}, {126, 61}, {130, 68}, {134, 61}, {138, 68}, {146, 68}, {150, 61}, {154, 68}, {158, 61}, {162, 68},
     {166, 61}, {170, 68}}};
constexpr int kOctaveWidth = 56;
constexpr int kRowHeight = 20;
constexpr std::size_t kLabelChannels = 32;
constexpr std::size_t kLabelScanBytes = 256;
}  // namespace

bool isBlackKey(int key) {
    const int n = key % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

Box markBox(int cell) {
    const int row = cell / kKeysPerRow, key = cell % kKeysPerRow;
    const auto& at = kMarkAt[static_cast<std::size_t>(key % 12)];
    // Cell 110 is row 1, key 14, note 2 at (130, 68), so x = 130 + 56 = 186 and y = 68 + 20 = 88.
    const int x = at[0] + kOctaveWidth * (key / 12), y = at[1] + kRowHeight * row;
    return {x, y, x + 5, y + 6};
}

// Boxes are 9 wide on an 8-pixel pitch, so neighbours share a column: key 0 spans 120..128 and key
// 1 starts at 128.
Box whiteKeyBox(int row, int j) { return {120 + 8 * j, 56 + 20 * row, 129 + 8 * j, 75 + 20 * row}; }

Box blackKeyBox(int row, int b) {
    // Per octave: C#, D#, then F#, G#, A#.
    static constexpr std::array<int, 5> kLeft = {126, 134, 150, 158, 166};
    // Black key 7 of a row is octave 1, index 2 (F#): x = 56 + 150 = 206.
    const int x = kOctaveWidth * (b / 5) + kLeft[static_cast<std::size_t>(b % 5)];
    return {x, 56 + 20 * row, x + 5, 68 + 20 * row};
}

std::vector<ChannelLabel> channelLabels(const SongImage& song) {
    const std::vector<std::uint8_t>& b = song.bytes;
    const std::size_t size = b.size();
    std::vector<ChannelLabel> labels;
    for (std::size_t k = 0; k < kLabelChannels; ++k) {
        if (kSongHeaderSize + 2 * k + 2 > size) break;  // no offset table there
        const auto start = song.channelStart(static_cast<int>(k));
        // A channel with no start, or one starting past the image, gets no label, but later
        // channels are still tried.
        if (!start || *start >= size) continue;
        for (std::size_t p = *start; p < size && p - *start <= kLabelScanBytes && b[p] != 0xFF; ++p) {
            // FE 03 FD 05 followed by five text bytes gives row 3 with those five bytes. A FE with
            // no FD at +2 or +6 lets the scan go on.
            if (b[p] != 0xFE || p + 1 >= size || b[p + 1] >= 18) continue;
            std::size_t lengthAt = 0;
            if (p + 2 < size && b[p + 2] == 0xFD)
                lengthAt = p + 3;
            else if (p + 6 < size && b[p + 6] == 0xFD)
                lengthAt = p + 7;
            else
                continue;
            if (lengthAt >= size) break;  // the length byte would lie past the image
            // A length byte claiming more than remains is cut to the bytes left after it.
            const std::size_t length = std::min<std::size_t>(b[lengthAt], size - lengthAt - 1);
            labels.push_back({b[p + 1], std::string(reinterpret_cast<const char*>(b.data() + lengthAt + 1), length)});
            break;
        }
    }
    return labels;
}

std::string_view rateText(int rateIndex) {
    static constexpr std::array<std::string_view, 5> kRates = {"44.10KHz", "33.08KHz", "22.05KHz", "16.54KHz", "11.03KHz"};
    // Any index outside 0..4 gives an empty text.
    return rateIndex >= 0 && rateIndex < 5 ? kRates[static_cast<std::size_t>(rateIndex)] : std::string_view();
}

// Only 1 means mono; every other value shows as stereo.
std::string_view panText(int pan) { return pan == 1 ? "モノラル" : "ステレオ"; }

std::string effectText(int effect) { return "Effect=" + std::to_string(effect); }

void KeyAnimator::start() {
    lit_.reset();
    for (int i = 0; i < kLitKeys; ++i) lit_.set(static_cast<std::size_t>(randomCell()));
}

void KeyAnimator::tick(const std::function<void(int, bool)>& draw) {
    for (int cell = 0; cell < kCells; ++cell) {
        if (!lit(cell) || !(random_() & 1)) continue;
        lit_.reset(static_cast<std::size_t>(cell));
        draw(cell, false);
        // The draw repeats until it hits an unlit cell, so the count stays what start left. A cell
        // lit here that lies later in the pass can go out again in the same tick.
        int next = randomCell();
        while (lit(next)) next = randomCell();
        lit_.set(static_cast<std::size_t>(next));
        draw(next, true);
    }
}

}  // namespace synth::app::keys
