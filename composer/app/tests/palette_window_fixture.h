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
    // The song part as its file would hold it.
    std::vector<std::uint8_t> songBytes() {
        const CQorDoc& d = doc();
        return EncodeSongFile(d.GetSettings(), std::span<const LineRecord>(d.GetLines(), static_cast<std::size_t>(d.GetLineCount())));
    }
};

}  // namespace qor::testing
