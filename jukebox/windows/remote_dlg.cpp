/*
 * Builds the remote-control bar as a row of keys laid from left to right, most of which press a
 * named control of the main window through MainForm::click. exec shows the bar at a given place
 * and runs a local event loop that closeEvent quits, so the caller resumes only after the bar
 * closes; ended() then tells whether the power key closed it. The bar key switches the frame off
 * and on and keeps the place the bar had before, so it can go back there. While the bar is
 * frameless, an event filter on the star panel moves it with left-button drags.
 */
#include "jukebox/windows/remote_dlg.h"

#include "jukebox/windows/main_form.h"
#include "jukebox/windows/view_dlg.h"
#include "jukebox/windows/window_style.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <cmath>

namespace jukebox {

namespace {

constexpr int kKeyHeight = 21;
constexpr int kBackWidth = 22;
constexpr int kPlayWidth = 24;
constexpr int kExitWidth = 47;
constexpr int kSmallWidth = 11;

constexpr Hint kRemoteHints[] = {
    {"PowBitBtn", "終了する"},
    {"FreePanel", "タイトルバーなしの時、左ドラッグで移動する"},
    {"ViewBitBtn", "演奏リストをON･OFFする"},
    {"BackBitBtn", "前の曲に移る"},
    {"NextBitBtn", "次の曲に移る"},
    {"PlayBitBtn", "PLAYボタン"},
    {"PauseBitBtn", "PAUSEボタン"},
    {"StopBitBtn", "STOPボタン"},
    {"ExitBitBtn", "通常表示に切り替える"},
    {"DownBitBtn", "基準音量を下げる"},
    {"LeftBitBtn", "音量を一時下げる"},
    {"RightBitBtn", "音量を一時上げる"},
    {"UpBitBtn", "基準音量を上げる"},
    {"BarBitBtn", "タイトルバーをON･OFFする"},
};

// The volume keys, enabled only with volume control.
constexpr const char* kVolumeKeys[] = {"DownBitBtn", "LeftBitBtn", "RightBitBtn", "UpBitBtn"};

}  // namespace

// Equals the widths summed key by key: eight keys of 22 plus the two 11-wide keys make nine back
// widths. So 9*22 + 3*24 + 47 = 198 + 72 + 47 = 317, the x the constructor ends at.
int RemoteDlg::barWidth() { return 9 * kBackWidth + 3 * kPlayWidth + kExitWidth; }
int RemoteDlg::barHeight() { return kKeyHeight; }

RemoteDlg::RemoteDlg(MainForm& main, ViewDlg& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(main), view_(view) {
    setObjectName(QStringLiteral("RemoteDlg"));
    // exec runs its own loop instead of QDialog's, so the modality is set here to keep input away
    // from other windows while the bar shows.
    setWindowModality(Qt::ApplicationModal);
    int x = 0;
    // Each key runs another control's click action.
    auto key = [&](const char* name, const QString& caption, int width, auto action) {
        // Each key is placed at the running x, which then moves right by its width, so the order
        // of the calls below is the order of the keys on screen.
        QPushButton* k = makeKey(name, caption, this, x, 0, width, kKeyHeight);
        connect(k, &QPushButton::clicked, this, action);
        x += width;
        return k;
    };
    // Makes a slot that clicks the main window's control of that name, so a remote key does
    // exactly what the main window's key does.
    auto mainKey = [this](const char* control) { return [this, control] { main_.click(QString::fromLatin1(control)); }; };
    key("PowBitBtn", QStringLiteral("◎"), kBackWidth, [this] { PowBitBtnClick(); });
    freePanel_ = new QLabel(QStringLiteral("＊"), this);
    freePanel_->setObjectName(QStringLiteral("FreePanel"));
    freePanel_->setGeometry(x, 0, kBackWidth, kKeyHeight);
    freePanel_->setAlignment(Qt::AlignCenter);
    freePanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    freePanel_->installEventFilter(this);
    x += kBackWidth;
    key("ViewBitBtn", QStringLiteral("L"), kBackWidth, [this] { view_.toggleFromRemote(); });
    key("BackBitBtn", QStringLiteral("|◀"), kBackWidth, mainKey("BackSpeedButton"));
    key("NextBitBtn", QStringLiteral("▶|"), kBackWidth, mainKey("NextSpeedButton"));
    key("PlayBitBtn", QStringLiteral("▶"), kPlayWidth, mainKey("PlaySpeedButton"));
    key("PauseBitBtn", QStringLiteral("❚❚"), kPlayWidth, mainKey("PauseSpeedButton"));
    key("StopBitBtn", QStringLiteral("■"), kPlayWidth, mainKey("StopSpeedButton"));
    exit_ = key("ExitBitBtn", QStringLiteral("EXIT"), kExitWidth, [this] { ExitBitBtnClick(); });
    key("DownBitBtn", QStringLiteral("-"), kSmallWidth, mainKey("RefDownImage"));
    key("LeftBitBtn", QStringLiteral("◀"), kBackWidth, mainKey("DownLabel"));
    key("RightBitBtn", QStringLiteral("▶"), kBackWidth, mainKey("UpLabel"));
    key("UpBitBtn", QStringLiteral("+"), kSmallWidth, mainKey("RefUpImage"));
    key("BarBitBtn", QStringLiteral("▬"), kBackWidth, [this] { BarBitBtnClick(); });
    // Applies to every key made above, but not to the star panel, which is a QLabel.
    for (QPushButton* k : findChildren<QPushButton*>()) {
        QFont f = k->font();
        f.setPixelSize(9);
        k->setFont(f);
    }
    setFixedSize(barWidth(), barHeight());
    // Hints are shown only when USEHNT2 is exactly 1.
    setHintsShown(main_.settings().USEHNT2 == 1);
}

void RemoteDlg::setHintsShown(bool on) { applyHints(this, kRemoteHints, on); }

bool RemoteDlg::titleBarShown() const { return !windowFlags().testFlag(Qt::FramelessWindowHint); }

void RemoteDlg::exec(QPoint place, bool volumeKeys) {
    // Relies on the names in kVolumeKeys matching the object names given to the keys in the
    // constructor.
    for (const char* name : kVolumeKeys) findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(volumeKeys);
    // Reset on each opening so that an earlier power press does not carry over.
    ended_ = false;
    setFixedSize(barWidth(), barHeight());
    move(place);
    show();
    raise();
    activateWindow();
    // Each time on EXIT, which a stray Return or Space only takes back to the main window: the
    // first key, the power key, ends the program.
    exit_->setFocus(Qt::ActiveWindowFocusReason);
    // loop_ lets closeEvent quit this loop. It is cleared afterwards so that a later close does
    // not reach a loop that no longer exists.
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
}

void RemoteDlg::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Every way of closing (power key, EXIT or the close box) ends exec.
    if (loop_) loop_->quit();
}

void RemoteDlg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Holds the height at the key height if the window system resizes the bar.
    if (height() != barHeight()) setFixedHeight(barHeight());
}

