/*
 * Shows a read-only floating palette with a close button, a value bar of sunken labels and a list
 * of notes. The constructor builds the bar and then calls showValues, which needs the labels and
 * the list to exist. ShowLine stores copies of the song settings and the line; showValues turns
 * them into texts through EffectPaletteTexts and fills the labels by index. The close button's
 * command hides the window, and help goes through the shared palette help calls.
 */
#include "composer/app/effect_palette_wnd.h"

#include "composer/app/palette_bar.h"
#include "composer/editor/effect_palette_display.h"
#include "platform/ui/bitmap_tool_button.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_bridge.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace qor {

namespace ui = platform::ui;

namespace {

// Client size in pixels; the value bar takes everything below the strip rows.
constexpr int kClientWidth = 188;
constexpr int kClientHeight = 174;
// The template's height in dialog units, used only to cap the vertical unit.
constexpr int kBarUnitsHeight = 106;

struct Caption {
    int left, top, width;
    const char* text;
};
// The value bar's fixed labels (dialog units; nine high).
constexpr Caption kCaptions[] = {
    {3, 44, 27, "速度"},   {3, 56, 27, "ｹﾞｰﾄﾀｲﾑ"}, {3, 68, 27, "ﾊﾟﾝﾎﾟｯﾄ"},     {3, 80, 27, "ｺｰﾗｽ"},       {3, 92, 27, "ﾘﾊﾞｰﾌﾞ"},
    {50, 44, 34, "ﾎｰﾙﾄﾞ"}, {50, 56, 34, "ﾍﾞﾛｼﾃｨｰ"}, {50, 68, 34, "ﾎﾞﾘｭｰﾑ"}, {50, 80, 34, "ﾓｼﾞｭﾚｰｼｮﾝ"}, {50, 92, 34, "ﾋﾟｯﾁﾍﾞﾝﾄﾞ"},
};
// Labels 492..501: position and width (dialog units; nine high).
constexpr Caption kValues[] = {
    {31, 43, 14, "000"}, {31, 55, 14, "000"}, {31, 67, 14, "127"}, {31, 79, 14, "127"}, {31, 91, 14, "127"},
    {86, 43, 18, "127"}, {86, 55, 18, "127"}, {86, 67, 18, "127"}, {86, 79, 18, " 127"}, {86, 91, 18, "-8882"},
};

}  // namespace

// For each row y, pixels (1 + y, y) and (8 - y, y) form two diagonals over columns 1 to 8. Row 0
// sets x = 1 and 8, and row 7 sets x = 8 and 1.
ui::Bitmap EffectCloseCross() {
    ui::Bitmap b(10, 8, ui::colors::lightGrey);
    for (int y = 0; y < 8; ++y) {
        b.setPixel(1 + y, y, ui::colors::black);
        b.setPixel(8 - y, y, ui::colors::black);
    }
    return b;
}

CEffectPaletteWnd::CEffectPaletteWnd(QWidget* frame) : StripPalette(frame) {
    setObjectName(QStringLiteral("effectPalette"));
    setWindowTitle(QStringLiteral("効果パレット"));
    setAutoFillBackground(true);
    QPalette face = palette();
    const ui::Rgb c = ui::colors::classic::buttonFace;
    face.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    setPalette(face);

    const ui::Bitmap cross = EffectCloseCross();
    // Right-aligned 3 pixels from the client edge and 2 pixels down; with the 10-wide cross that
    // is x = 175.
    close_ = new ui::CBitmapToolButton(this, kClientWidth - 3 - cross.width(), 2);
    close_->SetBitmap(cross, kEffectCloseCommand);
    close_->SetClickHandler([this](int command) { OnToolButtonClicked(command); });

    buildValueBar();
    setFixedSize(kClientWidth, kClientHeight);
    bar_->move(0, kStripRows);
    setHelpHandler([this] { return OnCommandHelp(0); });
    // The first display uses default settings and no line, so it shows the end of the song.
    showValues();
}

void CEffectPaletteWnd::buildValueBar() {
    // Template 432 fills the window under the strip, with a top border. Its 106 units down are
    // made to fit there when the dialog font's units would make it taller.
    const int barHeight = kClientHeight - kStripRows;
    ui::DialogUnits du = ui::dialogUnits();
    // The cap can only lower baseY and never raise it, so a small dialog font keeps its own units.
    du.baseY = std::min(du.baseY, (barHeight * 8 + 3) / kBarUnitsHeight);  // du.y(106) <= barHeight
    bar_ = new QWidget(this);
    bar_->setObjectName(QString::number(kEffectValueBarId));
    bar_->setFont(ui::toQFont(ui::japaneseDialogFont()));
    bar_->setFixedSize(kClientWidth, barHeight);
    auto* inner = new QWidget(bar_);
    inner->setGeometry(0, 0, kClientWidth, barHeight);
    // The border lies over the template's top rows, above its first control.
    auto* border = new QFrame(bar_);
    border->setFrameShape(QFrame::HLine);
    border->setFrameShadow(QFrame::Sunken);
    border->setGeometry(0, 0, kClientWidth, 2);

    // Makes a sunken panel label whose object name is its control id, placed in dialog units
    // through du.
    auto sunken = [inner, &du](int id, int left, int top, int width, int height, const QString& text) {
        auto* l = new QLabel(text, inner);
        l->setObjectName(QString::number(id));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
        ui::placeControl(l, left, top, width, height, du);
        return l;
    };
    // labels_[0] is the instrument label; labels_[1..10] follow kValues in order, with ids
    // kEffectLabelFirst + 1 onward.
    labels_[0] = sunken(kEffectLabelFirst, 4, 3, 101, 10, QStringLiteral("演奏楽器"));
    notes_ = new QListWidget(inner);
    notes_->setObjectName(QString::number(kEffectNoteList));
    notes_->setFocusPolicy(Qt::NoFocus);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::placeControl(notes_, 4, 15, 101, 25, du);
    for (const Caption& c : kCaptions) {
        auto* l = new QLabel(QString::fromUtf8(c.text), inner);
        ui::placeControl(l, c.left, c.top, c.width, 9, du);
    }
    for (int i = 0; i < 10; ++i) {
        const Caption& c = kValues[i];
        labels_[i + 1] = sunken(kEffectLabelFirst + 1 + i, c.left, c.top, c.width, 9, QString::fromUtf8(c.text));
        labels_[i + 1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void CEffectPaletteWnd::ShowLine(const SongSettings& settings, const LineRecord* line, int atEnd) {
    // A copy: the caller's song part or humming result may be gone at the next paint.
    settings_ = settings;
    line_.reset();
    // A null line or a nonzero atEnd leaves line_ empty, which the display treats as the end of
    // the song.
    if (line && !atEnd) line_ = *line;
    showValues();
}

void CEffectPaletteWnd::showValues() {
    const EffectPaletteDisplay d = EffectPaletteTexts(settings_, line_);
    for (int i = 0; i < kEffectLabelCount; ++i) labels_[i]->setText(QString::fromStdString(d.labels[static_cast<std::size_t>(i)]));
    // The note list is rebuilt from scratch on each call.
    notes_->clear();
    for (const std::string& n : d.notes) notes_->addItem(QString::fromStdString(n));
}

void CEffectPaletteWnd::OnToolButtonClicked(int command) {
    // Any other command is ignored.
    if (command == kEffectCloseCommand) hide();
}

bool CEffectPaletteWnd::OnCommandHelp(int context) { return CallPaletteHelp(context, helpId_, helpCall_); }

int CEffectPaletteWnd::OnHelpHitTest() const { return PaletteHelpHitTest(helpId_); }

}  // namespace qor
