#pragma once
// A score view over a song part with a frame whose player plays into the recording MIDI device,
// and helpers that drive the effect sheet the view's commands open.

#include "composer/document/qor_doc.h"
#include "composer/editor/effect_sheet.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/score_test_lines.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qor::sheet_test {

using platform::ui::findControl;

template <class Frame>
struct SheetFixture : ::testing::Test {
    Frame frame;
    CQorDoc doc;
    std::unique_ptr<ScoreEditView> view;

    void Open(const std::vector<LineRecord>& lines, std::uint16_t songKind = kMelodySong) {
        doc.AllocLines();
        SongSettings s = doc.GetSettings();
        s.kind = songKind;
        doc.SetSettings(s);
        doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
        doc.SetModifiedFlag(false);
        view = std::make_unique<ScoreEditView>(doc, frame);
        view->resize(700, 3 * 139 + 20);
        view->layout()->activate();
        view->OnInitialUpdate();
        view->show();
    }
    // Eight quarter notes at tempo 250 (240 ms a line), all selected: a short play.
    void OpenShortSelection() {
        std::vector<LineRecord> lines(8, score::test_lines::Quarter(60));
        for (LineRecord& l : lines) l.tempo = 250;
        Open(lines);
        SelectFirst(8);
    }
    // Selects lines 0..last of the first row with Shift+Right from the start.
    void SelectFirst(int n) {
        for (int i = 0; i < n; ++i) view->KeyRight(true);
    }
    // Runs `command` with `drive` acting on the sheet while it is open; `drive` closes it.
    void WithSheet(int command, std::function<void(CEffectSheet&)> drive) {
        bool ran = false;
        // Dropped with this scope when no dialog came to take it, so that it cannot run later.
        QObject scope;
        QTimer::singleShot(0, &scope, [&] {
            auto* sheet = dynamic_cast<CEffectSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ran = true;
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            drive(*sheet);
            if (sheet->isVisible()) sheet->reject();
        });
        (*view->Commands()->commandHandler(command))(command);
        EXPECT_TRUE(ran) << "the sheet did not open";
    }
};

inline void ShowTab(CEffectSheet& sheet, int index) {
    QTabBar* tabs = sheet.Tabs().tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

inline void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
inline void Ok(CEffectSheet& sheet) { Click(findControl<QPushButton>(&sheet, 1)); }

template <class T = QWidget>
T* On(platform::ui::PropertyPage& page, int id) {
    T* w = findControl<T>(&page, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

}  // namespace qor::sheet_test
