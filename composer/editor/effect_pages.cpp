/*
 * Implements the effect sheet's numeric box and its two value pages. CNumEdit repairs its text on
 * each key release and when it is left, then sends WM_NUMEDIT_CHANGE with its id to its parent
 * page. Each page's event() routes that message to boxChanged, which reads Number() and pushes the
 * value into the other controls and into the sheet's line buffer. CSetAllPg writes one value into
 * every line and can test-play the buffer through the frame's Player, which it tracks by
 * generation. CConstPage drives a CLineValueGraph over the same buffer. On both pages OnCreatePage
 * must build the controls before OnInitDialog gives them their ranges.
 */
#include "composer/editor/effect_pages.h"

#include "composer/document/player.h"
#include "composer/editor/effect_page_controls.h"
#include "composer/editor/effect_sheet_data.h"
#include "composer/editor/line_value_graph.h"
#include "composer/editor/num_edit_text.h"
#include "composer/frame/frame_services.h"
#include "composer/frame/private_messages.h"
#include "platform/events/events.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog_units.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qor {

namespace {

using namespace page_controls;
using platform::ui::placeControl;

// Control ids for the same-value page's slider and its play and stop buttons, and for the per-line
// page's position label and graph placeholder.
constexpr int kIdSlider = 472;
constexpr int kIdPlay = 507;
constexpr int kIdStop = 312;
constexpr int kIdPosition = 486;
constexpr int kIdGraphPlace = 484;

}  // namespace

// --- CNumEdit ------------------------------------------------------------------------------------

void CNumEdit::SetRange(int controlId, int minimum, int maximum) {
    // check() later sends this id as WM_NUMEDIT_CHANGE's wParam so the parent can tell its boxes
    // apart. Until this runs the range is 0..0.
    id_ = controlId;
    minimum_ = minimum;
    maximum_ = maximum;
}

// Reads the box's whole current text through ReadNumEditNumber. Every caller skips its update on
// nullopt.
std::optional<int> CNumEdit::Number() const { return ReadNumEditNumber(text().toStdString()); }

// Takes the same path as losing the focus, so a page's OnKillActive can settle typed text before
// the sheet moves on or closes.
void CNumEdit::Commit() { check(static_cast<int>(NumEditMoment::Leaving)); }

void CNumEdit::keyReleaseEvent(QKeyEvent* event) {
    // The base handling runs first, so the text already holds the released key's edit when check()
    // inspects it.
    QLineEdit::keyReleaseEvent(event);
    check(static_cast<int>(NumEditMoment::KeyReleased));
}

void CNumEdit::focusOutEvent(QFocusEvent* event) {
    // QLineEdit finishes its own focus handling first, then the text is settled as on Commit.
    QLineEdit::focusOutEvent(event);
    Commit();
}

void CNumEdit::check(int moment) {
    // Leaving settles only what was typed and not yet applied. Text the page wrote, or a number
    // already reported, has taken effect; applying it again would undo what other pages did to
    // the lines since (the sheet's OK leaves every page).
    if (static_cast<NumEditMoment>(moment) == NumEditMoment::Leaving && !isModified()) return;
    // Only the first kNumEditMaxChars characters are checked. From them CheckNumEditText decides
    // whether to clear, rewrite or keep the text, and whether to report it.
    const std::string typed = text().left(static_cast<qsizetype>(kNumEditMaxChars)).toStdString();
    const NumEditOutcome r = CheckNumEditText(typed, minimum_, maximum_, static_cast<NumEditMoment>(moment));
    switch (r.action) {
    // Clear returns at once, so a cleared box never reports, whatever r.report says.
    case NumEditOutcome::Action::Clear: clear(); return;
    // Replace goes through setText, which in Qt also resets the modified flag.
    case NumEditOutcome::Action::Replace: setText(QString::fromStdString(r.text)); break;
    case NumEditOutcome::Action::Keep: break;
    }
    // Without a report nothing is sent. After Keep the modified flag stays as typing left it, so a
    // later Leaving checks the text again.
    if (!r.report) return;
    // Clearing the flag marks this number as reported, so the Leaving check at the top skips it
    // next time.
    setModified(false);
    // The page's event() gets this message and reads Number() again. A box with no parent reports
    // nothing.
    if (parentWidget()) platform::events::send(parentWidget(), WM_NUMEDIT_CHANGE, id_);
}

