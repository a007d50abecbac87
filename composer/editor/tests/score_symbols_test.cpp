#include "composer/editor/score_symbols.h"

#include "composer/editor/note_placement.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qor::score {
namespace {

using platform::ui::Bitmap;
using platform::ui::colors::black;

bool isBlack(const Bitmap& b, int x, int y) { return b.pixel(x, y) == black; }

// Bounding box of the black pixels in rows top..bottom (inclusive): left, right, first row, last row.
struct Box {
    int left = 1000, right = -1, top = 1000, bottom = -1;
    bool empty() const { return right < 0; }
};
Box inkBox(const Bitmap& b, int top = 0, int bottom = -1) {
    if (bottom < 0) bottom = b.height() - 1;
    Box box;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < b.width(); ++x)
            if (isBlack(b, x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST(ScoreSymbols, EveryPictureHasItsSizeAndNumber) {
    struct Case {
        int id, width, height;
    };
    std::vector<Case> cases = {
        {1001, 16, 24}, {1006, 16, 24}, {1002, 16, 24}, {1005, 16, 24}, {1004, 16, 24}, {1003, 16, 24},
        {1180, 16, 24}, {1175, 16, 24}, {1176, 16, 24}, {1177, 16, 24}, {1178, 16, 24}, {1179, 16, 24},
        {1190, 16, 24}, {1189, 16, 24}, {1188, 16, 24}, {1187, 16, 24}, {1186, 16, 24}, {1185, 16, 24},
        {1225, 8, 19},  {1007, 8, 19},  {1000, 8, 14},  {1182, 16, 2},  {1181, 16, 2},
        {1232, 30, 61}, {1233, 30, 71}, {1250, 30, 61},
        {1287, 16, 5},  {1289, 16, 5},  {1285, 16, 5},  {1283, 16, 5},  {1290, 16, 5},
        {1288, 16, 5},  {1284, 16, 5},  {1286, 16, 5},  {1291, 16, 5},  {1292, 16, 5},
        {1332, 16, 16}, {1335, 16, 16}, {1336, 16, 16}, {1338, 16, 16}, {1337, 16, 16},
        {1183, 16, 25}, {1166, 16, 25}, {1167, 16, 25}, {1168, 16, 25}, {1169, 16, 25}, {1170, 16, 25},
        {1171, 16, 25}, {1172, 16, 25}, {1228, 1, 108},
    };
    const int treble[15] = {1009, 1154, 1153, 1152, 1151, 1150, 1149, 1148, 1161, 1160, 1159, 1157, 1158, 1156, 1155};
    const int bass[15] = {1242, 1241, 1240, 1239, 1238, 1237, 1236, 1235, 1249, 1248, 1247, 1246, 1245, 1244, 1243};
    for (int key = 0; key <= 14; ++key) {
        cases.push_back({treble[key], 18 + 8 * KeyAccidentalCount(key), 48});
        cases.push_back({bass[key], 18 + 8 * KeyAccidentalCount(key), key >= 8 ? 35 : 34});
    }
    for (const Case& c : cases) {
        const Bitmap* b = ScoreSymbols::Get().ById(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_EQ(b->width(), c.width) << c.id;
        EXPECT_EQ(b->height(), c.height) << c.id;
        EXPECT_TRUE(b->monochrome()) << c.id;
        if (c.id != 1183) {  // 1183 stands for no time signature
            EXPECT_FALSE(inkBox(*b).empty()) << c.id << " is blank";
        }
    }
}

TEST(ScoreSymbols, GettersHandOutTheirGroups) {
    const ScoreSymbols& s = ScoreSymbols::Get();
    EXPECT_EQ(GetNoteBitmap(0, 0), nullptr);
    EXPECT_EQ(GetNoteBitmap(7, 1), nullptr);
    EXPECT_EQ(GetNoteBitmap(3, 1), s.ById(1176));
    EXPECT_EQ(GetNoteBitmap(3, 0), s.ById(1002));
    EXPECT_EQ(GetNoteBitmap(3, 2), s.ById(1002));  // anything but 1 is stem up
    EXPECT_EQ(GetRestBitmap(6), nullptr);
    EXPECT_EQ(GetRestBitmap(7), s.ById(1190));
    EXPECT_EQ(GetRestBitmap(12), s.ById(1185));
    EXPECT_EQ(GetRestBitmap(13), nullptr);
    EXPECT_EQ(GetSymbolBitmap(2), nullptr);
    EXPECT_EQ(GetSymbolBitmap(6), s.ById(1338));
    EXPECT_EQ(GetSymbolBitmap(8), nullptr);
    EXPECT_EQ(&s.HeadPiece(kHalfNote, true, HeadSide::Left), s.ById(1290));
    EXPECT_EQ(&s.HeadPiece(kSixteenthNote, false, HeadSide::Right), s.ById(1283));
    EXPECT_EQ(&s.HeadPiece(kWholeNote, true, HeadSide::Right), s.ById(1292));
    EXPECT_EQ(&s.TrebleKey(99), s.ById(1009));
    EXPECT_EQ(&s.TimeSignature(8), s.ById(1183));
    EXPECT_FALSE(s.ScoreCursorXpm().empty());
}

// The placement rules count on these pixels: heads in 5 rows at x 2-7 (stem up, bottom rows)
// or x 7-12 (stem down, top rows), the stem at x 7, whole notes at x 1-7.
TEST(ScoreSymbols, NotePicturesPutHeadAndStemWherePlacementExpectsThem) {
    const ScoreSymbols& s = ScoreSymbols::Get();
    for (int kind = kHalfNote; kind <= kThirtySecondNote; ++kind) {
        SCOPED_TRACE(kind);
        const Bitmap& up = *s.Note(kind, false);
        const Bitmap& down = *s.Note(kind, true);
        const Box upHead = inkBox(up, 19, 23);
        EXPECT_EQ(upHead.left, 2);
        EXPECT_EQ(upHead.right, 7);
        EXPECT_EQ(upHead.top, 19);
        EXPECT_EQ(upHead.bottom, 23);
        for (int y = 0; y < 24; ++y) EXPECT_TRUE(isBlack(up, 7, y) || y > 20) << "stem up, row " << y;
        EXPECT_GE(inkBox(up, 0, 18).left, 7) << "nothing left of the stem above the head";
        const Box downHead = inkBox(down, 0, 4);
        EXPECT_EQ(downHead.left, 7);
        EXPECT_EQ(downHead.right, 12);
        EXPECT_EQ(downHead.top, 0);
        for (int y = 2; y < 24; ++y) EXPECT_TRUE(isBlack(down, 7, y)) << "stem down, row " << y;
        EXPECT_GE(inkBox(down, 5, 23).left, 7);
        // The middle row of the head is solid or outlined at both ends.
        EXPECT_TRUE(isBlack(up, 2, 21) && isBlack(up, 7, 21));
        EXPECT_TRUE(isBlack(down, 7, 2) && isBlack(down, 12, 2));
    }
    const Box wholeUp = inkBox(*s.Note(kWholeNote, false));
    const Box wholeDown = inkBox(*s.Note(kWholeNote, true));
    EXPECT_EQ(std::make_pair(wholeUp.left, wholeUp.right), std::make_pair(1, 7));
    EXPECT_EQ(std::make_pair(wholeUp.top, wholeUp.bottom), std::make_pair(19, 23));
    EXPECT_EQ(std::make_pair(wholeDown.left, wholeDown.right), std::make_pair(1, 7));
    EXPECT_EQ(std::make_pair(wholeDown.top, wholeDown.bottom), std::make_pair(0, 4));
}

TEST(ScoreSymbols, HeadPiecesDotsAndAccidentals) {
    const ScoreSymbols& s = ScoreSymbols::Get();
    for (int kind : {kHalfNote, kQuarterNote})
        for (bool down : {false, true}) {
            const Box left = inkBox(s.HeadPiece(kind, down, HeadSide::Left));
            const Box right = inkBox(s.HeadPiece(kind, down, HeadSide::Right));
            EXPECT_EQ(left.left, 2);
            EXPECT_EQ(left.right, 7);
            EXPECT_EQ(right.left, 7);
            EXPECT_EQ(right.right, 12);
        }
    // Where a stem passes a head piece of a chord it is not interrupted: at x 7, the top rows of
    // stem-up pieces and the bottom rows of stem-down pieces on the default side.
    for (int kind : {kHalfNote, kEighthNote}) {
        for (int y = 0; y <= 2; ++y) {
            EXPECT_TRUE(isBlack(s.HeadPiece(kind, false, HeadSide::Left), 7, y));
            EXPECT_TRUE(isBlack(s.HeadPiece(kind, false, HeadSide::Right), 7, y));
        }
        for (int y = 2; y <= 4; ++y) EXPECT_TRUE(isBlack(s.HeadPiece(kind, true, HeadSide::Right), 7, y));
    }
    const Box dot = inkBox(*s.Dots(1));
    EXPECT_EQ(std::make_pair(dot.left, dot.right), std::make_pair(11, 12));
    const Box dots = inkBox(*s.Dots(2));
    EXPECT_EQ(std::make_pair(dots.left, dots.right), std::make_pair(11, 15));
    EXPECT_FALSE(isBlack(*s.Dots(2), 13, 0));
    // Accidentals are centred on their 10th row (the note's middle) and stay in their 8 columns
    // with the left one free, so key signatures keep their accidentals apart.
    for (int a : {kSharp, kNatural, kFlat}) {
        const Box box = inkBox(*s.AccidentalPicture(a));
        EXPECT_GE(box.left, 1) << a;
        if (a == kFlat) {
            EXPECT_EQ(box.bottom, 13);
        } else {
            const double middle = (box.top + box.bottom) / 2.0;
            EXPECT_NEAR(middle, 10.0, 1.0) << a;
        }
    }
}

TEST(ScoreSymbols, BarPicturesSpanTheGrandStaff) {
    const ScoreSymbols& s = ScoreSymbols::Get();
    for (const Bitmap* b : {&s.BarLine(), &s.FinalBar()}) {
        const Box box = inkBox(*b);
        EXPECT_EQ(box.top, 0);
        EXPECT_EQ(box.bottom, 60);
    }
    // The row end closes the staff at its column's right edge, with the return mark below.
    for (int y = 0; y <= 60; ++y) EXPECT_TRUE(isBlack(s.RowEnd(), 29, y));
    EXPECT_FALSE(inkBox(s.RowEnd(), 61, 70).empty());
    // The final bar starts where the staff lines stop.
    EXPECT_EQ(inkBox(s.FinalBar()).left, 0);
}

TEST(ScoreSymbols, KeyPicturesKeepTheirAccidentalsInTheirSlots) {
    const ScoreSymbols& s = ScoreSymbols::Get();
    const Box clef = inkBox(s.TrebleKey(0));
    EXPECT_GE(clef.left, 1);
    EXPECT_LE(clef.right, 17);
    EXPECT_LE(clef.top, 6);     // above the top line (row 12)
    EXPECT_GE(clef.bottom, 42); // below the bottom line (row 36)
    for (int key = 1; key <= 14; ++key) {
        const Bitmap& t = s.TrebleKey(key);
        const Bitmap& b = s.BassKey(key);
        for (int k = 0; k < KeyAccidentalCount(key); ++k) {
            Bitmap slot = t.copy({18 + 8 * k, 0, 26 + 8 * k, t.height()});
            EXPECT_FALSE(inkBox(slot).empty()) << "treble key " << key << " accidental " << k;
            slot = b.copy({18 + 8 * k, 0, 26 + 8 * k, b.height()});
            EXPECT_FALSE(inkBox(slot).empty()) << "bass key " << key << " accidental " << k;
        }
    }
}

}  // namespace
}  // namespace qor::score
