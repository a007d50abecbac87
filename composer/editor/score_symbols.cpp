/*
 * Builds every score picture once, from compiled-in plain PBM texts, into fixed arrays of a
 * function-local static ScoreSymbols. Each picture is size-checked as it loads. The constructor
 * also records each picture with its resource number in ids_, as pointers into the object's own
 * arrays. Those pointers stay valid because the single object lives in that static for the rest of
 * the program. The getters turn kinds, counts and codes into array indices and return null for
 * values outside their range.
 */
#include "composer/editor/score_symbols.h"

#include "composer/editor/note_placement.h"
#include "composer/editor/score_picture_data.h"
#include "platform/ui/picture.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qor::score {
namespace {

using platform::ui::Bitmap;

// A linear search by name. An absent name gives an empty view, which load then reports and
// replaces with a blank picture.
std::string_view findText(std::string_view name) {
    for (int i = 0; i < kEmbeddedPictureCount; ++i)
        if (kEmbeddedPictures[i].name == name) return kEmbeddedPictures[i].text;
    return {};
}

// A compiled-in picture of the given size. A missing or malformed one (a build fault the tests
// catch) becomes a white picture of that size, so drawing goes on.
Bitmap load(std::string_view name, int width, int height) {
    auto pic = platform::ui::parsePlainPbm(findText(name));
    // Both width and height must match. A picture of the wrong size is treated like a missing one.
    if (!pic || pic->width() != width || pic->height() != height) {
        std::fprintf(stderr, "score picture %.*s: missing or not %dx%d\n", static_cast<int>(name.size()), name.data(),
                     width, height);
        Bitmap blank(width, height, platform::ui::colors::white);
        // The blank is made monochrome like the loaded pictures, so it copies the same way.
        blank.makeMonochrome();
        return blank;
    }
    return std::move(*pic);
}

// Index i here matches index i of kNoteUpIds, kNoteDownIds and kRestIds, from whole to
// thirty-second.
constexpr const char* kKindNames[6] = {"whole", "half", "quarter", "eighth", "sixteenth", "thirtysecond"};

// Resource numbers, by kind 1..6 and rest kind 7..12.
constexpr int kNoteUpIds[6] = {1001, 1006, 1002, 1005, 1004, 1003};
constexpr int kNoteDownIds[6] = {1180, 1175, 1176, 1177, 1178, 1179};
constexpr int kRestIds[6] = {1190, 1189, 1188, 1187, 1186, 1185};
// Indexed by key code 0..14 in the same order as trebleKeys_ and bassKeys_.
constexpr int kTrebleKeyIds[15] = {1009, 1154, 1153, 1152, 1151, 1150, 1149, 1148,
                                   1161, 1160, 1159, 1157, 1158, 1156, 1155};
constexpr int kBassKeyIds[15] = {1242, 1241, 1240, 1239, 1238, 1237, 1236, 1235,
                                 1249, 1248, 1247, 1246, 1245, 1244, 1243};
constexpr int kTimeIds[8] = {1183, 1166, 1167, 1168, 1169, 1170, 1171, 1172};
constexpr int kTupletIds[5] = {1332, 1335, 1336, 1338, 1337};  // digits 3..7

// Head pieces: index = value group (0 whole, 1 half, 2 filled) x stem x side.
struct HeadEntry {
    int id;
    const char* name;
};
// The pieces come in groups: 0..1 whole, 2..5 half and 6..9 filled. Inside the half and filled
// groups stem up comes before stem down, and left before right. HeadPiece computes its index from
// this order.
constexpr HeadEntry kHeadEntries[10] = {
    {1291, "head_whole_left"},       {1292, "head_whole_right"},       // whole, any stem
    {1287, "head_half_up_left"},     {1289, "head_half_up_right"},
    {1290, "head_half_down_left"},   {1288, "head_half_down_right"},
    {1285, "head_filled_up_left"},   {1283, "head_filled_up_right"},
    {1284, "head_filled_down_left"}, {1286, "head_filled_down_right"},
};

}  // namespace

const ScoreSymbols& ScoreSymbols::Get() {
    // A function-local static is built on first use, once, even if several threads ask at the same
    // time.
    static const ScoreSymbols symbols;
    return symbols;
}

