/*
 * Builds the dialog's controls from dialog units and fills the three candidate lists once, from
 * the pitch classes present in the selection and the song's key. It can play the selection alone
 * on track slot 0, or the selection with a chord-carrying copy on slot 1. A play starts only when
 * the frame's player is idle. The generation the player reports at start is kept so that only the
 * matching end notice ends this dialog's play. playState_ and the buttons change together in
 * startPlay and Stop. done and the destructor stop any play before buffer_ goes away.
 */
#include "composer/editor/chord_judge_dlg.h"

#include "composer/document/companion_midi.h"
#include "composer/document/player.h"
#include "composer/editor/chord_judge.h"
#include "composer/frame/frame_services.h"
#include "platform/events/events.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialogs.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <new>

namespace qor {

namespace {

constexpr const char* kNoMemoryMessage = "メモリー不足で演奏できません！";

}  // namespace

CChordJudgeDlg::CChordJudgeDlg(FrameServices& frame, SongSettings settings, const LineRecord* lines, int count, QWidget* parent)
    : QDialog(parent), frame_(frame), settings_(settings), lines_(lines), count_(lines ? std::max(count, 0) : 0) {
    setWindowTitle(QStringLiteral("キルネ-コード判別"));
    poster_ = platform::events::posterFor(this);

    // Dialog units to pixels from the dialog's font, as the dialog template is laid out.
    const QFontMetrics fm(font());
    // Both units are at least 1, so a zero font metric cannot make every control zero-sized.
    const int bx = std::max(fm.averageCharWidth(), 1);
    const int by = std::max(fm.height(), 1);
    const auto at = [&](QWidget* w, int x, int y, int width, int height) {
        // x and width are in quarters of the average character width, y and height in eighths of
        // the font height. With width 8 and height 16, the OK button's x 138 becomes 276 px and
        // the frame's y 20 becomes 40 px.
        w->setGeometry(x * bx / 4, y * by / 8, width * bx / 4, height * by / 8);
    };
    setFixedSize(179 * bx / 4, 85 * by / 8);

    const auto button = [&](int id, const char* text, int x) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        platform::ui::setControlId(b, id);
        b->setAutoDefault(false);
        platform::ui::takeReturn(b);
        at(b, x, 5, 32, 14);
        return b;
    };
    play_ = button(kPlayButton, "PLAY", 7);
    stop_ = button(kStopButton, "Stop", 45);
    ok_ = button(kOkButton, "OK", 138);
    // Only OK is the default button; every button turns autoDefault off, so focus does not move
    // the default elsewhere.
    ok_->setDefault(true);
    auto* frameBox = new QFrame(this);
    frameBox->setFrameShape(QFrame::Box);
    at(frameBox, 0, 20, 176, 62);
    const char* titles[] = {"第１候補", "第２候補", "第３候補"};
    const int ids[] = {kFirstList, kSecondList, kThirdList};
    const int labelX[] = {10, 67, 124};
    const int listX[] = {8, 66, 123};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(titles[i]), this);
        at(label, labelX[i], 28, 36, 8);
        auto* list = new QListWidget(this);
        platform::ui::setControlId(list, ids[i]);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        at(list, listX[i], 38, 50, 41);
        // A double-click plays the first selected name with its chord under the selection; with
        // nothing selected it does nothing.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            const QList<QListWidgetItem*> chosen = list->selectedItems();
            if (!chosen.isEmpty()) PlayChordName(chosen.front()->text().toStdString());
        });
        lists_[i] = list;
    }
    connect(play_, &QPushButton::clicked, this, [this] { PlaySelection(); });
    connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });

    // The copy for the chord plays; without memory the lists still show and PLAY still plays.
    try {
        // The copy is made once; each double-click only rewrites its chord through SetChord.
        buffer_ = chord::PreparePlayBuffer(lines_, count_);
        hasBuffer_ = true;
    } catch (const std::bad_alloc&) {
        // hasBuffer_ stays false, so a double-click shows the message instead of playing, while
        // PLAY still works.
        buffer_.clear();
    }
    UpdateButtons();
    // The lists are computed once here; the selection is not read again for them.
    AnalyseSelection();
}

