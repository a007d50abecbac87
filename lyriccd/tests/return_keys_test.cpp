// Return and keypad Enter on a key with the focus press that key, once while held, in the colour
// window and in the player's dialogs; Return elsewhere in a dialog still gives its OK.

#include "focus_keys.h"
#include "lyriccd/color_window.h"
#include "lyriccd/song_dialogs.h"
#include "lyriccd/volume_dialog.h"
#include "lyriccd/workdir_dialog.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zelcdn;
using platform::ui::Answer;
using zeltest::activate;
using zeltest::holdKey;
using zeltest::tabTo;

// The colour window with hooks that note what its keys did.
struct KeyedColourWindow {
    // Each counter goes up once per call of its hook, so a key that gives OK twice, or gives OK
    // without closing, shows in the counts each row checks.
    int oks = 0, closes = 0;
    std::vector<std::uint32_t> initials;  // of each colour chooser opened
    // Only key-down events that reach the keys hook are kept; each row expects none, since a
    // focused button should take Return itself.
    std::vector<int> keysPassedOn;
    std::unique_ptr<ColorWindow> window;

    // The hooks capture this, so the object must stay where it was built; moving it would leave
    // them counting into the old one.
    KeyedColourWindow() {
        ColorWindow::Hooks hooks;
        // The chooser always answers 0x00FF00 as if chosen, and notes the colour it was opened
        // with, so the row can tell which colour a key edits.
        hooks.choose = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
            initials.push_back(initial);
            return 0x00FF00u;
        };
        hooks.ok = [this](std::uint32_t, std::uint32_t) { ++oks; };
        hooks.closed = [this] { ++closes; };
        hooks.keys = [this](QKeyEvent* e, bool down) {
            if (down) keysPassedOn.push_back(e->key());
        };
        // Text colour 0x000000 and background 0xFFFFFF: the rows expect 301 to open the chooser
        // from 0x000000 and 302 from 0xFFFFFF.
        window = std::make_unique<ColorWindow>(kColorCaption, QStringLiteral("ﾌﾟﾚｰﾔ本体の文字色"), 0x000000u,
                                               0xFFFFFFu, std::move(hooks));
        window->show();
        // A failed activation is reported here but the row still runs, and tabTo below then fails
        // with its own assertion.
        EXPECT_TRUE(activate(window.get()));
    }
};

TEST(ReturnKeys, TheColourWindowsKeysArePressedByReturn) {
    struct Row {
        const char* key;
        Qt::Key press;
        Qt::KeyboardModifiers modifiers;
        int chosen;          // colour choosers opened
        std::uint32_t from;  // ... each with this colour
        int oks, closes;
    };
    // 303 gives one OK and one close and hides the window; 304 only closes; 301 and 302 open the
    // chooser once and leave it shown.
    const Row rows[] = {
        {"301", Qt::Key_Return, Qt::NoModifier, 1, 0x000000u, 0, 0},
        {"301", Qt::Key_Enter, Qt::KeypadModifier, 1, 0x000000u, 0, 0},
        {"302", Qt::Key_Return, Qt::NoModifier, 1, 0xFFFFFFu, 0, 0},
        {"302", Qt::Key_Enter, Qt::KeypadModifier, 1, 0xFFFFFFu, 0, 0},
        {"303", Qt::Key_Return, Qt::NoModifier, 0, 0, 1, 1},
        {"303", Qt::Key_Enter, Qt::KeypadModifier, 0, 0, 1, 1},
        {"304", Qt::Key_Return, Qt::NoModifier, 0, 0, 0, 1},
        {"304", Qt::Key_Enter, Qt::KeypadModifier, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + (row.press == Qt::Key_Enter ? " keypad Enter" : " Return"));
        // A fresh window for each row, so the counters start at zero and no window a previous row
        // closed is reused.
        KeyedColourWindow w;
        auto* key = w.window->findChild<QPushButton*>(row.key);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(tabTo(key));
        holdKey(row.press, row.modifiers);
        // The expected list holds row.chosen copies of row.from: {0x000000} for 301, and an empty
        // list for 303 and 304, whose from is unused.
        EXPECT_EQ(w.initials, std::vector<std::uint32_t>(static_cast<std::size_t>(row.chosen), row.from));
        EXPECT_EQ(w.oks, row.oks);
        EXPECT_EQ(w.closes, row.closes);
        // The window stays visible exactly when nothing closed it.
        EXPECT_EQ(w.window->isVisible(), row.closes == 0);
        EXPECT_TRUE(w.keysPassedOn.empty()) << "the key was the button's, not the keyboard control's";
    }
}