// --- CSetAllPg -----------------------------------------------------------------------------------

CSetAllPg::CSetAllPg(EffectSheetData& data, FrameServices& frame)
    : data_(data), frame_(frame), settings_(data.settings) {
    // The range is fixed by the kind at construction, and OnInitDialog hands it to the box, the
    // slider and the spin. settings_ is the page's own copy of data.settings; ApplyValue updates
    // it and the sheet reads it back through Settings().
    const EffectRange r = data.GetRange();
    minimum_ = r.minimum;
    maximum_ = r.maximum;
}

// A running play is stopped on destruction as well, because the player reads the sheet's buffer.
CSetAllPg::~CSetAllPg() { stopIfPlaying(); }

// SameValueStart picks the starting value from the settings copy for this kind.
int CSetAllPg::GetDefaultValue() const { return SameValueStart(settings_, data_.kind); }

void CSetAllPg::ApplyValue() {
    // Before OnCreatePage box_ is null and the call does nothing. An empty or unreadable box also
    // leaves the lines and the settings untouched.
    const std::optional<int> v = box_ ? box_->Number() : std::nullopt;
    if (!v) return;
    // The qualified name calls the free function, not this member. It writes v into the buffer's
    // lines and into settings_.
    qor::ApplyValue(data_.Lines(), data_.Count(), settings_, data_.kind, *v);
}

bool CSetAllPg::OnCreatePage() {
    pageSize(this);
    auto* input = new QGroupBox(QStringLiteral("データ入力"), this);
    placeControl(input, 10, 13, 211, 55);
    label(this, QStringLiteral("値"), 21, 35, 8, 8);
    box_ = valueBox(this, kIdValueBox, 30, 32, 34, 14);
    spin_ = spinBeside(this, kIdSpin, box_, 30, 32, 34, 14);
    slider_ = withId(kIdSlider, new platform::ui::TrackBar(this));
    placeControl(slider_, 63, 25, 147, 26);
    auto* playing = new QGroupBox(QStringLiteral("演奏"), this);
    placeControl(playing, 9, 89, 211, 35);
    play_ = withId(kIdPlay, new QPushButton(QStringLiteral("PLAY"), this));
    placeControl(play_, 104, 103, 50, 14);
    stop_ = withId(kIdStop, new QPushButton(QStringLiteral("STOP"), this));
    placeControl(stop_, 160, 103, 50, 14);
    // Raises the interactive controls above every sibling, the group boxes included, so the frames
    // never take their clicks.
    for (QWidget* w : {static_cast<QWidget*>(box_), static_cast<QWidget*>(spin_), static_cast<QWidget*>(slider_),
                       static_cast<QWidget*>(play_), static_cast<QWidget*>(stop_)})
        w->raise();
    // The slider and the spin each update the other two controls and then apply the value. Changes
    // made in the box arrive as WM_NUMEDIT_CHANGE in event() instead.
    slider_->setOnScroll([this] { sliderMoved(); });
    spin_->setOnScroll([this] { spinMoved(); });
    QObject::connect(play_, &QPushButton::clicked, this, [this] { play(); });
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
    return true;
}

void CSetAllPg::OnInitDialog() {
    // v starts the slider and the spin. The box stays empty until a control moves or a number is
    // typed.
    const int v = GetDefaultValue();
    box_->SetRange(kIdValueBox, minimum_, maximum_);
    slider_->setRange(minimum_, maximum_);
    slider_->setPosition(v);
    slider_->setTickFrequency(data_.kind == kEffectPitchBend ? 1000 : 10);
    spin_->setRange(minimum_, maximum_);
    spin_->setPosition(v);
    // Nothing plays yet, so only PLAY starts enabled.
    stop_->setEnabled(false);
}

