// The radio dialogs' code tables and their Cancel rule.
#include "composer/app/choice_buttons.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(QorChoiceButtons, CodesAndButtons) {
    EXPECT_EQ(ButtonForCode(kKeySignatureButtons, 8), 234);  // one flat
    EXPECT_EQ(ButtonForCode(kKeySignatureButtons, 9), 227);
    EXPECT_EQ(ButtonForCode(kTimeSignatureButtons, 7), 337);
    EXPECT_EQ(ButtonForCode(kIntervalButtons, 3), std::nullopt);
    EXPECT_EQ(ButtonForCode(kFileTypeButtons, -1), std::nullopt);
    for (int code = 0; code < 15; ++code) EXPECT_EQ(CodeForButton(kKeySignatureButtons, *ButtonForCode(kKeySignatureButtons, code)), code);
    EXPECT_EQ(CodeForButton(kTimeSignatureButtons, 335), std::nullopt);

    // Equal values do not ask, while a differing or empty first value does.
    EXPECT_FALSE(CancelAsks(3, 3));
    EXPECT_TRUE(CancelAsks(4, 3));
    EXPECT_TRUE(CancelAsks(std::nullopt, 3));
}
