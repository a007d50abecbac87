/*
 * Shows the play order in a list and lets the user jump to, step through or quickly pick an entry,
 * open the current song's TXT or DOC companion file, and widen the window with a bar. Playback
 * feeds it through the PlayListWindow methods (lines, caption, current row, document keys, place).
 * The keys act back on MainForm: its playback, its Back and Next keys by name, its document viewer
 * and its position store. shown_ records whether the window is up, and each hiding path clears it
 * and stops the close timer, which only showWindow starts, and only when AUTOCLS is 1.
 */
#include "jukebox/windows/view_dlg.h"

#include "jukebox/windows/main_form.h"
#include "jukebox/windows/window_style.h"
#include "platform/ui/scroll_bar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace jukebox {

namespace {

constexpr int kViewWidth = 262;
constexpr int kViewHeight = 260;
// The width bar widens the window by up to this many pixels; above kWideSetting the version shows.
constexpr int kMaxWidthSetting = 600;
constexpr int kWideSetting = 300;
constexpr const char* kVersionText = "TONEK96 Ver 1.00";

constexpr Hint kViewHints[] = {
    {"SelBitBtn", "指定した曲に変更する"},
    {"QuikBitBtn", "曲を選択してウィンドウを閉じる"},
    {"UpBitBtn", "前の曲に戻る"},
    {"DownBitBtn", "次の曲に移る"},
    {"TxtBitBtn", "TXTファイルがあれば閲覧する"},
    {"DocBitBtn", "DOCファイルがあれば閲覧する"},
    {"PosMemBitBtn", "ウィンドウ位置とサイズを保存する"},
    {"HSizeScrollBar", "ウィンドウの幅を変更する"},
    {"CloseBitBtn", "このウィンドウを閉じる"},
};

}  // namespace

ViewDlg::ViewDlg(MainForm& main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("ViewDlg"));
    selMidiPanel_ = new QLabel(this);
    selMidiPanel_->setObjectName(QStringLiteral("SelMidiPanel"));
    selMidiPanel_->setGeometry(4, 4, 34, 22);
    selMidiPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    selMidiPanel_->setAlignment(Qt::AlignCenter);
    QPushButton* sel = makeKey("SelBitBtn", QStringLiteral("SEL"), this, 42, 4, 40, 22);
    QPushButton* quick = makeKey("QuikBitBtn", QStringLiteral("QUICK"), this, 84, 4, 48, 22);
    QPushButton* up = makeKey("UpBitBtn", QStringLiteral("▲"), this, 134, 4, 24, 22);
    QPushButton* down = makeKey("DownBitBtn", QStringLiteral("▼"), this, 160, 4, 24, 22);
    txtKey_ = makeKey("TxtBitBtn", QStringLiteral("TXT"), this, 186, 4, 36, 22);
    docKey_ = makeKey("DocBitBtn", QStringLiteral("DOC"), this, 224, 4, 36, 22);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ViewListBox"));
    // The list fills the width less a 4-pixel margin on each side (262 − 8 = 254) and the height
    // less the two key rows; HSizeScrollBarChange grows it from this width.
    list_->setGeometry(4, 30, kViewWidth - 8, kViewHeight - 60);
    hSize_ = platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, this));
    hSize_->setObjectName(QStringLiteral("HSizeScrollBar"));
    hSize_->setGeometry(4, kViewHeight - 24, 130, 18);
    hSize_->setRange(0, kMaxWidthSetting);
    hSize_->setSingleStep(10);
    hSize_->setPageStep(50);
    QPushButton* mem = makeKey("PosMemBitBtn", QStringLiteral("M"), this, 138, kViewHeight - 26, 24, 22);
    QPushButton* close = makeKey("CloseBitBtn", QStringLiteral("CLOSE"), this, 166, kViewHeight - 26, 92, 22);
    t96Label_ = new QLabel(this);
    t96Label_->setObjectName(QStringLiteral("T96Label"));
    // The label starts at x 262, the right edge of the window at width setting 0, so it lies
    // outside the window until the bar widens it.
    t96Label_->setGeometry(kViewWidth, kViewHeight - 24, 200, 18);
    closeTimer_ = new QTimer(this);
    closeTimer_->setObjectName(QStringLiteral("CloseTimer"));
    // Repeating timer, but its first timeout runs CloseBitBtnClick, which stops it.
    closeTimer_->setSingleShot(false);

    connect(sel, &QPushButton::clicked, this, [this] { SelBitBtnClick(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { SelBitBtnClick(); });
    connect(quick, &QPushButton::clicked, this, [this] { QuikBitBtnClick(); });
    // The arrow keys click the main window's Back and Next keys by object name, so a step here
    // behaves as a step from the main window.
    connect(up, &QPushButton::clicked, this, [this] { main_.click(QStringLiteral("BackSpeedButton")); });
    connect(down, &QPushButton::clicked, this, [this] { main_.click(QStringLiteral("NextSpeedButton")); });
    connect(txtKey_, &QPushButton::clicked, this, [this] { viewCompanion(txtKey_, ".TXT"); });
    connect(docKey_, &QPushButton::clicked, this, [this] { viewCompanion(docKey_, ".DOC"); });
    connect(mem, &QPushButton::clicked, this, [this] { PosMemBitBtnClick(); });
    connect(hSize_, &QScrollBar::valueChanged, this, [this](int v) { HSizeScrollBarChange(v); });
    connect(close, &QPushButton::clicked, this, [this] { CloseBitBtnClick(); });
    closeByEscape(this, close);
    connect(closeTimer_, &QTimer::timeout, this, [this] { CloseTimerTimer(); });

    // Creation.
    baseWidth_ = kViewWidth;
    // Base sizes are read once, before any width change, so HSizeScrollBarChange adds the bar
    // position to fixed starting sizes instead of compounding earlier changes.
    baseListWidth_ = list_->width();
    baseLabelLeft_ = t96Label_->x();
    setFixedSize(kViewWidth, kViewHeight);
    // Both document keys start disabled until playback reports which companion files exist.
    enableDocumentKeys(false, false);
    // The panel counts the playing position from 1; a PlayIndex of -1 shows 0.
    selMidiPanel_->setText(QString::number(main_.playback().PlayIndex() + 1));
    const Settings& s = main_.settings();
    setHintsShown(s.USEHNT2 == 1);
    setListFont(listFont(s.USEFONT, s.FONTSIZ));
}

void ViewDlg::setHintsShown(bool on) { applyHints(this, kViewHints, on); }
void ViewDlg::setListFont(const QFont& font) { list_->setFont(font); }

// ---- PlayListWindow ----

void ViewDlg::setLines(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& line : lines) list_->addItem(QString::fromStdString(line));
}

