// The score child frame brings the palettes back when it is sized to any state but minimised,
// and when it becomes active in place of the mixer window.
#include "composer/app/child_frame.h"
#include "composer/app/tests/app_fixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qor::testing {
namespace {

class QorChildFrame : public AppTest {
protected:
    ~QorChildFrame() override { app.reset(); }  // the palette's functions use this fixture

    // A palette the user has switched on. The frame hides it while no score window is active
    // and ShowPalettes brings it back.
    void registerPalette() {
        PaletteSwitch p;
        p.commandId = cmd::kNotePalette;
        p.on = true;
        p.isVisible = [this] { return visible; };
        p.show = [this] {
            ++shown;
            visible = true;
        };
        p.hide = [this] { visible = false; };
        frame().RegisterPalette(std::move(p));
    }
    CQorChildWnd* open(const std::string& name) {
        CQorDoc* d = app->OpenDocumentFile(writeSong(name));
        return d ? docs().FrameOf(*d) : nullptr;
    }
    int shown = 0;
    bool visible = true;
};

TEST_F(QorChildFrame, MinimisingDoesNotShowPalettesRestoringDoes) {
    start();
    registerPalette();
    CQorChildWnd* child = open("a.qor");
    ASSERT_TRUE(child);
    child->showNormal();
    pumpUntil([] { return false; }, 50);
    shown = 0;
    child->showMinimized();
    frame().Commands().updateAll();
    EXPECT_FALSE(visible);  // no score window is active
    EXPECT_EQ(shown, 0);
    child->showNormal();
    EXPECT_GE(shown, 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(checked(cmd::kNotePalette), 1);
    // Closed by hand, then the window is sized: back again.
    visible = false;
    shown = 0;
    child->resize(child->width() + 40, child->height() + 30);
    EXPECT_GE(shown, 1);
}

TEST_F(QorChildFrame, LeavingTheMixerShowsPalettesUnlessTheScoreIsMinimised) {
    start();
    registerPalette();
    auto* mixer = frame().MdiArea().addSubWindow(new QLabel(QStringLiteral("ミキサー")));
    MixerLink link;
    link.window = mixer;
    frame().SetMixer(link);
    mixer->show();
    CQorChildWnd* normal = open("a.qor");
    CQorChildWnd* minimised = open("b.qor");
    ASSERT_TRUE(normal && minimised);
    minimised->showMinimized();
    normal->showNormal();
    pumpUntil([] { return false; }, 50);

    frame().MdiArea().setActiveSubWindow(mixer);
    EXPECT_FALSE(visible);  // hidden while the mixer is active
    shown = 0;
    frame().MdiArea().setActiveSubWindow(minimised);
    EXPECT_EQ(shown, 0);

    frame().MdiArea().setActiveSubWindow(mixer);
    EXPECT_EQ(frame().ActiveChildKind(), ActiveChild::Mixer);
    EXPECT_FALSE(frame().IsScoreWindowActive());
    shown = 0;
    frame().MdiArea().setActiveSubWindow(normal);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(frame().IsScoreWindowActive());

    // From one score window to another: nothing beyond the framework's activation.
    CQorChildWnd* other = open("c.qor");
    ASSERT_TRUE(other);
    pumpUntil([] { return false; }, 50);
    visible = false;
    shown = 0;
    frame().MdiArea().setActiveSubWindow(normal);
    EXPECT_EQ(shown, 0);
    frame().SetMixer({});
    delete mixer;
}

TEST_F(QorChildFrame, ClosingAsksAboutChangesAndKeepsTheSongOnCancel) {
    start();
    CQorChildWnd* child = open("a.qor");
    ASSERT_TRUE(child);
    child->GetDocument().SetModifiedFlag(true);
    const QString question = QStringLiteral("への変更を保存しますか?");
    dialogs.answerMessage(platform::ui::Answer::Cancel, question);
    EXPECT_FALSE(child->close());
    EXPECT_EQ(docs().Documents().size(), 1u);
    dialogs.answerMessage(platform::ui::Answer::No, question);
    EXPECT_TRUE(frame().Commands().execute(cmd::kFileClose));
    EXPECT_TRUE(pumpUntil([&] { return frame().MdiArea().subWindowList().isEmpty(); }));
    EXPECT_TRUE(docs().Documents().empty());
}

}  // namespace
}  // namespace qor::testing
