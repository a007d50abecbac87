// The tool bar pictures: every grid well formed, the strips as wide as their buttons, and the
// pictures really drawn (not left in the strip's grey).
#include "composer/app/toolbar_pictures.h"

#include <gtest/gtest.h>

using namespace qor;
using platform::ui::Bitmap;
using platform::ui::colors::lightGrey;

namespace {

// Pixels of picture `index` that are not the strip's grey.
int drawnPixels(const Bitmap& strip, int index, platform::ui::Size size) {
    int n = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (strip.pixel(index * size.width + x, y) != lightGrey) ++n;
    return n;
}

}  // namespace

TEST(QorToolBarPictures, GridsAreWellFormedAndEveryPictureIsDrawn) {
    EXPECT_TRUE(PictureProblems().empty()) << ::testing::PrintToString(PictureProblems());
    const Bitmap main = MainToolBarStrip();
    EXPECT_EQ(main.size(), (platform::ui::Size{16 * 21, 15}));
    for (int i = 0; i < kMainPictureCount; ++i) EXPECT_GT(drawnPixels(main, i, kMainPictureSize), 10) << i;
    const Bitmap humming = HummingToolBarStrip();
    EXPECT_EQ(humming.size(), (platform::ui::Size{24 * 14, 19}));
    for (int i = 0; i < kHummingPictureCount; ++i) EXPECT_GT(drawnPixels(humming, i, kHummingPictureSize), 10) << i;
    // The play button (18th) is green inside.
    EXPECT_EQ(main.pixel(17 * 16 + 5, 7), platform::ui::Rgb(0, 255, 0));
    EXPECT_EQ(ProgramIcon().size(), (platform::ui::Size{32, 32}));
}