void ViewDlg::setCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void ViewDlg::setCurrent(int index) {
    selMidiPanel_->setText(QString::number(index + 1));
    list_->setCurrentRow(index);
}

void ViewDlg::enableDocumentKeys(bool txt, bool doc) {
    txtKey_->setEnabled(txt);
    docKey_->setEnabled(doc);
}

void ViewDlg::place(int left, int top, int widthSetting) {
    move(left, top);
    // setValue emits valueChanged only when the value differs, so the window is resized through
    // HSizeScrollBarChange only if the width setting is not already the bar's value.
    hSize_->setValue(widthSetting);
}

void ViewDlg::showWindow() {
    show();
    raise();
    shown_ = true;
    // CLSTIME is in seconds: a setting of 30 starts a 30000 ms timer.
    if (main_.settings().AUTOCLS == 1) closeTimer_->start(main_.settings().CLSTIME * 1000);
}

void ViewDlg::hideAndClear() {
    hide();
    // The list is emptied as well as hidden, so the next setLines starts from nothing.
    list_->clear();
    closeTimer_->stop();
    shown_ = false;
}

void ViewDlg::toggleFromRemote() {
    if (shown_) {
        CloseBitBtnClick();
        return;
    }
    // Unlike showWindow, this starts no close timer, so a window opened from the remote bar stays
    // up until closed.
    show();
    raise();
    shown_ = true;
}

// ---- keys ----

void ViewDlg::SelBitBtnClick() {
    const int row = list_->currentRow();
    // currentRow is -1 with no row chosen, and then nothing is selected; double-clicking a row
    // also comes here.
    if (row >= 0) main_.playback().SelectEntry(row);
}

void ViewDlg::QuikBitBtnClick() {
    const int row = list_->currentRow();
    if (row < 0) return;
    // Selecting the entry already playing is skipped, so QUICK on it only closes the window; with
    // no row chosen the window stays open.
    if (row != main_.playback().PlayIndex()) SelBitBtnClick();
    CloseBitBtnClick();
}

void ViewDlg::viewCompanion(QPushButton* key, std::string_view extension) {
    const auto& order = main_.playback().order();
    const int index = main_.playback().PlayIndex();
    // An index outside the play order (such as -1 before anything plays) opens nothing, but the
    // key is still disabled below.
    if (index >= 0 && index < static_cast<int>(order.size())) {
        if (auto file = orderLineCompanion(order[static_cast<std::size_t>(index)], extension)) main_.viewDocument(*file);
    }
    // The key is disabled whether or not a companion file was found, so it stays off until
    // enableDocumentKeys turns it on again.
    key->setEnabled(false);
}

void ViewDlg::PosMemBitBtnClick() {
    // Stores the position and the bar value, not the pixel width; on failure the error goes to
    // showError if set, and the success message is skipped.
    if (auto saved = main_.storePlayListPlace(x(), y(), hSize_->value()); !saved) {
        if (main_.showError) main_.showError(QString::fromStdString(saved.error()));
        return;
    }
    if (main_.showMessage) main_.showMessage(QString::fromUtf8(kPositionsSavedMessage.data()));
}

void ViewDlg::HSizeScrollBarChange(int position) {
    // Window and list grow by the bar position: at 400 the window is 262 + 400 = 662 wide and the
    // list 254 + 400 = 654.
    setFixedSize(baseWidth_ + position, height());
    list_->resize(baseListWidth_ + position, list_->height());
    if (position <= kWideSetting) {
        t96Label_->move(baseLabelLeft_, t96Label_->y());
        t96Label_->clear();
    } else {
        // At 400 the label moves to 400 + 254 − 250 = 404, so its 200-pixel width ends at 604,
        // inside the list's right edge at 658.
        t96Label_->move(position + baseListWidth_ - 250, t96Label_->y());
        t96Label_->setText(QString::fromLatin1(kVersionText));
    }
}

void ViewDlg::CloseBitBtnClick() {
    // Clearing shown_ makes the next toggleFromRemote show the window instead of closing it.
    shown_ = false;
    closeTimer_->stop();
    hide();
}

void ViewDlg::CloseTimerTimer() { CloseBitBtnClick(); }

void ViewDlg::closeEvent(QCloseEvent* e) {
    // The close box hides the window as CLOSE does.
    shown_ = false;
    closeTimer_->stop();
    // The base handler accepts the event, so the window is hidden.
    QWidget::closeEvent(e);
}

}  // namespace jukebox
