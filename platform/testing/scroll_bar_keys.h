#pragma once
// A scroll bar that has the keyboard, walked through every key it takes (GUI tests).

#include <QAbstractSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>

namespace testsupport {

// Right, Left, Down, Up, Page Down, Page Up, End, Home: the order in which tests give what each does.
inline constexpr std::array<Qt::Key, 8> kScrollBarKeys = {Qt::Key_Right,    Qt::Key_Left,   Qt::Key_Down, Qt::Key_Up,
                                                          Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End,  Qt::Key_Home};

// Sets `bar` to `start` before each key, presses it on the focus as a user's key goes, and
// expects the bar at `after` of that key; `check` then looks at what the program made of it.
inline void pressEachScrollBarKey(QAbstractSlider* bar, int start, const std::array<int, 8>& after,
                                  const std::function<void(Qt::Key, int expected)>& check = {}) {
    for (std::size_t k = 0; k < kScrollBarKeys.size(); ++k) {
        bar->setValue(start);
        QTest::keyClick(static_cast<QWidget*>(nullptr), kScrollBarKeys[k]);
        EXPECT_EQ(bar->value(), after[k]) << kScrollBarKeys[k];
        if (check) check(kScrollBarKeys[k], after[k]);
    }
}

}  // namespace testsupport