CChordJudgeDlg::~CChordJudgeDlg() { Stop(); }

void CChordJudgeDlg::UpdateButtons() {
    // PLAY and OK are disabled while this dialog plays, and Stop is enabled only then.
    const bool playing = IsPlaying();
    play_->setEnabled(!playing);
    ok_->setEnabled(!playing);
    stop_->setEnabled(playing);
}

void CChordJudgeDlg::AnalyseSelection() {
    const chord::Candidates c = chord::FindCandidates(chord::PresenceOf(lines_, count_), settings_.keySignature);
    const std::vector<std::string>* names[] = {&c.first, &c.second, &c.third};
    for (int i = 0; i < 3; ++i) {
        lists_[i]->clear();
        for (const std::string& name : *names[i]) lists_[i]->addItem(QString::fromStdString(name));
    }
}

bool CChordJudgeDlg::canPlay() const {
    // A play of the main frame's own (a song, the measure under a score's anchor) keeps its
    // track table: the dialog waits for it to end.
    return !IsPlaying() && frame_.IsPlayerIdle() && lines_ != nullptr && count_ > 0;
}

void CChordJudgeDlg::fillSlot(int slot, const LineRecord* lines) {
    // The channel equals the slot number, so the copy in slot 1 plays on channel 1. Both slots end
    // at count_, because the copy holds as many lines as the selection.
    TrackSlot& s = frame_.GetPlayer().Track(slot);
    s.channel = static_cast<std::uint8_t>(slot);
    s.lines = lines;
    s.end = static_cast<std::uint16_t>(count_);
    s.mute = 0;
    s.index = 0;
}

void CChordJudgeDlg::startPlay() {
    Player& player = frame_.GetPlayer();
    // When the player refuses to start, the state stays idle and the buttons stay as they were.
    if (!player.StartPlay()) return;
    // Recorded so that the end notice and StopPlayOf can be matched to this play.
    generation_ = player.Generation();
    playState_ = kPlaying;
    UpdateButtons();
}

void CChordJudgeDlg::PlaySelection() {
    if (!canPlay()) return;
    // The slots are reset with the dialog's poster before they are filled; startPlay comes last.
    frame_.GetPlayer().ResetTracks(poster_);
    fillSlot(0, lines_);
    startPlay();
}

void CChordJudgeDlg::PlayChordName(std::string_view name) {
    // The buffer check comes before canPlay, so the message shows even while the frame's player is
    // busy.
    if (IsPlaying()) return;
    if (!hasBuffer_) {
        platform::ui::messageBox(this, QString::fromUtf8(kNoMemoryMessage), windowTitle());
        return;
    }
    if (!canPlay()) return;
    // The copy is rewritten only while nothing plays, so slot 1 never points into lines that are
    // being changed.
    chord::SetChord(buffer_, chord::ChordNotes(name, settings_.keySignature));
    frame_.GetPlayer().ResetTracks(poster_);
    fillSlot(0, lines_);
    // Slot 1 points into buffer_'s storage, which must stay unresized until the play ends.
    fillSlot(1, buffer_.data());
    startPlay();
}

void CChordJudgeDlg::Stop() {
    // The player is called only when this dialog has a play running, and only with the generation
    // recorded for it.
    if (playState_ != 0) frame_.GetPlayer().StopPlayOf(generation_);
    playState_ = 0;
    UpdateButtons();
}

bool CChordJudgeDlg::event(QEvent* e) {
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    // End notices for another generation are ignored. Every posted event is consumed here, whether
    // or not it stopped a play.
    if (m->number() == WM_PLAYEND && IsPlaying() && static_cast<std::uint32_t>(m->wParam()) == generation_) Stop();
    return true;
}

void CChordJudgeDlg::done(int result) {
    // OK, Esc and the close box: a running play ends before the copy goes.
    Stop();
    // Stop has already run above, so the play has ended before the dialog closes.
    QDialog::done(result);
}

}  // namespace qor
