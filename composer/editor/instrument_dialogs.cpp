/*
 * Builds the two instrument dialogs from Qt widgets placed in dialog units, with the shared base
 * owning the OK, Cancel and test buttons and the test play. Widget signals call the
 * instrument_choice functions, which rewrite the dialog's settings copy; the test button fills the
 * heap buffer with a phrase and playBuffer hands it to the frame's player, remembering the
 * player's generation. The player's WM_PLAYEND arrives through event(), which ends the play only
 * for that generation; until then done, accept and reject return early, so the dialog and its
 * buffer stay while the player reads them.
 */
#include "composer/editor/instrument_dialogs.h"

#include "composer/document/instrument_names.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "composer/frame/frame_services.h"
#include "platform/events/events.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <new>

namespace qor {

namespace {

using platform::ui::placeControl;

// An id of -1 skips the object name, as for the group boxes; the widget comes back for chaining.
template <class W>
W* placed(W* w, int id, QRect at) {
    if (id >= 0) platform::ui::setControlId(w, id);
    placeControl(w, at.x(), at.y(), at.width(), at.height());
    return w;
}

// Every message box has the fixed title and no icon.
platform::ui::Answer tell(QWidget* owner, std::string_view text,
                          platform::ui::MessageButtons buttons = platform::ui::MessageButtons::Ok) {
    // A question here throws changes away on Yes: it opens on No.
    const int defaultButton = buttons == platform::ui::MessageButtons::YesNo ? 1 : 0;
    return platform::ui::messageBox(owner, platform::ui::toQString(text), QStringLiteral("キルネ"), buttons,
                                    platform::ui::MessageIcon::None, defaultButton);
}

constexpr const char* kFamilyNames[kFamilyCount] = {
    "Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings", "Ensemble", "Brass",
    "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive", "Sound Effects",
};

}  // namespace

// --- InstrumentDialog ----------------------------------------------------------------------------

InstrumentDialog::InstrumentDialog(FrameServices& frame, const SongSettings& settings, QWidget* parent)
    : QDialog(parent), frame_(frame), settings_(settings) {
    // On allocation failure buffer_ stays null: IsReady is false and both play and test return
    // early.
    try {
        buffer_ = std::make_unique<TestPhrase>();
    } catch (const std::bad_alloc&) {
        buffer_.reset();
    }
}

// The player reads the buffer: the play ends before it goes.
InstrumentDialog::~InstrumentDialog() { stopPlay(); }

void InstrumentDialog::addButtons(QRect ok, QRect cancel, QRect play, const QString& playText) {
    ok_ = placed(new QPushButton(QStringLiteral("OK"), this), 1, ok);
    cancel_ = placed(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 2, cancel);
    play_ = placed(new QPushButton(playText, this), kIdPlay, play);
    ok_->setDefault(true);
    // Kept out of the default's place, so that Return in the list still gives OK; Return on them
    // while they have the focus presses them.
    for (QPushButton* b : {cancel_, play_}) {
        b->setAutoDefault(false);
        platform::ui::takeReturn(b);
    }
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void InstrumentDialog::playBuffer() {
    // A second press while playing, or a missing buffer, does nothing.
    if (IsPlaying() || !buffer_) return;
    Player& player = frame_.GetPlayer();
    // The player gets a poster for this dialog; event() handles the WM_PLAYEND it posts.
    player.ResetTracks(platform::events::posterFor(this));
    // The last argument is true for a rhythm song, which selects the rhythm slot described in the
    // header.
    player.FillSongSlot(buffer_->data(), static_cast<int>(buffer_->size()), settings_.kind == kRhythmSong);
    // If the play does not start, state_ stays 0 and the buttons stay enabled.
    if (!player.StartPlay()) return;
    // The generation lets event() tell this play's end from an end posted by an earlier play.
    generation_ = player.Generation();
    state_ = kPlaying;
    enableButtons();
}

void InstrumentDialog::stopPlay() {
    // Only the play started with the stored generation is stopped; state_ is cleared in either
    // case.
    if (state_ == kPlaying) frame_.GetPlayer().StopPlayOf(generation_);
    state_ = 0;
}

void InstrumentDialog::enableButtons() {
    // Null checks cover a call before addButtons has created the buttons.
    for (QPushButton* b : {ok_, cancel_, play_})
        if (b) b->setEnabled(!IsPlaying());
}

bool InstrumentDialog::event(QEvent* e) {
    // Posted events are consumed whether or not they match.
    if (e->type() != platform::events::PostedEvent::eventType()) return QDialog::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    // wParam carries the generation: an end posted for generation 4 while generation_ is 5 is
    // ignored.
    if (m->number() == WM_PLAYEND && IsPlaying() && static_cast<std::uint32_t>(m->wParam()) == generation_) {
        stopPlay();
        enableButtons();
    }
    return true;
}

void InstrumentDialog::done(int result) {
    // The close box and Esc do nothing while the test phrase plays.
    if (IsPlaying()) return;
    QDialog::done(result);
}

// --- CMelodyInstDlg ------------------------------------------------------------------------------

CMelodyInstDlg::CMelodyInstDlg(FrameServices& frame, const SongSettings& settings, QWidget* parent)
    : InstrumentDialog(frame, settings, parent) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("メロディー楽器の選択"));
    const platform::ui::DialogUnits& u = platform::ui::dialogUnits();
    setFixedSize(u.x(263), u.y(117));