// The dialogs over nothing but their own lists and boxes.
const std::vector<std::string> kKeyedSongs = {"<01> 朝の光", "<02> Second Song", "<03> 夜"};

// Each maker builds a new dialog over fixed data, so every row starts from the same untouched
// state.
std::unique_ptr<QDialog> keyedFontChoice() {
    return std::make_unique<SongChoiceDialog>("DIA_FONT", QStringLiteral("歌詞ﾌｫﾝﾄの変更"), kKeyedSongs,
                                              SongChoiceDialog::kFont);
}
std::unique_ptr<QDialog> keyedCopy() {
    // The copy callback accepts any pair of songs, so only the dialog's own checks can ask a
    // question.
    return std::make_unique<CopyDialog>(kKeyedSongs, [](int, int) { return true; });
}
std::unique_ptr<QDialog> keyedTitle() {
    return std::make_unique<TitleDialog>(platform::text::toCp932("題"), platform::text::toCp932("歌手"));
}
std::unique_ptr<QDialog> keyedNames() {
    return std::make_unique<NameDialog>(
        std::vector<std::string>{platform::text::toCp932("朝の光"), "Second Song", platform::text::toCp932("夜")});
}
std::unique_ptr<QDialog> keyedOrder() {
    // The order callback accepts every order, leaving the dialog to decide whether it closes.
    return std::make_unique<OrderDialog>(kKeyedSongs, kKeyedSongs, [](const PlayOrder&) { return true; });
}
std::unique_ptr<QDialog> keyedAbout() { return std::make_unique<AboutDialog>(); }
std::unique_ptr<QDialog> keyedVolume() {
    // Two volume entries with the first selected, so OK has a choice to give.
    return std::make_unique<VolumeDialog>(std::vector<std::string>{" 1. CD : Disc", " 2. *** ﾎﾞﾘｭｰﾑを使用しない ***"}, 0);
}