ScoreSymbols::ScoreSymbols() {
    // Every picture loaded below is also appended here, so ById finds it by its resource number.
    std::vector<IdEntry>& ids = ids_;
    for (int i = 0; i < 6; ++i) {
        notesUp_[i] = load(std::string("note_up_") + kKindNames[i], 16, 24);
        notesDown_[i] = load(std::string("note_down_") + kKindNames[i], 16, 24);
        rests_[i] = load(std::string("rest_") + kKindNames[i], 16, 24);
        ids.push_back({kNoteUpIds[i], &notesUp_[i]});
        ids.push_back({kNoteDownIds[i], &notesDown_[i]});
        ids.push_back({kRestIds[i], &rests_[i]});
    }
    accidentals_[0] = load("sharp", 8, 19);
    accidentals_[1] = load("flat", 8, 14);
    accidentals_[2] = load("natural", 8, 19);
    dots_[0] = load("dot", 16, 2);
    dots_[1] = load("double_dot", 16, 2);
    ids.push_back({1007, &accidentals_[0]});
    ids.push_back({1000, &accidentals_[1]});
    ids.push_back({1225, &accidentals_[2]});
    ids.push_back({1182, &dots_[0]});
    ids.push_back({1181, &dots_[1]});
    barLine_ = load("bar_line", 30, 61);
    rowEnd_ = load("row_end", 30, 71);
    finalBar_ = load("final_bar", 30, 61);
    ids.push_back({1232, &barLine_});
    ids.push_back({1233, &rowEnd_});
    ids.push_back({1250, &finalBar_});
    for (int i = 0; i < 10; ++i) {
        heads_[i] = load(kHeadEntries[i].name, 16, 5);
        ids.push_back({kHeadEntries[i].id, &heads_[i]});
    }
    for (int n = 3; n <= 7; ++n) {
        tuplets_[n - 3] = load("tuplet_" + std::to_string(n), 16, 16);
        ids.push_back({kTupletIds[n - 3], &tuplets_[n - 3]});
    }
    for (int key = 0; key <= kMaxKey; ++key) {
        const int width = KeyPictureWidth(key);
        trebleKeys_[key] = load("treble_key_" + std::to_string(key), width, 48);
        // Bass key pictures from key 8 on are one row taller, 35 instead of 34.
        bassKeys_[key] = load("bass_key_" + std::to_string(key), width, key >= 8 ? 35 : 34);
        ids.push_back({kTrebleKeyIds[key], &trebleKeys_[key]});
        ids.push_back({kBassKeyIds[key], &bassKeys_[key]});
    }
    for (int code = 0; code <= kMaxTimeCode; ++code) {
        times_[code] = load("time_" + std::to_string(code), 16, 25);
        ids.push_back({kTimeIds[code], &times_[code]});
    }
    caret_ = load("caret", 1, 108);
    ids.push_back({1228, &caret_});
}

const Bitmap* ScoreSymbols::Note(int kind, bool stemDown) const {
    if (kind < kWholeNote || kind > kThirtySecondNote) return nullptr;
    // Kind 1..6 maps to index 0..5, with the stem-down or stem-up array chosen by the flag.
    return stemDown ? &notesDown_[kind - 1] : &notesUp_[kind - 1];
}

const Bitmap* ScoreSymbols::Rest(int kind) const {
    if (kind < kWholeRest || kind > kThirtySecondRest) return nullptr;
    return &rests_[kind - kWholeRest];
}

const Bitmap* ScoreSymbols::TupletDigit(int n) const {
    if (n < 3 || n > 7) return nullptr;
    return &tuplets_[n - 3];
}

const Bitmap* ScoreSymbols::AccidentalPicture(int accidental) const {
    switch (accidental) {
        case kSharp: return &accidentals_[0];
        case kFlat: return &accidentals_[1];
        case kNatural: return &accidentals_[2];
        default: return nullptr;
    }
}

const Bitmap* ScoreSymbols::Dots(int count) const {
    if (count < 1 || count > 2) return nullptr;
    return &dots_[count - 1];
}

const Bitmap& ScoreSymbols::HeadPiece(int kind, bool stemDown, HeadSide side) const {
    const int sideIndex = side == HeadSide::Right ? 1 : 0;
    // A whole note has a single pair of pieces whatever the stem.
    if (kind == kWholeNote) return heads_[sideIndex];
    const int group = kind == kHalfNote ? 2 : 6;
    // Example: an eighth (kind 4) with the stem down and the right side gives 6+2+1 = 9, the
    // filled, down, right piece. A half with the stem up and the left side gives 2.
    return heads_[group + (stemDown ? 2 : 0) + sideIndex];
}

// BoundedKey keeps out-of-range codes inside the arrays.
const Bitmap& ScoreSymbols::TrebleKey(int key) const { return trebleKeys_[BoundedKey(key)]; }
const Bitmap& ScoreSymbols::BassKey(int key) const { return bassKeys_[BoundedKey(key)]; }
const Bitmap& ScoreSymbols::TimeSignature(int code) const { return times_[BoundedTimeCode(code)]; }

const Bitmap* ScoreSymbols::ById(int resourceId) const {
    // A linear search that returns the first entry with that number.
    for (const IdEntry& e : ids_)
        if (e.id == resourceId) return e.picture;
    return nullptr;
}

std::string_view ScoreSymbols::ScoreCursorXpm() const { return findText("score_cursor"); }

// Only a stemDown of exactly 1 chooses the stem-down picture. Every other value gives stem up.
const Bitmap* GetNoteBitmap(int kind, int stemDown) { return ScoreSymbols::Get().Note(kind, stemDown == 1); }
const Bitmap* GetRestBitmap(int kind) { return ScoreSymbols::Get().Rest(kind); }
const Bitmap* GetSymbolBitmap(int n) { return ScoreSymbols::Get().TupletDigit(n); }

}  // namespace qor::score