    auto* families = new QButtonGroup(this);
    for (int f = 0; f < kFamilyCount; ++f) {
        // Families 0..7 fill the first column and 8..15 the second; family 10, for example, sits
        // at {97, 29, 64, 10}.
        auto* radio = placed(new QRadioButton(QString::fromLatin1(kFamilyNames[f]), this), kIdFirstFamily + f,
                             {7 + 90 * (f / 8), 7 + 11 * (f % 8), f < 8 ? 88 : 64, 10});
        families->addButton(radio, f);
    }
    list_ = placed(new QListWidget(this), kIdList, {163, 7, 93, 82});
    name_ = placed(new QLabel(this), kIdName, {7, 97, 150, 12});
    name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    addButtons({163, 95, 29, 14}, {195, 95, 29, 14}, {227, 95, 29, 14}, QStringLiteral("Play"));

    // The label starts with the program's GM name, whatever the bank variation.
    name_->setText(platform::ui::toQString(GmProgramName(settings_.program)));
    // The starting family follows from the program, eight programs to a family.
    family_ = settings_.program / 8;
    families->button(family_)->setChecked(true);
    fillList(family_);

    connect(families, &QButtonGroup::idClicked, this, [this](int f) { fillList(f); });
    // filling_ mutes the row changes that clear and setCurrentRow cause in fillList, so refilling
    // a family does not change the settings.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) choose(row);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        choose(list_->row(item));
        // A double click chooses and closes, unless a test play keeps the dialog open.
        if (!IsPlaying()) accept();
    });
    connect(play_, &QPushButton::clicked, this, [this] { play(); });
}

void CMelodyInstDlg::fillList(int family) {
    family_ = family;
    // Clicking a family only refills the list; the settings change when a row is chosen.
    const MelodyList l = MelodyListOf(family, settings_);
    filling_ = true;
    list_->clear();
    for (std::string_view e : l.entries) list_->addItem(platform::ui::toQString(e));
    // When no entry matches the settings, no row is selected.
    if (l.selected >= 0) list_->setCurrentRow(l.selected);
    filling_ = false;
}

void CMelodyInstDlg::choose(int entry) {
    const std::string_view name = ChooseMelodyEntry(family_, entry, settings_);
    // An empty name means the entry was refused, so the label keeps its text.
    if (!name.empty()) name_->setText(platform::ui::toQString(name));
}

void CMelodyInstDlg::play() {
    if (IsPlaying() || !buffer_) return;
    *buffer_ = MelodyTestPhrase(settings_);
    playBuffer();
}

// --- CRhythmInstDlg ------------------------------------------------------------------------------