// Held down, a key is pressed once: a held Return added a song to the play order, or asked its
// question, once per repeat of the keyboard.
TEST(ReturnKeys, EveryKeyOfTheDialogsIsPressedOnceByAHeldReturn) {
    // The settings behind the work-folder dialog live in the temporary folder, so its OK writes
    // nothing outside the test.
    testsupport::TempDir dir;
    Settings settings(dir.path() / "registry.txt");
    // The work folder is typed as it reads, which needs a folder whose path can be.
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    struct Row {
        const char* dialog;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* key;
        Qt::Key press;
        bool shown;                      // the dialog after the key
        const char* message = nullptr;   // the one message the key gives
        Answer answer = Answer::Ok;
    };
    // Captures settings and typable by reference; both outlive the loop that calls it. The box
    // gets a typable path, so 102 can be accepted.
    const auto workdir = [&] {
        auto d = std::make_unique<WorkdirDialog>(settings);
        d->edit()->setText(QString::fromStdString(typable.shown("work")));
        return std::unique_ptr<QDialog>(std::move(d));
    };
    // shown is true where the key leaves the dialog open; a row's message is answered once with
    // its answer, Ok unless the row names another.
    const Row rows[] = {
        {"DIA_FONT", keyedFontChoice, "191", Qt::Key_Return, false},
        {"DIA_FONT", keyedFontChoice, "192", Qt::Key_Enter, false},
        {"DIA_FONT", keyedFontChoice, "193", Qt::Key_Return, false},
        {"DIA_COPY", keyedCopy, "180", Qt::Key_Return, true, "ｺﾋﾟｰ元とｺﾋﾟｰ先は異なる曲を選んで下さい"},
        {"DIA_COPY", keyedCopy, "181", Qt::Key_Enter, false},
        {"DIA_TITLE", keyedTitle, "122", Qt::Key_Return, false},
        {"DIA_TITLE", keyedTitle, "123", Qt::Key_Enter, false},
        {"DIA_NAME", keyedNames, "132", Qt::Key_Return, true},
        {"DIA_NAME", keyedNames, "133", Qt::Key_Return, false},
        {"DIA_NAME", keyedNames, "134", Qt::Key_Enter, false},
        {"DIA_ORDER", keyedOrder, "140", Qt::Key_Return, true, "追加する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。"},
        {"DIA_ORDER", keyedOrder, "141", Qt::Key_Return, true, "削除する曲を選んでからﾎﾞﾀﾝをｸﾘｯｸして下さい。"},
        {"DIA_ORDER", keyedOrder, "142", Qt::Key_Return, true},
        {"DIA_ORDER", keyedOrder, "143", Qt::Key_Enter, true},
        {"DIA_ORDER", keyedOrder, "144", Qt::Key_Return, false},
        {"DIA_ORDER", keyedOrder, "145", Qt::Key_Enter, false},
        {"DIA_ABOUT", keyedAbout, "110", Qt::Key_Return, false},
        {"DIA_VOLUME", keyedVolume, "202", Qt::Key_Return, false},
        {"DIA_VOLUME", keyedVolume, "203", Qt::Key_Enter, false},
        {"DIA_DIR", workdir, "102", Qt::Key_Return, false},
        {"DIA_DIR", workdir, "103", Qt::Key_Enter, true, "ｷｬﾝｾﾙを選んだので", Answer::Cancel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.dialog) + " " + row.key);
        // Any message not scripted for the row fails the test, so a key that asks twice, or asks
        // when it should not, is caught.
        platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
        if (row.message) dialogs.answerMessage(row.answer, QString::fromUtf8(row.message));
        const std::unique_ptr<QDialog> d = row.make();
        std::map<std::string, int> presses;
        // Every button is counted by its name, so a repeated press or a press of another button
        // shows up in the map.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            QObject::connect(b, &QPushButton::clicked,
                             [&presses, name = b->objectName().toStdString()] { ++presses[name]; });
        d->show();
        ASSERT_TRUE(activate(d.get()));
        auto* key = d->findChild<QPushButton*>(row.key);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(tabTo(key));
        // Keypad Enter carries the keypad modifier, as a real keypad sends it.
        holdKey(row.press, row.press == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The map must hold exactly one entry: the row's key, pressed once however long it was
        // held.
        EXPECT_EQ(presses, (std::map<std::string, int>{{row.key, 1}}));
        EXPECT_EQ(d->isVisible(), row.shown);
        // Zero pending means the scripted message, if any, was actually asked.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

// A key with the focus takes Return; a list or a box does not, and Return there gives OK.
TEST(ReturnKeys, ReturnInAListOrABoxStillGivesOk) {
    struct Row {
        const char* dialog;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* control;
        const char* ok;
    };
    const Row rows[] = {
        {"DIA_FONT", keyedFontChoice, "190", "191"},
        {"DIA_TITLE", keyedTitle, "121", "122"},
        {"DIA_NAME", keyedNames, "131", "133"},
        {"DIA_VOLUME", keyedVolume, "201", "202"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.dialog) + " " + row.control);
        const std::unique_ptr<QDialog> d = row.make();
        int oks = 0;
        // Only OK is counted here; Return must reach it through the dialog, not through the
        // focused control.
        QObject::connect(d->findChild<QPushButton*>(row.ok), &QPushButton::clicked, [&oks] { ++oks; });
        d->show();
        ASSERT_TRUE(activate(d.get()));
        // Found as a plain widget, since the control is a list or a box rather than a button.
        auto* control = d->findChild<QWidget*>(row.control);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(tabTo(control));
        // A single press and release sent to the control itself; the first test covers held keys.
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(oks, 1);
        EXPECT_FALSE(d->isVisible());
        // Accepted tells OK apart from a close that rejects, which would also hide the dialog.
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

}  // namespace
