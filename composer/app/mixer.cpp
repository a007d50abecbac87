/*
 * Implements the mixer window: a fixed-size MDI child whose client area is a MixerPanel canvas.
 * The panel paints the whole desk from pictures_ and desk_. It turns left-button press, move and
 * release into CMixer::press, move and release. Those pass the point to MixerDesk and at once
 * repaint only the element the desk reports as changed. Link gives the main frame callbacks into
 * the same desk and lamp drawing, and closing the window only minimises it.
 */
#include "composer/app/mixer.h"

#include "platform/ui/canvas_widget.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMouseEvent>

namespace qor {

namespace ui = platform::ui;

// The client area: draws the desk and hands the left button to the mixer.
class MixerPanel final : public ui::CanvasWidget {
public:
    explicit MixerPanel(CMixer& mixer) : mixer_(mixer) {
        setObjectName(QStringLiteral("mixerPanel"));
        setFixedSize(kMixerWidth, kMixerHeight);
        setCursor(Qt::ArrowCursor);
    }

protected:
    // This is the full repaint; single changes are drawn immediately by CMixer through drawNow
    // instead.
    void paintCanvas(ui::Canvas& canvas) override { DrawMixer(canvas, mixer_.pictures_, mixer_.desk_); }
    void mousePressEvent(QMouseEvent* e) override {
        // Points are panel-client pixels, the same frame as the desk's geometry; for example,
        // strip 0 starts at x 44.
        if (e->button() == Qt::LeftButton) mixer_.press(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Qt keeps sending moves to the pressed widget: the capture of a drag.
        if (e->buttons() & Qt::LeftButton) mixer_.move(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release with no drag running does nothing, since Release then returns false.
        if (e->button() == Qt::LeftButton) mixer_.release();
    }

private:
    CMixer& mixer_;
};

// desk_ is built from hooks_.slot after hooks_ has been moved in. This works because hooks_ is
// declared before desk_, and members initialise in declaration order.
CMixer::CMixer(Hooks hooks) : hooks_(std::move(hooks)), desk_(hooks_.slot), pictures_(MakeMixerPictures()) {
    setObjectName(QStringLiteral("CMixer"));
    setWindowTitle(QStringLiteral("ミキサー"));
    // Caption, system menu, minimise and close boxes; no maximise box and no sizing.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The client size is fixed, so rubber-band resizing is turned off as well.
    setOption(QMdiSubWindow::RubberBandResize, false);
    panel_ = new MixerPanel(*this);
    setWidget(panel_);
}

ui::CanvasWidget& CMixer::Panel() const { return *panel_; }

bool CMixer::Create(QMdiArea& area) {
    // Any missing picture means the desk cannot be drawn, so the window is not added to the area.
    if (pictures_.strip.isNull() || pictures_.labels.isNull() || pictures_.knob.isNull() ||
        pictures_.faderKnob.isNull() || pictures_.lamps.isNull())
        return false;
    area.addSubWindow(this);
    setWindowIcon(area.window()->windowIcon());
    adjustSize();
    // adjustSize first fits the frame around the panel's fixed size; fixing that size then
    // prevents resizing.
    setFixedSize(size());  // the frame around a 572 x 281 client area
    move(0, 0);
    show();
    return true;
}

MixerLink CMixer::Link() {
    MixerLink link;
    link.window = this;
    // The lambdas capture this, so the link works only while this mixer exists.
    link.track = [this](int track) { return desk_.Track(track); };
    link.applyMuteSolo = [this](TrackTable& table) { desk_.ApplyMutes(table); };
    // SetLevelMeter ignores tracks outside 0..kTrackCount-1.
    link.showLamp = [this](int track, int level) { SetLevelMeter(track, level); };
    return link;
}

void CMixer::SetLevelMeter(int track, int level) {
    if (track < 0 || track >= kTrackCount) return;
    // The lamp is painted at once rather than on the next repaint, so a level change shows
    // immediately.
    panel_->drawNow([&](ui::Canvas& dc) { DrawMixerLamp(dc, pictures_, track, level); });
}

void CMixer::closeEvent(QCloseEvent* event) {
    // The mixer lives as long as the frame: its close box only minimises it.
    event->ignore();
    // Ignoring the event keeps the window alive; once minimised, it can be restored from the MDI
    // area.
    showMinimized();
}

void CMixer::press(int x, int y) {
    // desk_ updates its state first, and the window then draws from that new state.
    const MixerHit hit = desk_.Press(x, y);
    switch (hit.kind) {
    case MixerHit::Kind::RowSwitch:
        panel_->drawNow([&](ui::Canvas& dc) { DrawMixerRowSwitch(dc, pictures_, desk_, hit.row); });
        break;
    case MixerHit::Kind::Solo:
        panel_->drawNow([&](ui::Canvas& dc) { DrawMixerSoloButtons(dc, pictures_, desk_); });
        break;
    case MixerHit::Kind::Mute:
        panel_->drawNow([&](ui::Canvas& dc) { DrawMixerMuteButtons(dc, pictures_, desk_); });
        break;
    case MixerHit::Kind::NumberButton:
        // The desk only names the track; opening it is left to the hook, and nothing happens when
        // no hook is set.
        if (hooks_.openMember) hooks_.openMember(hit.track);
        break;
    case MixerHit::Kind::Knob:
    // Knob and fader presses only start a drag, so nothing is drawn until the first move.
    case MixerHit::Kind::Fader:
    case MixerHit::Kind::None:
        break;
    }
}

void CMixer::move(int x, int y) {
    const std::optional<MixerDragStep> step = desk_.Move(x, y);
    // With no drag running, or the pointer outside the valid range, the last drawn value stays.
    if (!step) return;
    panel_->drawNow([&](ui::Canvas& dc) { DrawMixerDragStep(dc, pictures_, *step); });
}

void CMixer::release() { desk_.Release(); }

}  // namespace qor