CRhythmInstDlg::CRhythmInstDlg(FrameServices& frame, const NoteSet& notes, const SongSettings& settings, QWidget* parent)
    : InstrumentDialog(frame, settings, parent), notes_(notes) {
    setObjectName(QStringLiteral("117"));
    setWindowTitle(QStringLiteral("リズム楽器の選択"));
    const platform::ui::DialogUnits& u = platform::ui::dialogUnits();

    for (int i = 0; i < kDrumNoteCount; ++i)
        boxes_[static_cast<std::size_t>(i)] = new QCheckBox(this);
    // Four columns of sixteen boxes, each column at least 63 units wide and as wide as the
    // longest name any kit puts in it; the kit panel on the right moves along.
    constexpr int kRows = 16;
    // Rounds up, so a part-filled last column still counts.
    constexpr int kColumns = (kDrumNoteCount + kRows - 1) / kRows;
    std::array<int, kColumns> widths;
    widths.fill(63);
    const auto kits = DrumKits();
    for (int i = 0; i < kDrumNoteCount; ++i) {
        QCheckBox* box = boxes_[static_cast<std::size_t>(i)];
        int& width = widths[static_cast<std::size_t>(i / kRows)];
        for (std::size_t k = 0; k < kits.size(); ++k) {
            box->setText(platform::ui::toQString(DrumNoteName(static_cast<int>(k), kFirstDrumNote + i)));
            // The hint in pixels becomes dialog units rounded up: with baseX 8, 130 pixels gives
            // (520 + 7) / 8 = 65 units. Each kit's name is tried so the column fits the widest.
            width = std::max(width, (box->sizeHint().width() * 4 + u.baseX - 1) / u.baseX);
        }
    }
    int x = 8;
    for (int i = 0; i < kDrumNoteCount; ++i) {
        const int column = i / kRows;
        placed(boxes_[static_cast<std::size_t>(i)], DrumBoxId(kFirstDrumNote + i),
               {x, 8 + 10 * (i % kRows), widths[static_cast<std::size_t>(column)], 10});
        // After a column's last row, x moves past that column's width and a one-unit gap.
        if (i % kRows == kRows - 1) x += widths[static_cast<std::size_t>(column)] + 1;
    }
    // With 62 boxes and every width at 63, x ends at 8 + 3 × 64 = 200 and shift is 200 + 63 + 4 -
    // 267 = 0.
    const int shift = x + widths.back() + 4 - 267;  // the frame's right edge past the template's
    setFixedSize(u.x(351 + shift), u.y(175));
    placed(new QGroupBox(this), -1, {3, 1, 264 + shift, 171})->lower();  // under the boxes made before it
    placed(new QGroupBox(this), -1, {271 + shift, 1, 76, 117});
    auto* kitGroup = new QButtonGroup(this);
    for (std::size_t k = 0; k < kits.size(); ++k) {
        kits_[k] = placed(new QRadioButton(platform::ui::toQString(kits[k].label), this), kits[k].radioId,
                          {277 + shift, 11 + 10 * static_cast<int>(k), 66, 10});
        kitGroup->addButton(kits_[k], static_cast<int>(k));
    }
    kitOnlyBox_ = placed(new QCheckBox(QStringLiteral("ドラムセットのみ選択"), this), kIdKitOnly, {269 + shift, 122, 82, 10});
    addButtons({271 + shift, 138, 37, 14}, {310 + shift, 138, 37, 14}, {271 + shift, 156, 76, 14}, QStringLiteral("ﾃｽﾄ"));

    // Only notes inside kFirstDrumNote..kLastDrumNote have boxes to check.
    for (int n = NoteSetNext(notes_, kFirstDrumNote); n != -1 && n <= kLastDrumNote; n = NoteSetNext(notes_, n + 1))
        boxes_[static_cast<std::size_t>(n - kFirstDrumNote)]->setChecked(true);
    kits_[static_cast<std::size_t>(DrumKitOf(settings_.program, settings_.bankVariation))]->setChecked(true);
    // Applies the checked kit to the settings and labels the boxes with that kit's names.
    kitChanged();
    kitOnlyBox_->setChecked(kitOnly_);

    connect(kitGroup, &QButtonGroup::idClicked, this, [this](int) { kitChanged(); });
    connect(play_, &QPushButton::clicked, this, [this] { test(); });
}

void CRhythmInstDlg::kitChanged() {
    // With no kit radio checked, the GM kit is used.
    kit_ = kGmKit;
    for (std::size_t k = 0; k < kits_.size(); ++k)
        if (kits_[k]->isChecked()) {
            kit_ = static_cast<int>(k);
            break;
        }
    ChooseKit(kit_, settings_);
    for (int i = 0; i < kDrumNoteCount; ++i)
        boxes_[static_cast<std::size_t>(i)]->setText(platform::ui::toQString(DrumNoteName(kit_, kFirstDrumNote + i)));
}

NoteSet CRhythmInstDlg::checkedNotes() const {
    NoteSet set{};
    for (int i = 0; i < kDrumNoteCount; ++i)
        if (boxes_[static_cast<std::size_t>(i)]->isChecked()) NoteSetToggle(kFirstDrumNote + i, set);
    return set;
}

void CRhythmInstDlg::accept() {
    if (IsPlaying()) return;
    const NoteSet chosen = checkedNotes();
    // With nothing checked, a message is shown and the dialog stays open.
    if (chosen.count == 0) {
        tell(this, kMessageNoDrumChosen);
        return;
    }
    // The notes and the kit-only flag are taken only on OK; the kit already changed the settings
    // copy when it was clicked.
    notes_ = chosen;
    kitOnly_ = kitOnlyBox_->isChecked();
    QDialog::accept();
}

void CRhythmInstDlg::reject() {
    if (IsPlaying()) return;
    bool changed = false;
    // Only the note boxes are compared with the notes given at opening; a kit change alone asks
    // nothing.
    for (int i = 0; i < kDrumNoteCount; ++i)
        changed |= boxes_[static_cast<std::size_t>(i)]->isChecked() != NoteSetHas(notes_, kFirstDrumNote + i);
    // Any answer but Yes keeps the dialog open.
    if (changed && tell(this, kMessageChangesLost, platform::ui::MessageButtons::YesNo) != platform::ui::Answer::Yes) return;
    QDialog::reject();
}

void CRhythmInstDlg::test() {
    if (IsPlaying() || !buffer_) return;
    NoteSet drums{};
    for (int i = 0; i < kDrumNoteCount; ++i)
        if (boxes_[static_cast<std::size_t>(i)]->isChecked()) NoteSetAdd(kFirstDrumNote + i, drums);
    // A test with no drum checked shows the same message as OK and plays nothing.
    if (drums.count == 0) {
        tell(this, kMessageNoDrumChosen);
        return;
    }
    *buffer_ = RhythmTestPhrase(settings_, drums);
    playBuffer();
}

}  // namespace qor