void RemoteDlg::PowBitBtnClick() {
    // Set before the close, so the caller sees it as soon as exec returns.
    ended_ = true;
    main_.click(QStringLiteral("PowSpeedButton"));
    close();
}

void RemoteDlg::ExitBitBtnClick() {
    if (!titleBarShown()) BarBitBtnClick();  // its frame back first
    close();
}

void RemoteDlg::BarBitBtnClick() {
    const QPoint cursor = QCursor::pos();
    // Switching the frame off keeps x and centres the bar on the cursor's height: with the cursor
    // at y 500, the top goes to 500 - 21/2 = 490.
    if (titleBarShown()) {
        savedPlace_ = pos();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setFixedSize(barWidth(), barHeight());
        move(x(), cursor.y() - barHeight() / 2);
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        setFixedSize(barWidth(), barHeight());
        move(savedPlace_);
    }
    show();  // a change of frame hides the window
}

bool RemoteDlg::eventFilter(QObject* watched, QEvent* e) {
    // The star panel drags the bar only while the bar is frameless. All other events pass through
    // untouched.
    if (watched != freePanel_ || titleBarShown()) return false;
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    // Only exactly the left button, with no shift, control or alt key.
    if (m->buttons() != Qt::LeftButton || m->modifiers() != Qt::NoModifier) return false;
    // The press is consumed either way, so the label itself never sees it.
    if (e->type() == QEvent::MouseButtonPress) {
        // Where the window system places windows itself, it moves this one (and no moves follow).
        if (windowHandle() && QGuiApplication::platformName() != QLatin1String("offscreen"))
            windowHandle()->startSystemMove();
        return true;
    }
    // Puts the cursor a tenth of the way in and halfway down. With width 317 and height 21 and the
    // cursor at (400, 300), 31.7 rounds to 32 and 10.5 to 10, so the bar goes to (368, 290).
    const QPoint cursor = m->globalPosition().toPoint();
    // Halves go to the even neighbour.
    move(cursor.x() - static_cast<int>(std::nearbyint(0.1 * width())),
         cursor.y() - static_cast<int>(std::nearbyint(0.5 * height())));
    return true;
}

}  // namespace jukebox
