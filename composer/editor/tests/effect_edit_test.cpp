// The score view's protocol around the effect sheet, on small songs saved to files: Cancel and a
// refused undo step leave the file byte-identical, OK writes one undo step that gives the bytes
// back, bar lines come back unchanged and tempo 1..9 can be set.
#include "composer/document/qor_doc.h"
#include "composer/editor/effect_sheet_data.h"
#include "composer/editor/score_editing.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/score_window_fake.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor {
namespace {

using score::testing::Pattern;

// Every Edit and Undo builds a ScoreEditing over the same `positions` and `ring`, so the undo step
// saved during an edit is the one Undo later takes back.
struct EffectEditFixture : ::testing::Test {
    CQorDoc doc;
    score::testing::FakeScoreWindow window{doc};
    score::ScorePositions positions;
    score::UndoRing ring;
    testsupport::TempDir dir;
    std::vector<std::string> messages;
    int undoSteps = 0;

    void SetUp() override {
        doc.AllocLines();
        const std::vector<LineRecord> lines = Pattern("qq|rq|qr");
        doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
        // Clearing the flag after the insert lets the tests check that only a written edit marks
        // the document modified.
        doc.SetModifiedFlag(false);
    }
    // The song part's file as it would be saved now.
    std::string Bytes() {
        const auto path = dir.path() / "song.qor";
        EXPECT_TRUE(doc.OnSaveDocument(path));
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    EffectEditResult Edit(int first, int last, int kind, std::function<bool(EffectSheetData&)> show,
                          bool undoAllowed = true) {
        score::ScoreEditing editing(doc, positions, ring, window);
        EffectEditSteps steps;
        steps.show = std::move(show);
        // Returning false stands for a refused undo step: the edit must then write nothing and
        // report Refused.
        steps.saveUndo = [&](int f, int l, int k) {
            if (!undoAllowed) return false;
            ++undoSteps;
            return editing.SaveUndo(score::UndoKind::Effect, f, l, k);
        };
        steps.message = [&](std::string_view m) { messages.emplace_back(m); };
        return EditEffectLines(doc, first, last, kind, steps);
    }
    void Undo() {
        score::ScoreEditing editing(doc, positions, ring, window);
        editing.Undo();
    }
};

// Edits every field the sheet's pages can write, in the sheet's copy.
bool EditEverything(EffectSheetData& d) {
    // Gives every kind a value, 4000 for pitch bend and 7 for the rest, in the sheet's copy, then
    // returns true, so the Cancel case returns its negation.
    for (int kind = 0; kind < kEffectKindCount; ++kind)
        ApplyValue(d.Lines(), d.Count(), d.settings, kind, kind == kEffectPitchBend ? 4000 : 7);
    return true;
}

TEST_F(EffectEditFixture, CancelAndARefusedUndoStepLeaveTheSongByteIdentical) {
    const std::string before = Bytes();
    // `show` edits and then returns false: the copy's changes must be thrown away.
    EXPECT_EQ(Edit(0, 7, kEffectVolume, [](EffectSheetData& d) { return !EditEverything(d); }),
              EffectEditResult::Cancelled);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Edit(0, 7, kEffectVolume, EditEverything, false), EffectEditResult::Refused);
    EXPECT_EQ(Bytes(), before);
    // Neither the refused step nor Cancel may count an undo step, fill the ring or mark the
    // document modified.
    EXPECT_EQ(undoSteps, 0);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(EffectEditFixture, OkIsOneUndoStepAndUndoGivesTheBytesBack) {
    const std::string before = Bytes();
    const std::vector<LineRecord> old(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    // Tempo 1..9 is in the sheet's range though not in the default's; each line its own value.
    ASSERT_EQ(Edit(1, 6, kEffectTempo,
                   [](EffectSheetData& d) {
                       EXPECT_EQ(d.Count(), 6);
                       EXPECT_EQ(d.GetRange(), (EffectRange{1, 250}));
                       for (int i = 0; i < d.Count(); ++i) SetLineValue(d.Lines()[i], kEffectTempo, 1 + i);
                       return true;
                   }),
              EffectEditResult::Written);
    EXPECT_EQ(undoSteps, 1);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_TRUE(doc.IsModified());
    for (int i = 0; i < doc.GetLineCount(); ++i) {
        const LineRecord& l = doc.GetLines()[i];
        if (i >= 1 && i <= 6) EXPECT_EQ(l.tempo, i) << i;
        else EXPECT_EQ(std::memcmp(&l, &old[static_cast<std::size_t>(i)], sizeof l), 0) << i;
    }
    EXPECT_NE(Bytes(), before);
    Undo();
    EXPECT_EQ(Bytes(), before);
}

// The undo step once kept only the lines: the default the same-value page had set stayed.
TEST_F(EffectEditFixture, UndoPutsTheDefaultTheSameValuePageSetBackForEveryKind) {
    for (int kind = 0; kind < kEffectKindCount; ++kind) {
        if (kind == kEffectHold) continue;  // not edited through the sheet
        const std::string before = Bytes();
        // -4000 for pitch bend and 9 for the others.
        const int value = kind == kEffectPitchBend ? -4000 : 9;
        ASSERT_EQ(Edit(0, 7, kind,
                       [&](EffectSheetData& d) {
                           ApplyValue(d.Lines(), d.Count(), d.settings, kind, value);
                           return true;
                       }),
                  EffectEditResult::Written)
            << kind;
        // ApplyValue also sets the song's default for the kind; Undo must put that back along with
        // the lines, or the bytes would differ.
        EXPECT_EQ(GetEffectDefault(doc.GetSettings(), kind), value) << kind;
        Undo();
        EXPECT_EQ(Bytes(), before) << kind;
    }
}

TEST_F(EffectEditFixture, TheSameValueGoesToNotesRestsAndTheDefaultNotToBarLines) {
    const std::vector<LineRecord> old(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    ASSERT_EQ(Edit(0, 7, kEffectTempo,
                   [](EffectSheetData& d) {
                       ApplyValue(d.Lines(), d.Count(), d.settings, kEffectTempo, 9);
                       return true;
                   }),
              EffectEditResult::Written);
    EXPECT_EQ(doc.GetSettings().tempo, 9);
    for (int i = 0; i < doc.GetLineCount(); ++i) {
        const LineRecord& l = doc.GetLines()[i];
        // Bar lines must stay byte for byte as they were; every other line takes tempo 9.
        if (IsBarLine(l)) EXPECT_EQ(std::memcmp(&l, &old[static_cast<std::size_t>(i)], sizeof l), 0) << i;
        else EXPECT_EQ(l.tempo, 9) << i;
    }
}

TEST_F(EffectEditFixture, OkAfterThePerLinePageAloneKeepsTheSettings) {
    const SongSettings before = doc.GetSettings();
    ASSERT_EQ(Edit(0, 1, kEffectPan,
                   [](EffectSheetData& d) {
                       SetLineValue(d.Lines()[1], kEffectPan, 3);
                       return true;
                   }),
              EffectEditResult::Written);
    const SongSettings after = doc.GetSettings();
    // Setting one line's value alone must leave the song settings byte for byte unchanged.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(doc.GetLines()[1].pan, 3);
    EXPECT_EQ(doc.GetLines()[0].pan, 64);
}

TEST_F(EffectEditFixture, WithoutASelectionNothingOpens) {
    bool shown = false;
    // A first line after the last one means no selection: `show` is never called and the result is
    // NoSelection.
    EXPECT_EQ(Edit(3, 2, kEffectPan, [&](EffectSheetData&) { return shown = true; }), EffectEditResult::NoSelection);
    EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace qor
