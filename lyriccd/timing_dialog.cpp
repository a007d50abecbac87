/*
 * Shows the lyric timing dialog and is the TimingView of a TimingSession built from the player,
 * which is also its TimingDevice. The constructor lays out the texts, the song list, the command
 * buttons and five owner-drawn transport keys, and connects each of them to a session call. The
 * session answers through setTime, setLine, setMode, selectSong, confirm, inform and end. Closing
 * by the end button, Esc or the window passes through reject(), which asks the session to leave
 * or, when the program is ending, abandons it.
 */
#include "lyriccd/timing_dialog.h"

#include "platform/ui/button_keys.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace zelcdn {

namespace {

using platform::ui::Bitmap;
using platform::ui::Canvas;
using platform::ui::Rgb;

constexpr Rgb kKeyShadow{132, 130, 132};
constexpr Rgb kKeyFace{192, 192, 192};
constexpr int kKeyWidth = 40;
constexpr int kKeyHeight = 24;

// Anything but Warning and Question maps to Information.
platform::ui::MessageIcon iconOf(MessageIcon icon) {
    return icon == MessageIcon::Warning    ? platform::ui::MessageIcon::Warning
           : icon == MessageIcon::Question ? platform::ui::MessageIcon::Question
                                           : platform::ui::MessageIcon::Information;
}

// A triangle of half-height h pointing right (or left) with its flat side at x.
void triangle(Canvas& c, int x, int cy, int h, bool right) {
    // Row dy is h − |dy| + 1 pixels long, so h = 6 gives 13 rows of 1 to 7 px, the widest through
    // cy, with the tip h px from x.
    for (int dy = -h; dy <= h; ++dy) {
        const int len = h - (dy < 0 ? -dy : dy) + 1;
        if (right) c.fillRect({x, cy + dy, x + len, cy + dy + 1}, platform::ui::colors::black);
        else c.fillRect({x - len, cy + dy, x, cy + dy + 1}, platform::ui::colors::black);
    }
}

// An owner-drawn transport key of the dialog.
class TimingKey final : public QAbstractButton {
public:
    TimingKey(QWidget* parent, int id, const Player& player) : QAbstractButton(parent), id_(id), player_(player) {
        // The object name is the key's id, as with the dialog's other controls.
        setObjectName(QString::number(id));
        resize(kKeyWidth, kKeyHeight);
        // Tab focus only, so a click does not take focus.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The focus frame is drawn only when the key has focus and the player's keyboard state is
        // off.
        const bool focus = hasFocus() && !player_.state().keyboard;
        p.drawImage(0, 0, platform::ui::toQImage(timingButtonPicture(id_, width(), height(), isDown(), focus)));
    }

private:
    int id_;
    const Player& player_;
};

}  // namespace