// Settles text that was typed but not yet reported before another page shows, so the other page
// finds the value in the buffer.
void CSetAllPg::OnKillActive() { box_->Commit(); }

// The same guard the destructor applies.
void CSetAllPg::OnDestroyPage() { stopIfPlaying(); }

bool CSetAllPg::event(QEvent* e) {
    switch (messageOf(e)) {
    case WM_NUMEDIT_CHANGE: boxChanged(); return true;
    case WM_PLAYEND: {
        // wParam carries the generation of the play that ended. It goes to StopPlayOf just as
        // stop() passes generation_, and then the buttons are reset.
        frame_.GetPlayer().StopPlayOf(static_cast<std::uint32_t>(static_cast<platform::events::PostedEvent*>(e)->wParam()));
        played();
        return true;
    }
    default: return PropertyPage::event(e);
    }
}

void CSetAllPg::sliderMoved() {
    // The value is read as a signed 16-bit number, so a slider value of 65535 would become -1.
    const int v = static_cast<std::int16_t>(slider_->value());
    box_->SetNumber(v);
    spin_->setPosition(v);
    // SetNumber left nothing unreported in the box, so ApplyValue reads v straight from it.
    ApplyValue();
    takeFocus(this);
}

void CSetAllPg::spinMoved() {
    const int v = spin_->position();
    box_->SetNumber(v);
    slider_->setPosition(v);
    ApplyValue();
    takeFocus(this);
}

// Runs on the box's report. Unlike the slider and spin paths it never rewrites the box, so the
// typed text stays as the user left it.
void CSetAllPg::boxChanged() {
    const std::optional<int> v = box_->Number();
    if (!v) return;
    slider_->setPosition(*v);
    spin_->setPosition(*v);
    ApplyValue();
}

void CSetAllPg::play() {
    // Starts only from idle (0); a click while playing is ignored.
    if (playState_ != 0) return;
    Player& player = frame_.GetPlayer();
    // The player is pointed at this page, whose event() handles WM_PLAYEND.
    player.ResetTracks(platform::events::posterFor(this));
    // The player is filled from the sheet's buffer, so the edited lines are what plays. The last
    // argument says whether this is a rhythm song.
    player.FillSongSlot(data_.Lines(), data_.Count(), settings_.kind == kRhythmSong);
    // If the start fails, the state stays idle and the buttons keep their state.
    if (!player.StartPlay()) return;
    // Stored so that stop() and stopIfPlaying end this play and no later one.
    generation_ = player.Generation();
    playState_ = 3;
    play_->setEnabled(false);
    stop_->setEnabled(true);
}

void CSetAllPg::stop() {
    // Acts only while playing (3).
    if (playState_ != 3) return;
    frame_.GetPlayer().StopPlayOf(generation_);
    played();
}

void CSetAllPg::played() {
    // Both stop() and WM_PLAYEND end here, back at idle with PLAY enabled.
    playState_ = 0;
    play_->setEnabled(true);
    stop_->setEnabled(false);
}

// The player reads the sheet's buffer: it must not outlive the page.
void CSetAllPg::stopIfPlaying() {
    // Unlike stop(), this leaves the buttons alone, because it runs while the page is going away.
    if (playState_ != 3) return;
    frame_.GetPlayer().StopPlayOf(generation_);
    playState_ = 0;
}

// --- CConstPage ----------------------------------------------------------------------------------

CConstPage::CConstPage(EffectSheetData& data) : data_(data) {}
CConstPage::~CConstPage() = default;

