#pragma once
// The composer with the program's own score view, for the palette windows that write a line at
// the caret (enlarged-edit and keyboard palettes): the song, its view, keys to the view and the
// notes and bytes to compare.

#include "composer/app/tests/app_fixture.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "composer/document/song_file.h"
#include "composer/editor/score_edit_view.h"
#include "platform/ui/bitmap_tool_button.h"
#include "platform/ui/canvas_widget.h"

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qor::testing {

inline std::vector<int> heldNotes(const NoteSet& s) {
    std::vector<int> out;
    for (int n = NoteSetNext(s, 24); n >= 0; n = NoteSetNext(s, n + 1)) out.push_back(n);
    return out;
}

class PaletteWindowTest : public AppTest {
protected:
    PaletteWindowTest() { useProgramWindows(); }

    ScoreEditView& view() { return *dynamic_cast<ScoreEditView*>(frame().ActiveView()); }
    CQorDoc& doc() { return *docs().Documents().front(); }
    void keyToView(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&view().ClientArea(), key, modifiers);
        QApplication::processEvents();
    }
    void clickOk(platform::ui::CBitmapToolButton* ok) {
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 7));
        QApplication::processEvents();
    }
    // With the caret at the song's start, in overwrite and then in insert mode: `pickAndOk`
    // builds the chord E4 G4 on the palette and presses `ok`. The chord lands at the caret with
    // the note palette's value, and one Undo gives the song's bytes back.
    void expectOkIsOneUndoStep(platform::ui::CBitmapToolButton* ok, const std::function<void()>& pickChord) {
        for (const bool insert : {false, true}) {
            if (frame().GetInsertMode() != insert) keyToView(Qt::Key_Insert);
            ASSERT_EQ(frame().GetInsertMode(), insert);
            keyToView(Qt::Key_Home);
            const int count = doc().GetLineCount();
            const std::vector<std::uint8_t> before = songBytes();
            pickChord();
            clickOk(ok);
            EXPECT_FALSE(ok->IsEnabled());
            ASSERT_TRUE(pumpUntil([&] { return songBytes() != before; })) << insert;
            const LineRecord written = doc().GetLine(0);
            EXPECT_EQ(heldNotes(written.notes), (std::vector<int>{64, 67})) << insert;
            EXPECT_EQ(LineKindOf(written), frame().GetNoteKind()) << insert;
            EXPECT_EQ(doc().GetLineCount(), count + (insert ? 1 : 0)) << insert;
            EXPECT_EQ(heldNotes(doc().GetLine(1).notes), std::vector<int>{insert ? 60 : 61}) << insert;
            keyToView(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(songBytes(), before) << "one Undo, insert " << insert;
        }
    }
    // The song part as its file would hold it.
    std::vector<std::uint8_t> songBytes() {
        const CQorDoc& d = doc();
        return EncodeSongFile(d.GetSettings(), std::span<const LineRecord>(d.GetLines(), static_cast<std::size_t>(d.GetLineCount())));
    }
};

}  // namespace qor::testing
