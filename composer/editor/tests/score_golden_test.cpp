// Songs edited through the score view's clipboard and structure commands, saved, and compared
// byte for byte with the song files kept in tests/data; Undo then saves the first file again.
//
// Each saved file is also read back here by its bytes alone (header, kind, tuplet and tie byte,
// note bits, velocity), not through the song file reader, and must hold the lines the edit is
// meant to leave; tests/data/check_references.py reads the references again in python3, every
// other field included. SUITE_WRITE_GOLDEN=<folder> writes the saved files there to renew the
// references after such a check.
#include "composer/document/qor_doc.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/command_table.h"
#include "platform/ui/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

using score::Position;
using namespace score::test_lines;
using view_test::EditFrame;

// One line of a saved file as text: "q60" a quarter note 60, "rq60" the quarter rest that keeps
// note 60, "|" a bar line, "/" a row end; then "~3f", "~3i", "~3l" for a triplet's first, inner
// and last member, "^s" or "^c" for a tie's start or continuation, ":v99" for a velocity other
// than 64.
std::string DescribeLine(const std::uint8_t* l) {
    static constexpr char kValues[] = "whqest";
    const int kind = l[2] & 0x0F;
    std::string s;
    if (kind == 13) s = "|";
    else if (kind == 14) s = "/";
    else if (kind >= 1 && kind <= 6) s = std::string(1, kValues[kind - 1]);
    else if (kind >= 7 && kind <= 12) s = std::string("r") + kValues[kind - 7];
    else s = "?" + std::to_string(kind);
    std::string notes;
    for (int n = 24; n <= 103; ++n) {
        const int word = (n - 24) / 16;
        const int bits = l[6 + 2 * word] | (l[7 + 2 * word] << 8);
        if (bits & (1 << ((n - 24) % 16))) notes += (notes.empty() ? "" : "+") + std::to_string(n);
    }
    s += notes;
    const int tuplet = l[3] & 0x0F;
    const int position = (l[3] >> 4) & 3;
    if (tuplet != 0 || position != 0) s += "~" + std::to_string(tuplet) + " fil"[position];
    const int tie = l[3] >> 6;
    if (tie != 0) s += "^" + std::string(1, " scx"[tie]);
    if (l[17] != 64) s += ":v" + std::to_string(l[17]);
    return s;
}

// The lines of a song file, each described, separated by spaces; "" when the header is wrong.
std::string DescribeFile(const std::string& bytes) {
    if (bytes.size() < 30 || bytes.compare(0, 4, std::string("QOR\0", 4)) != 0) return "";
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8; };
    if (u16(4) != 24) return "";
    const std::size_t count = static_cast<std::size_t>(u16(6));
    if (bytes.size() != 30 + 128 * count) return "";
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) s += ' ';
        s += DescribeLine(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 30 + 128 * i);
    }
    return s;
}

std::filesystem::path DataDir() { return testsupport::sourceDir() / "composer/editor/tests/data"; }

// The settings block's velocity (file offset 8 + 9).
int FileVelocity(const std::string& bytes) { return bytes.size() > 17 ? static_cast<std::uint8_t>(bytes[17]) : -1; }

struct GoldenTest : sheet_test::SheetFixture<EditFrame> {
    testsupport::TempDir dir;
    int saves = 0;

    void Run(int id) {
        const auto* handler = view->Commands()->commandHandler(id);
        ASSERT_NE(handler, nullptr) << id;
        (*handler)(id);
    }
    // Selects `n` lines of the anchor's row from `from` on.
    void Select(ScoreEditView& v, Position from, int n) {
        v.SetAnchor(from);
        for (int i = 0; i < n; ++i) v.KeyRight(true);
    }
    // The song part's file as saved now.
    std::string Save(CQorDoc& d) {
        const std::filesystem::path path = dir / ("save" + std::to_string(saves++) + ".qor");
        EXPECT_TRUE(d.OnSaveDocument(path).has_value());
        return testsupport::readFile(path);
    }
    // The saved song against its reference: first its lines as read from the bytes, then every byte.
    void ExpectReference(const std::string& saved, const std::string& name, const std::string& lines) {
        EXPECT_EQ(DescribeFile(saved), lines) << name;
        if (const char* out = std::getenv("SUITE_WRITE_GOLDEN")) testsupport::writeFile(std::filesystem::path(out) / name, saved);
        const std::string reference = testsupport::readFile(DataDir() / name);
        ASSERT_FALSE(reference.empty()) << name;
        EXPECT_EQ(DescribeFile(reference), lines) << name;
        EXPECT_TRUE(saved == reference) << name << " differs from its reference";
    }
    // Undo through the command, then the part saves as `first`.
    void ExpectUndoGives(ScoreEditView& v, CQorDoc& d, const std::string& first) {
        (*v.Commands()->commandHandler(cmd::kEditUndo))(cmd::kEditUndo);
        EXPECT_TRUE(Save(d) == first) << "Undo did not bring the first file back";
    }
};

LineRecord WithVelocity(LineRecord l, int velocity) {
    l.velocity = static_cast<std::uint8_t>(velocity);
    return l;
}