bool CConstPage::OnCreatePage() {
    pageSize(this);
    // Create places the graph on the page. If it fails, the page fails too.
    graph_ = new CLineValueGraph;
    if (!graph_->Create(this)) return false;
    label(this, QStringLiteral("位置"), 11, 9, 15, 8);
    // The label starts with placeholder text, and OnInitDialog sets it to 1.
    position_ = label(this, QStringLiteral("Static"), 28, 9, 18, 8, kIdPosition);
    label(this, QStringLiteral("値"), 54, 9, 8, 8);
    box_ = valueBox(this, kIdValueBox, 66, 5, 33, 14);
    spin_ = spinBeside(this, kIdSpin, box_, 66, 5, 33, 14);
    // The sunken frame only marks where the graph goes. OnInitDialog sizes the graph to fit inside
    // it and keeps it in frame_.
    auto* place = withId(kIdGraphPlace, new QFrame(this));
    place->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place->setStyleSheet(QStringLiteral("background: white"));
    placeControl(place, 7, 25, 216, 130);
    frame_ = place;
    spin_->setOnScroll([this] { spinMoved(); });
    return true;
}

void CConstPage::OnInitDialog() {
    const QRect r = frame_->geometry();  // right and bottom as Windows has them: one past the edge
    const int left = r.left();
    const int top = r.top();
    // For example, a frame at left 10 and width 100 gives right 110, so the graph spans 12..107
    // inside the border.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // The graph edits the sheet's buffer directly, through the pointer and the count copied here.
    graph_->lines = data_.Lines();
    graph_->count = data_.Count();
    graph_->kind = data_.kind;
    const EffectRange range = data_.GetRange();
    graph_->maximum = range.maximum;
    graph_->minimum = range.minimum;
    graph_->SetScrollRange(data_.Count());
    graph_->PlaceAndShow(left + 2, top + 2, right - 3, bottom - 3);
    graph_->raise();
    box_->SetRange(kIdValueBox, range.minimum, range.maximum);
    // Shows 1 until the first WM_VALUELIST_SELECT brings in the graph's own position.
    position_->setText(QStringLiteral("1"));
    const int v = graph_->GetValue();
    // A line that holds no value (IsValueLine false) gets a disabled, blank box.
    showBox(v, graph_->IsValueLine());
    spin_->setRange(range.minimum, range.maximum);
    spin_->setPosition(v);
}

void CConstPage::OnKillActive() { box_->Commit(); }

// The other pages write the same lines: the bars and the current line's box are drawn again
// from the buffer whenever the page comes to the front.
void CConstPage::OnSetActive() {
    graph_->Redraw();
    const int v = graph_->GetValue();
    showBox(v, graph_->IsValueLine());
    spin_->setPosition(v);
}

bool CConstPage::event(QEvent* e) {
    switch (messageOf(e)) {
    // The graph reports a new current line or a dragged value, and the box reports typed numbers.
    case WM_VALUELIST_SELECT: selected(); return true;
    case WM_VALUELIST_CHANGE: dragged(); return true;
    case WM_NUMEDIT_CHANGE: boxChanged(); return true;
    default: return PropertyPage::event(e);
    }
}

void CConstPage::showBox(int value, bool valueLine) {
    box_->setEnabled(valueLine);
    // SetNumber leaves nothing unreported, so a later Leaving does not write this value back.
    if (valueLine) box_->SetNumber(value);
    else box_->clear();
}

void CConstPage::selected() {
    position_->setText(QString::number(graph_->GetPosition()));
    const int v = graph_->GetValue();
    showBox(v, graph_->IsValueLine());
    // The arrows step from the new line's value, not from the line shown before.
    spin_->setPosition(v);
}

void CConstPage::dragged() {
    // Reads the value the graph now shows for its current line and copies it into the box and the
    // spin. Nothing is written to the buffer here.
    const int v = graph_->GetValue();
    box_->SetNumber(v);
    spin_->setPosition(v);
    takeFocus(this);
}

void CConstPage::boxChanged() {
    const std::optional<int> v = box_->Number();
    if (!v) return;
    // Writes the typed number into the current line and redraws that line.
    graph_->SetValue(*v);
    graph_->RedrawCurrent();
    spin_->setPosition(*v);
}

void CConstPage::spinMoved() {
    // Follows the same path as boxChanged, but the box is rewritten from the spin first.
    const int v = spin_->position();
    box_->SetNumber(v);
    graph_->SetValue(v);
    graph_->RedrawCurrent();
    takeFocus(this);
}

}  // namespace qor
