/*
 * Owns the palette state and builds the two floating palette bars, wiring each button id in
 * kButtonTexts into the host's command table and command target. A press goes through
 * palette::PressButton, which updates state_ and may return a message that press posts through the
 * host. The update handlers read state_ back to grey out and check the buttons. Create runs the
 * steps in order: commands first, then both bars with their Tools-menu switches, then the initial
 * chord, then a refresh of every command state.
 */
#include "composer/app/note_chord_palettes.h"

#include "composer/app/main_frame.h"
#include "composer/app/palette_bar.h"
#include "composer/app/palette_pictures.h"
#include "composer/frame/command_ids.h"
#include "composer/frame/private_messages.h"
#include "platform/ui/command_table.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace qor {

namespace {

namespace ui = platform::ui;

struct ButtonText {
    int id;
    const char* prompt;
    const char* tip;
};

// The status prompt and the tool tip of every palette button.
const ButtonText kButtonTexts[] = {
    {600, "全音符を選択", "全音符"},
    {601, "全休符を入力", "全休符"},
    {605, "音符にシャープを付加します", "シャープ"},
    {603, "二分音符を選択", "二分音符"},
    {604, "二分休符を入力", "二分休符"},
    {608, "音符にフラットを付加します", "フラット"},
    {606, "四分音符を選択", "四分音符"},
    {607, "四分休符を入力", "四分休符"},
    {602, "音符にナチュラルを付加します", "ナチュラル"},
    {609, "八分音符を選択", "八分音符"},
    {610, "八分休符を入力", "八分休符"},
    {614, "音符に付点を付加します", "付点"},
    {612, "十六分音符を選択", "十六分音符"},
    {613, "十六分休符を入力", "十六分休符"},
    {617, "音符に複付点を付加します", "複付点"},
    {615, "三十二分音符を選択", "三十二分音符"},
    {616, "三十二分休符を入力", "三十二分休符"},
    {618, "音符を書き込んだときのモニター", "モニター"},
    // The chord palette's prompt and tip are one text.
    {630, "root C", "root C"},
    {631, "rcct D", "rcct D"},
    {632, "root E", "root E"},
    {633, "root F", "root F"},
    {634, "root G", "root G"},
    {635, "root A", "root A"},
    {636, "root B", "root B"},
    {637, "sharp", "sharp"},
    {645, "flat", "flat"},
    {638, "7", "7"},
    {639, "M7", "M7"},
    {640, "6", "6"},
    {641, "sus4", "sus4"},
    {642, "add2", "add2"},
    {643, "alt", "alt"},
    {644, "aug", "aug"},
    {646, "m", "m"},
    {647, "m7", "m7"},
    {658, "mM7", "mM7"},
    {649, "m6", "m6"},
    {650, "msus4", "msus4"},
    {651, "dim", "dim"},
    {652, "m7-5", "m7-5"},
    {653, "Enter", "Enter"},
    {659, "転回", "転回"},
    {660, "転回", "転回"},
    {661, "未使用", "未使用"},
};

// Buttons that stay pressed while chosen.
bool isCheckButton(int id) {
    using namespace palette;
    // Rest, inversion and Enter buttons are left out, so they act as plain push buttons.
    return PlaceOf(kValueButtons, id) >= 0 || PlaceOf(kAccidentalButtons, id) >= 0 || PlaceOf(kDotButtons, id) >= 0 ||
           id == kMonitorButton || PlaceOf(kRootButtons, id) >= 0 || PlaceOf(kChordAccidentalButtons, id) >= 0 ||
           PlaceOf(kChordTypeButtons, id) >= 0;
}

}  // namespace

NoteChordPalettes::NoteChordPalettes(Host host) : host_(std::move(host)) {}

NoteChordPalettes::~NoteChordPalettes() = default;

void NoteChordPalettes::defineButtons() {
    for (const ButtonText& t : kButtonTexts) {
        const QString tip = QString::fromUtf8(t.tip);
        // The status text is the prompt, a newline, then the tip.
        host_.commands->define(t.id, tip, QString::fromUtf8(t.prompt) + QLatin1Char('\n') + tip);
        // Both handlers capture this, so the object must outlive the command target's use of them.
        host_.target->onCommand(t.id, [this, id = t.id] { press(id); });
        host_.target->onUpdate(t.id, [this, id = t.id](ui::CommandState& s) {
            s.enable(palette::IsButtonEnabled(state_, id));
            if (isCheckButton(id)) s.setCheck(palette::IsButtonChecked(state_, id) ? 1 : 0);
        });
    }
}

void NoteChordPalettes::press(int id) {
    const auto message = palette::PressButton(state_, id);
    // Nothing is posted when the press yields no message or when the host supplied no post
    // function.
    if (!message || !host_.post) return;
    // The chord message carries a pointer into state_.chordNotes, which stays valid only while
    // this object lives; other messages pass 0.
    const std::intptr_t lParam = message->number == WM_PALETTE_CHORD ? reinterpret_cast<std::intptr_t>(state_.chordNotes.data()) : 0;
    host_.post(message->number, message->wParam, lParam);
}

CPaletteBar* NoteChordPalettes::createBar(const QString& title, std::span<const int> ids, bool note) {
    auto* bar = new CPaletteBar(host_.frame, *host_.commands, title);
    bar->setObjectName(QString::number(note ? palette::kNotePaletteBarId : palette::kChordPaletteBarId));
    const bool made = note ? bar->setButtons(ids, NotePaletteStrip(), kNotePictureSize, kNoteButtonSize)
                           : bar->setButtons(ids, ChordPaletteStrip(), kChordPictureSize, kChordButtonSize);
    // A bar whose buttons cannot be set is deleted and null is returned; Create still makes the
    // other bar and then reports false.
    if (!made) {
        delete bar;
        return nullptr;
    }
    const int columns = note ? 3 : 9;
    bar->SetColumns(columns);
    bar->SetHelpContextId(note ? palette::kNotePaletteHelpId : palette::kChordPaletteHelpId);
    bar->SetHelpCall(host_.help);
    // Floated at the right of the screen, the chord palette to the left of the note palette.
    const QScreen* screen = host_.frame->screen() ? host_.frame->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    // With the 640 x 480 fallback the note bar goes to (540, 240) and the chord bar to (360, 114).
    bar->placeAt(note ? QPoint(s.width() - 100, s.height() / 2) : QPoint(s.width() - 280, s.height() / 2 - 126));
    bar->hide();  // until its switch is on

    PaletteSwitch sw;
    sw.commandId = note ? cmd::kNotePalette : cmd::kChordPalette;
    sw.isVisible = [bar] { return bar->isVisible(); };
    // The column count is applied again on every show, not only at creation.
    sw.show = [bar, columns] {
        bar->SetColumns(columns);
        bar->show();
    };
    sw.hide = [bar] { bar->hide(); };
    host_.registerSwitch(std::move(sw));
    return bar;
}

bool NoteChordPalettes::Create() {
    defineButtons();
    note_ = createBar(QStringLiteral("音符パレット"), palette::kNotePaletteButtons, true);
    chord_ = createBar(QStringLiteral("コードパレット"), palette::kChordPaletteButtons, false);
    // The initial chord is built into state_ before updateAll, so the first enable and check
    // states already reflect it.
    palette::BuildChord(state_);
    host_.commands->updateAll();
    return note_ != nullptr && chord_ != nullptr;
}

}  // namespace qor
