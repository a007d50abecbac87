#pragma once
// The panels below the toolbar: `Mode_Panel` (16 seven-segment digit boxes, the lamp bar and the
// captions), `DB_Panel` (20 direct track buttons and the page selector), `Title_Index` (the title
// and index lines) and the tip window `Chip`. They draw what the Deck decides.

#include "lcdcd/cd_player_state.h"
#include "lcdcd/panel_layout.h"
#include "lcdcd/readouts.h"
#include "lcdcd/segments.h"
#include "platform/ui/canvas_widget.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>

class QScrollBar;

namespace qxcd {

platform::ui::Rgb toRgb(Colour c);
QColor toQColor(Colour c);
// The widget's own background in the colour.
void fillBackground(QWidget* w, Colour c);
// A font of the panels: Arial at `points` (96 dots per inch), bold.
QFont panelFont(double points, bool bold = true);

// A digit box: keeps its drawing between repaints; draws one glyph at a time.
class DigitBoxWidget final : public platform::ui::CanvasWidget {
public:
    DigitBoxWidget(DigitSize size, QWidget* parent);
    void clear(Colour panel);
    void draw(int code, const Settings& s);
    const SegmentSizes& sizes() const { return sizes_; }

protected:
    void paintCanvas(platform::ui::Canvas&) override {}

private:
    DigitSize size_;
    SegmentSizes sizes_;
};

// The 65 lamps `Indi` (0..64), drawn into one picture.
class LampStrip final : public platform::ui::CanvasWidget {
public:
    explicit LampStrip(QWidget* parent);
    void setColours(Colour panel, Colour on, Colour off);
    void setLamp(int k, bool lit, bool now);
    std::function<void(int)> clicked;  // lamp k

protected:
    void paintCanvas(platform::ui::Canvas& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawLamp(platform::ui::Canvas& canvas, int k) const;
    std::array<bool, kLamps> lit_{};
    Colour panel_ = 0, on_ = 0, off_ = 0;
};

class ModePanel final : public QWidget {
public:
    explicit ModePanel(QWidget* parent);
    DigitBoxWidget* digit(int box) const { return digits_[static_cast<std::size_t>(box)]; }
    LampStrip* lamps() const { return lamps_; }
    QLabel* caption(int row) const { return captions_[static_cast<std::size_t>(row - 1)]; }

private:
    std::array<DigitBoxWidget*, kDigitBoxes> digits_{};
    std::array<QLabel*, 3> captions_{};
    LampStrip* lamps_ = nullptr;
};

// A direct track button: a label that can be clicked and tells when the pointer is over it.
class DirectButtonLabel final : public QLabel {
public:
    DirectButtonLabel(int index, QWidget* parent);
    std::function<void(int)> clicked;
    std::function<void(int, bool)> hovered;  // index, entered (true) or left

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int index_;
};

class DbPanel final : public QWidget {
public:
    explicit DbPanel(QWidget* parent);
    DirectButtonLabel* button(int k) const { return buttons_[static_cast<std::size_t>(k)]; }
    QScrollBar* pageSelector() const { return selector_; }
    // The page the selector stands at (0 for the first).
    int selectedPage() const;
    QLabel* pageLabel() const { return pageLabel_; }
    void show(const DirectButtons& b, const Settings& s);

private:
    std::array<DirectButtonLabel*, kDirectButtons> buttons_{};
    QScrollBar* selector_ = nullptr;
    QLabel* pageLabel_ = nullptr;
};

// P_Title and P_Index: a line of text in the J and E font sets.
class TitleLine final : public platform::ui::CanvasWidget {
public:
    explicit TitleLine(QWidget* parent);
    // Print_Text: clears to the panel colour, then the CP932 text run by run.
    void print(std::string_view cp932, const FontPair& fonts, const Settings& s);

protected:
    void paintCanvas(platform::ui::Canvas&) override {}
};

class TitlePanel final : public QWidget {
public:
    explicit TitlePanel(QWidget* parent);
    TitleLine* title() const { return title_; }
    TitleLine* index() const { return index_; }

private:
    TitleLine* title_ = nullptr;
    TitleLine* index_ = nullptr;
};

// `Chip`: the title of a direct button's track, shown without taking the focus and letting
// clicks through.
class Chip final : public QLabel {
public:
    Chip();
    // Shows `utf8` with its top left at (x, y) pixels, moved to stay on a screen `screenWidth`
    // pixels wide.
    void showTip(const QString& text, int x, int y, int screenWidth);
};

}  // namespace qxcd