Bitmap timingButtonPicture(int id, int w, int h, bool pressed, bool focus) {
    Bitmap b(w, h, platform::ui::colors::white);
    Canvas c(b);
    // The face: the GRAY pattern (grey and white pixels in turn) inside a black frame.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) c.setPixel(x, y, (x + y) % 2 ? kKeyFace : platform::ui::colors::white);
    c.frameRect({0, 0, w, h}, platform::ui::Brush::solid(platform::ui::colors::black));
    // A pressed key shows a one-pixel shadow along its top and left. A raised one has two-pixel
    // white edges at the top and left and shadow edges at the bottom and right.
    if (pressed) {
        c.fillRect({1, 1, w - 1, 2}, kKeyShadow);
        c.fillRect({1, 1, 2, h - 1}, kKeyShadow);
    } else {
        for (int inset = 1; inset <= 2; ++inset) {
            c.fillRect({inset, inset, w - inset, inset + 1}, platform::ui::colors::white);
            c.fillRect({inset, inset, inset + 1, h - inset}, platform::ui::colors::white);
            c.fillRect({inset, h - inset - 1, w - inset, h - inset}, kKeyShadow);
            c.fillRect({w - inset - 1, inset, w - inset, h - inset}, kKeyShadow);
        }
    }
    // The glyph's half size is 6 for keys at least 24 high, otherwise h/2 − 5, then made even: h =
    // 20 gives 5, rounded down to 4.
    int half = h / 2 > 11 ? 6 : h / 2 - 5;
    half -= half % 2;
    // A pressed glyph moves one pixel right and down.
    const int shift = pressed ? 1 : 0;
    const int cx = w / 2 + shift, cy = h / 2 + shift;
    const auto black = platform::ui::colors::black;
    switch (id) {
    // The flat side sits half/2 left of centre, so the play triangle is about centred.
    case 157: triangle(c, cx - half / 2, cy, half, true); break;
    case 158: c.fillRect({cx - half, cy - half, cx + half, cy + half}, black); break;
    case 159:
        c.fillRect({cx - 2, cy - half, cx, cy + half}, black);
        c.fillRect({cx + 1, cy - half, cx + 3, cy + half}, black);
        break;
    // The seek glyphs are two triangles side by side pointing the seek direction.
    case 160:
        triangle(c, cx, cy, half, false);
        triangle(c, cx + half + 1, cy, half, false);
        break;
    case 161:
        triangle(c, cx - half - 1, cy, half, true);
        triangle(c, cx, cy, half, true);
        break;
    default: break;
    }
    // The focus frame is inset 5 px at the sides and 3 px at top and bottom.
    if (focus) c.frameRect({5, 3, w - 5, h - 3}, platform::ui::Brush::solid(kKeyShadow));
    return b;
}

TimingDialog::TimingDialog(Player& player, QWidget* parent)
    : QDialog(parent), player_(player),
      session_(player.discFile(), player.globals().track_count, player.trackSeconds(), player, *this,
               player.timerHost()) {
    setObjectName(QStringLiteral("DIA_TIMING"));
    setWindowTitle(QStringLiteral("歌詞表示タイミング"));
    setFixedSize(420, 300);
    auto label = [this](const QString& text, int x, int y, int w, int h, const char* name = nullptr) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, h);
        l->setWordWrap(true);
        if (name) l->setObjectName(QString::fromUtf8(name));
        return l;
    };
    label(QStringLiteral("ﾓｰﾄﾞを「ﾀｲﾐﾝｸﾞ設定」にし、曲を選択してCDを再生すると、歌詞の１行目が表示されます。歌詞の次の行を表示したいところで、「◎」をｸﾘｯｸして下さい。ﾀｲﾐﾝｸﾞ設定が終わったら「ﾀｲﾐﾝｸﾞを保存」で保存して下さい。"),
          10, 6, 400, 64);
    label(QStringLiteral("ﾓｰﾄﾞを「確認」にし、再生、早送り等で歌詞を表示し、好きな時点でﾓｰﾄﾞを「ﾀｲﾐﾝｸﾞ設定」にすると、「◎」をｸﾘｯｸして表示した行だけ、ﾀｲﾐﾝｸﾞを変更できます。"),
          10, 72, 400, 48);
    songs_ = new QComboBox(this);
    songs_->setObjectName(QStringLiteral("150"));
    songs_->setGeometry(10, 126, 300, 24);
    // The session provides one entry per track, in track order.
    for (const auto& e : session_.songEntries()) songs_->addItem(QString::fromUtf8(e));
    time_ = label({}, 320, 126, 90, 24, "151");
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line_ = label({}, 10, 158, 400, 28, "152");
    line_->setFrameStyle(QFrame::Box | QFrame::Plain);
    line_->setWordWrap(false);
    mode_ = label({}, 10, 194, 120, 24, "153");
    mode_->setFrameStyle(QFrame::Box | QFrame::Plain);
    mode_->setAlignment(Qt::AlignCenter);
    // Held, Return presses a key once, as Space does: ◎ marks one line.
    auto button = [this](int id, const QString& text, int x, int y, int w) {
        auto* b = platform::ui::returnButton(new QPushButton(text, this));
        b->setObjectName(QString::number(id));
        b->setGeometry(x, y, w, 26);
        return b;
    };
    QPushButton* modeKey = button(154, QStringLiteral("ﾓｰﾄﾞ切替"), 140, 193, 90);
    QPushButton* markKey = button(155, QStringLiteral("◎"), 240, 193, 60);
    QPushButton* saveKey = button(156, QStringLiteral("ﾀｲﾐﾝｸﾞを保存"), 10, 262, 130);
    QPushButton* endKey = button(162, QStringLiteral("終了"), 320, 262, 90);
    connect(modeKey, &QPushButton::clicked, this, [this] { session_.toggleMode(); });
    connect(markKey, &QPushButton::clicked, this, [this] { session_.mark(); });
    connect(saveKey, &QPushButton::clicked, this, [this] { session_.save(); });
    // The end button goes through reject(), so it is handled like Esc and closing the window.
    connect(endKey, &QPushButton::clicked, this, &TimingDialog::reject);
    // activated fires only on the user's choice.
    connect(songs_, &QComboBox::activated, this, [this](int index) { session_.songChosen(index); });
    int x = 10;
    // The keys sit 42 px apart (40 wide plus 2) in one row at y 228.
    for (int id = 157; id <= 161; ++id, x += kKeyWidth + 2) {
        // Return is the key's own: ignored by it, the dialog would hand it to its first
        // auto-default button, ﾓｰﾄﾞ切替.
        auto* key = platform::ui::returnButton(new TimingKey(this, id, player_));
        key->move(x, 228);
        switch (id) {
        case 157: connect(key, &QAbstractButton::clicked, this, [this] { session_.play(); }); break;
        case 158: connect(key, &QAbstractButton::clicked, this, [this] { session_.stop(); }); break;
        case 159: connect(key, &QAbstractButton::clicked, this, [this] { session_.pause(); }); break;
        default: {
            const bool forward = id == 161;
            // The seek keys act on press and release rather than click, so holding one keeps
            // seeking.
            connect(key, &QAbstractButton::pressed, this, [this, forward] { session_.seekPress(forward); });
            connect(key, &QAbstractButton::released, this, [this] { session_.seekRelease(); });
            break;
        }
        }
    }
}

