/*
 * Builds and runs the vocal practice dialog around a VocalPractice trainer: the constructor
 * creates the trainer from the frame's line clipboard melody before any widget, because the octave
 * scroll bar's range comes from that melody. Buttons and scroll bars forward to the trainer. The
 * trainer calls back through the PracticeHost methods for timers, the indicator popup, redraws,
 * the score and enabling controls. Posted device and play-end events come in through event().
 * PracticeArea paints by calling paintArea, which draws the wave first and then the two staff
 * strips with their faces, all at the fixed coordinates defined below.
 */
#include "composer/voice/vocal_practice_dlg.h"

#include "composer/frame/frame_services.h"
#include "composer/frame/line_clipboard.h"
#include "composer/frame/private_messages.h"
#include "composer/editor/note_placement.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "composer/voice/canvas_wave_painter.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/voice_tool_chrome.h"
#include "platform/text/cp932.h"
#include "platform/events/events.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qor {

namespace {

using platform::ui::Canvas;
using platform::ui::Rect;
namespace colors = platform::ui::colors;

const QString kPracticeTitle = QStringLiteral("ソヨギ-発声実践");
const QString kMessageCaption = QStringLiteral("キルネ");

// The drawing area: the wave (frame 372), the melody strip (534) and the result strip (518).
constexpr int kAreaWidth = 600;
constexpr int kMargin = 8;
// Rects here are left, top, right, bottom, so the wave spans x 8 to 592 and y 8 to 110.
constexpr Rect kWaveFrame{kMargin, kMargin, kAreaWidth - kMargin, 110};
constexpr int kSongTop = 122;
// With kStripHeight 139 the result strip starts at 122 + 139 + 8 = 269, and the area is 269 + 139
// + 8 = 416 pixels high.
constexpr int kResultTop = kSongTop + CVoicePracticeDlg::kStripHeight + 8;
constexpr int kAreaHeight = kResultTop + CVoicePracticeDlg::kStripHeight + kMargin;
// The strip scroll bar counts columns from 0 to 100; a page click moves 10.
constexpr int kScrollLines = 100;
constexpr int kPageLines = 10;
// One face is 30 by 25; the bitmap holds face and mask side by side, so it is 60 wide.
constexpr int kFaceWidth = 30;
constexpr int kFaceHeight = 25;

// Passes the explicit length, so the view needs no terminating null.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// With autoDefault off, a focused button does not become the dialog's default button.
QPushButton* Button(QWidget* parent, int id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    platform::ui::setControlId(b, id);
    b->setAutoDefault(false);
    platform::ui::takeReturn(b);
    return b;
}

// Every scroll bar is horizontal, steps by one and pages by kPageLines.
QScrollBar* Bar(QWidget* parent, int id, int low, int high, int value) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    platform::ui::setControlId(bar, id);
    bar->setRange(low, high);
    bar->setSingleStep(1);
    bar->setPageStep(kPageLines);
    bar->setValue(value);
    return bar;
}

// The minimum width keeps a score label from collapsing while it is still empty.
QLabel* Static(QWidget* parent, int id, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    platform::ui::setControlId(label, id);
    label->setMinimumWidth(48);
    return label;
}

}  // namespace

platform::ui::Bitmap PracticeFacePicture() {
    // The whole bitmap starts black, which gives the face its black background; only the mask half
    // is then whitened.
    platform::ui::Bitmap picture(2 * kFaceWidth, kFaceHeight, colors::black);
    Canvas c(picture);
    // The mask (right half): white where the score shows through, black under the face.
    c.fillRect({kFaceWidth, 0, 2 * kFaceWidth, kFaceHeight}, colors::white);
    c.setPen({platform::ui::PenStyle::Solid, 1, colors::black});
    c.setBrush(platform::ui::Brush::solid(colors::black));
    // The mask disc is the face disc shifted right by kFaceWidth, so the two halves line up.
    c.ellipse({kFaceWidth + 3, 0, kFaceWidth + 27, 24});
    // The face (left half) on black: a yellow disc with black eyes and mouth.
    c.setBrush(platform::ui::Brush::solid(colors::yellow));
    c.ellipse({3, 0, 27, 24});
    c.setBrush(platform::ui::Brush::solid(colors::black));
    c.ellipse({9, 6, 13, 11});
    c.ellipse({17, 6, 21, 11});
    c.setPen({platform::ui::PenStyle::Solid, 2, colors::black});
    c.arc({8, 6, 22, 19}, {8, 15}, {22, 15});
    return picture;
}