TEST_F(GoldenTest, ACutFromOneTripletsMiddleToAnothersLeavesNoHalfGroup) {
    // A triplet 60 61 62, then a triplet 63 64 64 whose 64s start a tie chain that the quarter after it continues.
    Open({Note(kEighthNote, 60, 3 | kTupletFirst), Note(kEighthNote, 61, 3 | kTupletInner),
          Note(kEighthNote, 62, 3 | kTupletLast), Note(kEighthNote, 63, 3 | kTupletFirst),
          Note(kEighthNote, 64, 3 | kTupletInner | kTieStart), Note(kEighthNote, 64, 3 | kTupletLast | kTieContinue),
          Quarter(64, kTieContinue)});
    const std::string first = Save(doc);
    Select(*view, {0, 1}, 4);  // 61 62 | 63 64
    Run(cmd::kEditCut);
    EXPECT_EQ(view->Anchor(), (Position{0, 1}));
    EXPECT_EQ(frame.clipboard.GetClipboardCount(), 4);
    ExpectReference(Save(doc), "cut_between_triplets.qor", "e60 e64^s q64^c");
    ExpectUndoGives(*view, doc, first);
}

TEST_F(GoldenTest, APasteIntoAnotherSongPartKeepsItsSettingsAndTheCopiedValues) {
    // The source: a tie chain over a bar line, copied from its second note up to the bar line:
    // the clipboard makes the copy's first note start the chain.
    Open({Quarter(60, kTieStart), WithVelocity(Quarter(60, kTieContinue), 99), WithVelocity(Quarter(60, kTieContinue), 99),
          Bar(), Quarter(60, kTieContinue)});
    Select(*view, {0, 1}, 3);
    Run(cmd::kEditCopy);

    CQorDoc other;
    view_test::FillSong(other, {Quarter(70), Quarter(72)});
    SongSettings s = other.GetSettings();
    s.velocity = 10;
    other.SetSettings(s);
    ScoreEditView otherView(other, frame);
    otherView.resize(700, 3 * 139 + 20);
    otherView.OnInitialUpdate();
    const std::string first = Save(other);
    otherView.SetAnchor({0, 1});
    (*otherView.Commands()->commandHandler(cmd::kEditPaste))(cmd::kEditPaste);
    EXPECT_EQ(otherView.Anchor(), (Position{0, 4}));
    const std::string pasted = Save(other);
    EXPECT_EQ(FileVelocity(pasted), 10) << "the clipboard's settings are not applied";
    ExpectReference(pasted, "paste_into_other_part.qor", "q70 q60^s:v99 q60^c:v99 | q72");
    ExpectUndoGives(otherView, other, first);
    EXPECT_EQ(DescribeFile(Save(doc)), "q60^s q60^c:v99 q60^c:v99 | q60^c") << "the source part as it was";
}

TEST_F(GoldenTest, APasteWithTwoRowEndsIntoARowsMiddleLeavesTheAnchorTwoRowsDown) {
    Open({Quarter(60), Quarter(61), RowEnd(), Quarter(62), RowEnd(), Quarter(63)});
    const std::string first = Save(doc);
    Run(cmd::kSelectAll);
    Run(cmd::kEditCopy);  // two row ends, one line after the last
    view->SetAnchor({0, 1});
    Run(cmd::kEditPaste);
    EXPECT_EQ(view->Anchor(), (Position{2, 1})) << "after the pasted lines";
    EXPECT_EQ(view->Caret(), view->Anchor());
    EXPECT_EQ(view->Rows()[2].firstLine + 1, 7) << "the line after the six pasted from line 1";
    ExpectReference(Save(doc), "paste_two_row_ends.qor", "q60 q60 q61 / q62 / q63 q61 / q62 / q63");
    ExpectUndoGives(*view, doc, first);
}

TEST_F(GoldenTest, APasteInFrontOfATripletsSecondNoteDissolvesIt) {
    // Copied: 61 and the triplet's first note 62, so the pasted block ends inside a group too.
    Open({Quarter(60), Quarter(61), Note(kEighthNote, 62, 3 | kTupletFirst), Note(kEighthNote, 63, 3 | kTupletInner),
          Note(kEighthNote, 64, 3 | kTupletLast), Quarter(65)});
    const std::string first = Save(doc);
    Select(*view, {0, 1}, 2);
    Run(cmd::kEditCopy);
    view->SetAnchor({0, 3});
    Run(cmd::kEditPaste);
    EXPECT_EQ(view->Anchor(), (Position{0, 5}));
    ExpectReference(Save(doc), "paste_before_triplet_second.qor", "q60 q61 e62 q61 e62 e63 e64 q65");
    ExpectUndoGives(*view, doc, first);
}

// Note to rest used to leave the tie bits on the rests, so the chain lost its start.
TEST_F(GoldenTest, NoteToRestInsideATieChainRepairsTheChainAroundIt) {
    Open({Quarter(60, kTieStart), Quarter(60, kTieContinue), Bar(), Quarter(60, kTieContinue), Quarter(60, kTieContinue)});
    const std::string first = Save(doc);
    Select(*view, {0, 1}, 1);
    Run(cmd::kNoteToRest);
    ExpectReference(Save(doc), "note_to_rest_tie_chain.qor", "q60 rq60 | q60^s q60^c");
    ExpectUndoGives(*view, doc, first);
}

TEST_F(GoldenTest, APasteThatWouldReachThreeThousandLinesChangesNothing) {
    Open(std::vector<LineRecord>(kMaxLines - 3, Quarter(60)));
    Select(*view, {0, 0}, 3);
    Run(cmd::kEditCopy);
    view->SetAnchor({0, 1});
    const std::string first = Save(doc);
    platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("オーバーフロー！\nデータが全部入りません。"));
    Run(cmd::kEditPaste);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view->UndoRing().Empty());
    EXPECT_EQ(view->Anchor(), (Position{0, 1}));
    EXPECT_TRUE(Save(doc) == first);
}

// The references as python3 reads them, with every field the notation above leaves out.
TEST(GoldenReferences, ReadBackByPython) {
    const testsupport::ToolResult r =
        testsupport::runTool({"/usr/bin/python3", (DataDir() / "check_references.py").string(), DataDir().string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
}  // namespace qor
