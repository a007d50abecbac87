// Return and keypad Enter on a key with the focus press that key, once while held, in the colour
// window.

#include "focus_keys.h"
#include "lyriccd/color_window.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zelcdn;
using zeltest::activate;
using zeltest::holdKey;
using zeltest::tabTo;

// The colour window with hooks that note what its keys did.
struct KeyedColourWindow {
    int oks = 0, closes = 0;
    std::vector<std::uint32_t> initials;  // of each colour chooser opened
    std::vector<int> keysPassedOn;
    std::unique_ptr<ColorWindow> window;

    KeyedColourWindow() {
        ColorWindow::Hooks hooks;
        hooks.choose = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
            initials.push_back(initial);
            return 0x00FF00u;
        };
        hooks.ok = [this](std::uint32_t, std::uint32_t) { ++oks; };
        hooks.closed = [this] { ++closes; };
        hooks.keys = [this](QKeyEvent* e, bool down) {
            if (down) keysPassedOn.push_back(e->key());
        };
        window = std::make_unique<ColorWindow>(kColorCaption, QStringLiteral("ﾌﾟﾚｰﾔ本体の文字色"), 0x000000u,
                                               0xFFFFFFu, std::move(hooks));
        window->show();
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
        KeyedColourWindow w;
        auto* key = w.window->findChild<QPushButton*>(row.key);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(tabTo(key));
        holdKey(row.press, row.modifiers);
        EXPECT_EQ(w.initials, std::vector<std::uint32_t>(static_cast<std::size_t>(row.chosen), row.from));
        EXPECT_EQ(w.oks, row.oks);
        EXPECT_EQ(w.closes, row.closes);
        EXPECT_EQ(w.window->isVisible(), row.closes == 0);
        EXPECT_TRUE(w.keysPassedOn.empty()) << "the key was the button's, not the keyboard control's";
    }
}

}  // namespace