// The area the wave, the strips and the faces are drawn into.
class PracticeArea final : public platform::ui::CanvasWidget {
public:
    PracticeArea(CVoicePracticeDlg& dialog, QWidget* parent) : CanvasWidget(parent), d_(dialog) {
        setObjectName(QStringLiteral("PracticeArea"));
        setBackground(colors::classic::buttonFace);
        // The size is fixed because every drawing coordinate is a constant computed for 600 by
        // 416.
        setFixedSize(kAreaWidth, kAreaHeight);
    }

protected:
    // Painting goes to the dialog, which reaches the trainer's state.
    void paintCanvas(Canvas& canvas) override { d_.paintArea(canvas); }

private:
    CVoicePracticeDlg& d_;
};

CVoicePracticeDlg::CVoicePracticeDlg(FrameServices& frame, std::filesystem::path profile, VoiceToolDialogs dialogs,
                                     TrainerSounds sounds, QWidget* parent)
    : QDialog(parent), frame_(frame), profile_(std::move(profile)), dialogs_(std::move(dialogs)) {
    platform::ui::setControlId(this, 122);
    setWindowTitle(kPracticeTitle);
    poster_ = platform::events::posterFor(this);
    practice_ = std::make_unique<VocalPractice>(*this, profile_, std::move(sounds));
    const LineClipboard& clipboard = frame_.Clipboard();
    // The melody is loaded here, before any widget exists, because the octave bar below needs its
    // range.
    practice_->LoadMelody(clipboard.GetClipboardData(), clipboard.GetClipboardCount(), clipboard.GetClipboardSettings());
    const PracticeMelody& melody = practice_->Melody();

    area_ = new PracticeArea(*this, this);
    scroll_ = Bar(this, 535, 0, kScrollLines, 0);
    ok_ = Button(this, 1, QStringLiteral("OK"));
    rec_ = Button(this, 363, QStringLiteral("Rec"));
    stop_ = Button(this, 533, QStringLiteral("Stop"));
    play_ = Button(this, 311, QStringLiteral("Play"));
    adjust_ = Button(this, 362, QStringLiteral("Adjust"));
    detect_ = Button(this, 421, QStringLiteral("ドの検出"));
    takes_ = Static(this, 530);
    correct_ = Static(this, 531);
    rate_ = Static(this, 532);
    byOctaves_ = new QRadioButton(QStringLiteral("ｵｸﾀｰﾌﾞで指定"), this);
    platform::ui::setControlId(byOctaves_, 420);
    byOctaves_->setChecked(true);
    toDo_ = new QRadioButton(QStringLiteral("ﾕｰｻﾞｰﾃﾞｰﾀで移調"), this);
    platform::ui::setControlId(toDo_, 537);
    speed_ = Bar(this, 540, kPracticeSpeedMin, kPracticeSpeedMax, kPracticeSpeedNormal);
    speedText_ = Static(this, 541, QStringLiteral("100%"));
    const OctaveRange range = OctaveRangeOf(melody);
    // The octave bar starts at 0, which matches the "0" in its label; moving it updates the label
    // through the connection below.
    octaves_ = Bar(this, 544, range.low, range.high, 0);
    octaveText_ = Static(this, 545, QStringLiteral("0"));
    userDo_ = new QLineEdit(this);
    platform::ui::setControlId(userDo_, 419);
    userDo_->setReadOnly(true);
    userDo_->setMaximumWidth(60);
    // A starting Do is shown only when it lies in 25 to 94; otherwise the read-only edit stays
    // empty.
    if (const int d = practice_->DoAtStart(); d >= 25 && d <= 94) userDo_->setText(QString::number(d));

    // Left: the drawing and its scroll bar; right: buttons, score, transposition and speed.
    auto* side = new QVBoxLayout;
    // The side column runs top to bottom: buttons, score grid, transposition box, then the speed
    // row.
    for (QPushButton* b : {ok_, rec_, stop_, play_, adjust_}) side->addWidget(b);
    auto* score = new QGridLayout;
    score->addWidget(new QLabel(QStringLiteral("練習回数"), this), 0, 0);
    score->addWidget(takes_, 0, 1);
    score->addWidget(new QLabel(QStringLiteral("正解数"), this), 1, 0);
    score->addWidget(correct_, 1, 1);
    score->addWidget(new QLabel(QStringLiteral("正解率"), this), 2, 0);
    score->addWidget(rate_, 2, 1);
    side->addLayout(score);
    auto* transpose = new QGroupBox(QStringLiteral("移調"), this);
    auto* t = new QGridLayout(transpose);
    t->addWidget(byOctaves_, 0, 0, 1, 2);
    t->addWidget(octaves_, 1, 0);
    t->addWidget(octaveText_, 1, 1);
    t->addWidget(toDo_, 2, 0, 1, 2);
    t->addWidget(userDo_, 3, 0);
    t->addWidget(detect_, 3, 1);
    side->addWidget(transpose);
    side->addWidget(new QLabel(QStringLiteral("速度"), this));
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(speed_);
    speedRow->addWidget(speedText_);
    side->addLayout(speedRow);
    side->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(area_);
    left->addWidget(scroll_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(side);

    // OK runs the accept override, so the save-Do question is asked before closing.
    connect(ok_, &QPushButton::clicked, this, &CVoicePracticeDlg::accept);
    connect(rec_, &QPushButton::clicked, this, [this] { practice_->OnRec(); });
    connect(stop_, &QPushButton::clicked, this, [this] { practice_->OnStop(); });
    connect(play_, &QPushButton::clicked, this, [this] { practice_->OnPlay(); });
    connect(adjust_, &QPushButton::clicked, this, [this] { adjust(); });
    connect(detect_, &QPushButton::clicked, this, [this] { detectDo(); });
    // Scrolling redraws both strips at once without waiting for a full repaint; the speed and
    // octave labels only echo values that Choice() reads later.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int) { DrawStripsNow(); });
    connect(speed_, &QScrollBar::valueChanged, this, [this](int v) { speedText_->setText(QStringLiteral("%1%").arg(v)); });
    connect(octaves_, &QScrollBar::valueChanged, this, [this](int v) { octaveText_->setText(QString::number(v)); });

    // The chrome's timer callback always reports kPracticeTimerId, the only id StartTimer and
    // KillTimer act on.
    chrome_ = std::make_unique<VoiceToolChrome>(*this, [this] { practice_->OnTimer(kPracticeTimerId); });
    chrome_->CreateIndicator(-1, 250);
    // Sets the idle layout: OK, Rec and Play on, Stop off.
    EnableControls();
}

CVoicePracticeDlg::~CVoicePracticeDlg() {
    // The trainer stops what runs and goes while this dialog can still answer it.
    practice_->Shutdown();
    practice_.reset();
}

// The dialog is usable only when the trainer is ready and the chrome managed to create its
// indicator window.
bool CVoicePracticeDlg::IsPracticeReady() const { return practice_->IsPracticeReady() && chrome_->Indicator() != nullptr; }

CStripIndicatorWnd* CVoicePracticeDlg::Indicator() const { return chrome_->Indicator(); }

QWidget& CVoicePracticeDlg::Area() const { return *area_; }

Rect CVoicePracticeDlg::WaveRect() const { return kWaveFrame; }

// Each strip sits one pixel inside its frame: the song strip spans x 9 to 591 and y 123 to 261.
Rect CVoicePracticeDlg::SongStrip() const { return {kMargin + 1, kSongTop + 1, kAreaWidth - kMargin - 1, kSongTop + kStripHeight}; }

Rect CVoicePracticeDlg::ResultStrip() const {
    // With kResultTop 269 this spans y 270 to 408.
    return {kMargin + 1, kResultTop + 1, kAreaWidth - kMargin - 1, kResultTop + kStripHeight};
}

// --- Buttons -----------------------------------------------------------------------------------

void CVoicePracticeDlg::accept() {
    // OK does nothing while recording or playing; EnableControls also disables it then.
    if (practice_->GetState() != kPracticeIdle) return;
    // DoToSave yields a value only when there is a Do to save. Answering No closes the dialog
    // without saving.
    if (const auto userDo = practice_->DoToSave(userDo_->text().toStdString())) {
        const auto answer = platform::ui::messageBox(this, Utf8(kQuestionPracticeSaveDo), kMessageCaption,
                                                     platform::ui::MessageButtons::YesNo, platform::ui::MessageIcon::Question);
        if (answer == platform::ui::Answer::Yes && !practice_->SaveUserDo(*userDo)) {
            // The Do stays in the dialog; the user may try again or cancel.
            platform::ui::messageBox(this,
                                     QStringLiteral("設定ファイルに書き込めません。\n%1").arg(platform::ui::pathText(profile_.native())),
                                     windowTitle(), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
            return;
        }
    }
    QDialog::accept();
}

void CVoicePracticeDlg::reject() {
    // Shuts the trainer down before the dialog closes, so nothing keeps running after Escape or
    // the close box.
    practice_->Shutdown();
    QDialog::reject();
}

void CVoicePracticeDlg::adjust() {
    // Voice parameters are reloaded only when the hook exists and returns true.
    if (dialogs_.adjust && dialogs_.adjust(this)) practice_->ReloadVoiceParams();
}

void CVoicePracticeDlg::detectDo() {
    if (!dialogs_.detectDo) return;
    // The Do edit is read-only, so this detection and the constructor are the only ways its text
    // changes.
    if (const auto note = dialogs_.detectDo(this)) userDo_->setText(QString::number(*note));
}

void CVoicePracticeDlg::EnableControls() {
    // While the trainer is busy, Stop is the only enabled button apart from Do detection. Do
    // detection depends only on its hook being present.
    const bool idle = practice_->GetState() == kPracticeIdle;
    ok_->setEnabled(idle);
    rec_->setEnabled(idle);
    play_->setEnabled(idle);
    adjust_->setEnabled(idle && static_cast<bool>(dialogs_.adjust));
    stop_->setEnabled(!idle);
    detect_->setEnabled(static_cast<bool>(dialogs_.detectDo));
}

void CVoicePracticeDlg::ShowScore() {
    // The rate text comes ready-made from the score; only the counts are formatted here.
    const TrainerScore& s = practice_->Score();
    takes_->setText(QString::number(s.Questions()));
    correct_->setText(QString::number(s.Correct()));
    rate_->setText(QString::fromStdString(s.RateText()));
}

PracticeChoice CVoicePracticeDlg::Choice() const {
    // A snapshot of the controls that the trainer reads when it needs them: mode, octave shift, Do
    // text and speed percent.
    PracticeChoice c;
    c.mode = byOctaves_->isChecked() ? TransposeMode::Octaves : TransposeMode::UserDo;
    c.octaves = octaves_->value();
    c.doText = userDo_->text().toStdString();
    c.speed = speed_->value();
    return c;
}

// --- Drawing -----------------------------------------------------------------------------------

void CVoicePracticeDlg::paintArea(Canvas& canvas) {
    drawWave(canvas);
    drawStrips(canvas);
}

void CVoicePracticeDlg::drawWave(Canvas& canvas) {
    CanvasWavePainter painter(canvas);
    // The wave fills kWaveFrame exactly.
    practice_->Engine().DrawWave(painter, {kWaveFrame.left, kWaveFrame.top, kWaveFrame.right, kWaveFrame.bottom});
}

int CVoicePracticeDlg::rowX(const Rect& strip) const {
    // The first note column starts after the key signature picture and a fixed gap, plus the time
    // signature's width when the signature is not 0.
    const SongSettings& s = practice_->Melody().settings;
    return strip.left + score::KeyPictureWidth(s.keySignature) + score::kFirstColumnGap +
           (s.timeSignature != 0 ? score::kTimeSignatureWidth : 0);
}

void CVoicePracticeDlg::drawStrips(Canvas& canvas) {
    const PracticeMelody& m = practice_->Melody();
    // Both strips use one scroll value, so the melody and the transcription stay column-aligned.
    const int scroll = scroll_->value();
    const bool firstRow = m.settings.timeSignature != 0;
    // The clip is set per strip, and restored at the end so it does not cut later drawing.
    const Canvas::State saved = canvas.save();
    for (const auto& [strip, lines] : {std::pair{SongStrip(), std::span<const LineRecord>(m.lines)},
                                       std::pair{ResultStrip(), practice_->ResultLines()}}) {
        score::RowInfo row;
        row.firstLine = 0;
        // The line count is narrowed to 16 bits for RowInfo.
        row.lineCount = static_cast<std::uint16_t>(lines.size());
        row.x = static_cast<std::int16_t>(rowX(strip));
        canvas.setClip(strip);
        score::DrawStaff(canvas, m.settings.keySignature, m.settings.timeSignature, strip, lines.data(), row, 0xFFFF, firstRow,
                         scroll);
    }
    drawMarks(canvas);
    canvas.restore(saved);
}

void CVoicePracticeDlg::drawMarks(Canvas& canvas) {
    // The face bitmap is built once, on the first draw.
    static const platform::ui::Bitmap face = PracticeFacePicture();
    const Rect strip = ResultStrip();
    const auto marks = practice_->Marks();
    const int scroll = scroll_->value();
    const int x0 = rowX(strip);
    // Marks start at the scrolled-off column; for example, with scroll 3, mark 5 is drawn at x0 +
    // 2 * kColumnWidth. The loop stops at the first column past the strip's right edge.
    for (int i = scroll; i < static_cast<int>(marks.size()); ++i) {
        const int x = x0 + score::kColumnWidth * (i - scroll);
        if (x >= strip.right) break;
        // Only a mark equal to 1 gets a face; every other value leaves its column blank.
        if (marks[static_cast<std::size_t>(i)] != 1) continue;
        // Faces sit 2 pixels above the strip's bottom.
        const int y = strip.bottom - kFaceHeight - 2;
        // ANDing the mask blacks out only the face's outline on the score, and ORing the face then
        // fills that hole, so the score stays visible around the face.
        canvas.bitBlt(x, y, {kFaceWidth, kFaceHeight}, face, {kFaceWidth, 0}, platform::ui::Rop3::SrcAnd);
        canvas.bitBlt(x, y, {kFaceWidth, kFaceHeight}, face, {0, 0}, platform::ui::Rop3::SrcPaint);
    }
}

void CVoicePracticeDlg::DrawWaveNow() {
    // Draws straight into the area, for the trainer's live updates during recording and play.
    area_->drawNow([this](Canvas& canvas) { drawWave(canvas); });
}

void CVoicePracticeDlg::DrawStripsNow() {
    area_->drawNow([this](Canvas& canvas) { drawStrips(canvas); });
}

// --- Messages ----------------------------------------------------------------------------------

bool CVoicePracticeDlg::event(QEvent* e) {
    // Non-posted events keep Qt's handling. Posted events are always consumed, even with an
    // unknown number.
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    switch (m->number()) {
    case kMmWimData: practice_->OnWimData(); break;
    case kMmWomDone: practice_->OnWomDone(); break;
    // The play-end code travels in wParam.
    case WM_PLAYEND: practice_->OnPlayEnd(static_cast<std::uint32_t>(m->wParam())); break;
    default: break;
    }
    return true;
}

// --- PracticeHost ------------------------------------------------------------------------------

Player* CVoicePracticeDlg::GetPlayer() { return &frame_.GetPlayer(); }

void CVoicePracticeDlg::ShowMessage(std::string_view utf8) { platform::ui::messageBox(this, Utf8(utf8), kMessageCaption); }

void CVoicePracticeDlg::StartTimer(int id, int ms) {
    // Timer ids other than kPracticeTimerId are ignored.
    if (id == kPracticeTimerId) chrome_->StartTimer(ms);
}

void CVoicePracticeDlg::KillTimer(int id) {
    if (id == kPracticeTimerId) chrome_->KillTimer();
}

void CVoicePracticeDlg::ShowIndicator(int picture) {
    const CStripIndicatorWnd* indicator = chrome_->Indicator();
    if (!indicator) return;
    // Across the dialog's middle, 250 pixels below its top, wherever the dialog stands now.
    const QRect r = frameGeometry();
    // The popup is centred horizontally on the dialog's frame: for a frame at x 100 that is 900
    // wide and an indicator 300 wide, it lands at x 100 + 300 = 400.
    chrome_->ShowIndicatorAt({r.x() + (r.width() - indicator->width()) / 2, r.y() + 250}, picture);
}

void CVoicePracticeDlg::SetIndicatorPicture(int picture) { chrome_->SetIndicatorPicture(picture); }

void CVoicePracticeDlg::HideIndicator() { chrome_->HideIndicator(); }

void CVoicePracticeDlg::BeginWaitCursor() { chrome_->BeginWaitCursor(); }

void CVoicePracticeDlg::EndWaitCursor() { chrome_->EndWaitCursor(); }

}  // namespace qor