void TimingDialog::setTime(const std::string& text) { time_->setText(QString::fromUtf8(text)); }
void TimingDialog::setLine(const std::string& text) { line_->setText(QString::fromUtf8(text)); }
void TimingDialog::setMode(const std::string& text) { mode_->setText(QString::fromUtf8(text)); }

void TimingDialog::selectSong(int index) {
    // Signals are blocked while the selection is set, so setting it reports nothing back to the
    // session.
    const QSignalBlocker block(songs_);
    songs_->setCurrentIndex(index);
}

// OK writes over the stored times or throws the new ones away: the question opens on ｷｬﾝｾﾙ.
bool TimingDialog::confirm(const std::string& text, MessageIcon icon) {
    // Only Ok gives true; any other answer counts as cancel.
    return platform::ui::messageBox(this, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
                                    platform::ui::MessageButtons::OkCancel, iconOf(icon), 1) == platform::ui::Answer::Ok;
}

void TimingDialog::inform(const std::string& text, MessageIcon icon) {
    platform::ui::messageBox(this, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
                             platform::ui::MessageButtons::Ok, iconOf(icon));
}

// The base reject is called directly, so an end the session asked for does not pass through
// leave()'s questions again.
void TimingDialog::end() { QDialog::reject(); }

void TimingDialog::keyPressEvent(QKeyEvent* e) {
    // The dialog has no default key: Return that no key took (in the song list, say) presses
    // nothing, where Qt would hand it to the first auto-default button, ﾓｰﾄﾞ切替.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TimingDialog::reject() {
    // When the program is ending, the session is abandoned without questions. Otherwise the dialog
    // closes only when leave() agrees, which it refuses during play or when the user keeps unsaved
    // times.
    if (platform::ui::programEnding()) {
        session_.abandon();
        QDialog::reject();
        return;
    }
    if (session_.leave()) QDialog::reject();
}

}  // namespace zelcdn
