// The bitmap tool button: its size, the frame of each look, grey recoloured, and clicks.
#include "platform/ui/bitmap_tool_button.h"

#include "platform/ui/qt_bridge.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::ui;
namespace sys = colors::classic;

// 10 x 8: light grey with a black pixel at (1, 0) and a red one at (9, 0).
Bitmap picture() {
    // The 10 x 8 picture becomes a 13 x 11 face: three extra columns and rows for the frame.
    Bitmap b(10, 8, colors::lightGrey);
    b.setPixel(1, 0, colors::black);
    b.setPixel(9, 0, colors::red);
    return b;
}

// 'K' black, 'h' highlight, 's' shadow (also the classic inactive caption), 'm' menu, 'r' red.
char lookChar(Rgb c) {
    // Any colour not listed maps to '?', so an unexpected pixel shows up in the compared string.
    if (c == colors::black) return 'K';
    if (c == sys::buttonHighlight) return 'h';
    if (c == sys::buttonShadow) return 's';
    if (c == sys::menu) return 'm';
    if (c == colors::red) return 'r';
    return '?';
}

std::string rowOf(const Bitmap& b, int y) {
    std::string s;
    for (int x = 0; x < b.width(); ++x) s.push_back(lookChar(b.pixel(x, y)));
    return s;
}
std::string columnOf(const Bitmap& b, int x) {
    std::string s;
    for (int y = 0; y < b.height(); ++y) s.push_back(lookChar(b.pixel(x, y)));
    return s;
}

TEST(BitmapToolButton, FrameAndPictureOfEachLook) {
    // The expected strings use 's' for both colours, so they hold only while the two are the same
    // colour.
    static_assert(sys::inactiveCaption == sys::buttonShadow);
    struct Case {
        ToolButtonLook look;
        std::vector<std::string> rows;  // rows 0, 1, 2, 9, 10
        std::vector<std::string> columns;  // columns 0, 1, 11, 12
    };
    // In the Up look the picture sits at offset (1, 1). Its black pixel lands at row 1, x 2, and
    // its red one at x 10, while its grey becomes the menu colour. Pressed shifts the picture to
    // (2, 2), giving K at x 3 and r at x 11 in row 2, and swaps the highlight and black edges.
    // Disabled turns both the black and the red pixel into shadow.
    const std::vector<Case> cases = {
        {ToolButtonLook::Up,
         {"hhhhhhhhhhhhK", "hmKmmmmmmmrsK", "hmmmmmmmmmmsK", "hsssssssssssK", "KKKKKKKKKKKKK"},
         {"hhhhhhhhhhK", "hmmmmmmmmsK", "hsssssssssK", "KKKKKKKKKKK"}},
        {ToolButtonLook::Disabled,
         {"hhhhhhhhhhhhK", "hmsmmmmmmmssK", "hmmmmmmmmmmsK", "hsssssssssssK", "KKKKKKKKKKKKK"},
         {"hhhhhhhhhhK", "hmmmmmmmmsK", "hsssssssssK", "KKKKKKKKKKK"}},
        {ToolButtonLook::Pressed,
         {"KKKKKKKKKKKKh", "Kssssssssssmh", "KsmKmmmmmmmrh", "Kmmmmmmmmmmmh", "hhhhhhhhhhhhh"},
         {"KKKKKKKKKKh", "Kssssssssmh", "Kmrmmmmmmmh", "hhhhhhhhhhh"}},
    };
    for (const Case& c : cases) {
        // The look's number names the case in failure output.
        SCOPED_TRACE(static_cast<int>(c.look));
        const Bitmap face = DrawToolButton(picture(), c.look);
        ASSERT_EQ(face.size(), (Size{13, 11}));
        const int rows[] = {0, 1, 2, 9, 10};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rowOf(face, rows[i]), c.rows[static_cast<std::size_t>(i)]) << "row " << rows[i];
        const int columns[] = {0, 1, 11, 12};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(columnOf(face, columns[i]), c.columns[static_cast<std::size_t>(i)]) << "column " << columns[i];
    }
}

struct BitmapToolButtonClicks : ::testing::Test {
    QWidget owner;
    CBitmapToolButton* button = nullptr;
    std::vector<int> clicks;

    void SetUp() override {
        owner.resize(60, 40);
        button = new CBitmapToolButton(&owner, 20, 10);
        // Made with no size; SetBitmap below sizes it from the picture and gives it command id 2.
        EXPECT_EQ(button->size(), QSize(0, 0));
        ASSERT_TRUE(button->SetBitmap(picture(), 2));
        button->SetClickHandler([this](int id) { clicks.push_back(id); });
        owner.show();
        // Waiting for the window to be exposed lets grab() in shown() render the painted face.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // Compares the real rendering with DrawToolButton's output, pixel by pixel.
    Bitmap shown() { return fromQImage(button->grab().toImage()); }
};

TEST_F(BitmapToolButtonClicks, SizedFromThePictureAndANullPictureChangesNothing) {
    EXPECT_EQ(button->geometry(), QRect(20, 10, 13, 11));
    // A null bitmap returns false and keeps both the id 2 and the 13 x 11 size.
    EXPECT_FALSE(button->SetBitmap(Bitmap(), 7));
    EXPECT_EQ(button->CommandId(), 2);
    EXPECT_EQ(button->size(), QSize(13, 11));
}

TEST_F(BitmapToolButtonClicks, AClickInsideSendsTheCommandAtOnce) {
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_EQ(button->Look(), ToolButtonLook::Pressed);
    // The Pressed face is already shown on the press, before any release.
    EXPECT_EQ(shown(), DrawToolButton(picture(), ToolButtonLook::Pressed));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(6, 5));
    // The handler gets the id given to SetBitmap once the release lands inside.
    EXPECT_EQ(clicks, std::vector<int>{2});
    EXPECT_EQ(shown(), DrawToolButton(picture(), ToolButtonLook::Up));
}

TEST_F(BitmapToolButtonClicks, AReleaseOnTheBorderOrOutsideSendsNothing) {
    // (0, 5) and (6, 0) lie on the frame's outer edge, and (30, 5) and (6, -4) lie outside.
    // Releasing there after a press inside gives no click and brings the button back to Up.
    for (const QPoint at : {QPoint(0, 5), QPoint(6, 0), QPoint(30, 5), QPoint(6, -4)}) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(6, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        EXPECT_EQ(button->Look(), ToolButtonLook::Up);
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(shown(), DrawToolButton(picture(), ToolButtonLook::Up));
}

TEST_F(BitmapToolButtonClicks, ADisabledButtonIgnoresPresses) {
    button->Enable(false);
    EXPECT_EQ(shown(), DrawToolButton(picture(), ToolButtonLook::Disabled));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(button->Look(), ToolButtonLook::Disabled);
    // Enabling again restores clicks, so a disabled spell leaves nothing behind.
    button->Enable(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_EQ(clicks, std::vector<int>{2});
}

}  // namespace
