#pragma once
// A GUI test on screens of given sizes. The offscreen platform takes its screen's size only as
// the program starts, so the test runs again, alone, in a test program of its own for each size
// (SUITE_TEST_SCREEN="640x480", which gui_test_main gives the platform).
//
//     TEST(QtDialogs, ...) {
//         if (!testsupport::onScreensOf({{640, 480}, {1280, 1024}})) return;
//         ...  // runs once on each screen
//     }

#include <initializer_list>

namespace testsupport {

struct ScreenSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// In the test's own program: runs the calling test on a screen of each size, fails it where
// one of those runs fails, and gives false. In such a run: true, and the test goes on.
bool onScreensOf(std::initializer_list<ScreenSize> sizes);

}  // namespace testsupport
