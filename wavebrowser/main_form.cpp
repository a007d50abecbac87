/*
 * Builds the main window (a title panel, the folder combo box, twelve name buttons in a grid, and
 * a bottom row of counter, name panel and page and command buttons) and forwards each widget event
 * to MainFormLogic. The logic reports every change through the change listener, and sync copies
 * its state back into the widgets. The logic opens the folder dialog through a callback that this
 * form supplies. Because the logic member is destroyed after the destructor body runs, the
 * destructor clears both callbacks so that the logic no longer holds any call into the form.
 */
#include "wavebrowser/main_form.h"

#include "platform/ui/button_keys.h"
#include "wavebrowser/form_style.h"
#include "wavebrowser/texts.h"
#include "wavebrowser/wavdir_form.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>

namespace pelnix {

// A name button: reports focus and right-button presses besides clicks.
class NameButton : public QPushButton {
public:
    explicit NameButton(QWidget* parent) : QPushButton(parent) {}
    std::function<void()> focused;
    std::function<void()> rightPressed;

protected:
    // The base handler runs first, so the button already has the focus when the logic updates the
    // name panel.
    void focusInEvent(QFocusEvent* event) override {
        QPushButton::focusInEvent(event);
        if (focused) focused();
    }
    // A right press first gives the button focus, which runs nameFocused and shows the name. It
    // then runs nameRightPressed, which shows the caption instead. The press is not passed to
    // QPushButton, so it never turns into a click or a playback.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            setFocus(Qt::MouseFocusReason);
            if (rightPressed) rightPressed();
            return;
        }
        QPushButton::mousePressEvent(event);
    }
};

namespace {

// Each name button has a fixed size, so every page keeps the same grid whatever the captions are.
constexpr int kNameWidth = 128;   // pixels
constexpr int kNameHeight = 36;

}  // namespace

QString MainForm::slotObjectName(int slot) { return QStringLiteral("sp(%1)").arg(slot); }

MainForm::MainForm(const std::filesystem::path& listFolder, SoundPlayer& player, MessageBoxes& boxes,
                   QWidget* parent)
    : QWidget(parent), boxes_(boxes), logic_(FolderListFile(listFolder), player, boxes) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromUtf8(texts::kMainCaption));
    // Fixed single border, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setGreyFace(this);

    auto* title = makePanel(this, "Title", QString::fromUtf8(texts::kTitle), QFrame::Raised);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    title->setMinimumHeight(48);

    auto* directory = makePanel(this, "Directory", QString::fromUtf8(texts::kDirectoryLabel), QFrame::Raised);
    directory->setFixedWidth(96);
    dlist_ = new QComboBox(this);
    dlist_->setObjectName(QStringLiteral("dlist"));
    dlist_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dlist_->setMinimumContentsLength(20);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(directory);
    listRow->addWidget(dlist_, 1);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    // Slot 5 goes to row 5 / 4 = 1 and column 5 % 4 = 1, so twelve slots fill three rows of four.
    for (int slot = 0; slot < kSlotsPerPage; ++slot) {
        // The form is no dialog: Qt presses a button on Return only in a dialog.
        auto* b = platform::ui::returnButton(new NameButton(this));
        b->setObjectName(slotObjectName(slot));
        b->setFixedSize(kNameWidth, kNameHeight);
        // Each lambda captures its own slot by value, so each button reports its own index to the
        // logic.
        QObject::connect(b, &QPushButton::clicked, this, [this, slot] { logic_.nameClicked(slot); });
        b->focused = [this, slot] { logic_.nameFocused(slot); };
        b->rightPressed = [this, slot] { logic_.nameRightPressed(slot); };
        grid->addWidget(b, slot / 4, slot % 4);
        sp_[static_cast<std::size_t>(slot)] = b;
    }

    numcnt_ = makePanel(this, "numcnt", QString(), QFrame::Sunken);
    numcnt_->setFixedWidth(96);
    dp_ = makePanel(this, "dp", QString(), QFrame::Sunken);
    dp_->setMinimumWidth(160);
    auto makeButton = [this](const char* name, const QString& caption, int width) {
        auto* b = platform::ui::returnButton(new QPushButton(caption, this));
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(width, 30);
        return b;
    };
    pre_ = makeButton("pre", QStringLiteral("←"), 40);
    nxt_ = makeButton("nxt", QStringLiteral("→"), 40);
    auto* pstop = makeButton("pstop", QStringLiteral("■"), 40);
    auto* exitButton = makeButton("Command3D1", QStringLiteral("e&Xit"), 64);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(numcnt_);
    bottom->addWidget(dp_, 1);
    bottom->addWidget(pre_);
    bottom->addWidget(nxt_);
    bottom->addWidget(pstop);
    bottom->addWidget(exitButton);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(title);
    form->addLayout(listRow);
    form->addLayout(grid);
    form->addLayout(bottom);
    // With SetFixedSize the window takes its layout's size and cannot be resized.
    form->setSizeConstraint(QLayout::SetFixedSize);

    // QComboBox emits activated only for a choice the user makes, so sync's setCurrentIndex does
    // not call back into the logic.
    QObject::connect(dlist_, &QComboBox::activated, this, [this](int index) { logic_.listChosen(index); });
    QObject::connect(pre_, &QPushButton::clicked, this, [this] { logic_.previousPage(); });
    QObject::connect(nxt_, &QPushButton::clicked, this, [this] { logic_.nextPage(); });
    QObject::connect(pstop, &QPushButton::clicked, this, [this] { logic_.stopClicked(); });
    QObject::connect(exitButton, &QPushButton::clicked, this, [this] { close(); });

    // Both callbacks are installed before load, so the first changed() that load makes fills the
    // widgets. They also have to be in place before any folder choice can open the dialog.
    logic_.setChangeListener([this] { sync(); });
    logic_.setFolderDialog([this] { showFolderDialog(); });
    logic_.load();

    // The window is sized from its fixed layout first, so the centring that follows uses its real
    // size.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainForm::~MainForm() {
    logic_.setChangeListener({});
    logic_.setFolderDialog({});
}

void MainForm::showFolderDialog() {
    WavDirForm dialog(logic_, boxes_, dialogStart_, this);
    dialog.exec();
}

// The combo box is refilled only when its item count or any item text differs from the logic's
// list, so an unchanged list keeps its items. Signals are blocked while clear, addItem and
// setCurrentIndex run. An index of -1 leaves no item selected.
void MainForm::sync() {
    {
        const QSignalBlocker block(dlist_);
        bool same = dlist_->count() == logic_.listCount();
        for (int i = 0; same && i < dlist_->count(); ++i)
            same = dlist_->itemText(i) == QString::fromUtf8(logic_.listItemText(i));
        if (!same) {
            dlist_->clear();
            for (int i = 0; i < logic_.listCount(); ++i) dlist_->addItem(QString::fromUtf8(logic_.listItemText(i)));
        }
        dlist_->setCurrentIndex(logic_.listIndex());
    }
    for (int slot = 0; slot < kSlotsPerPage; ++slot)
        sp_[static_cast<std::size_t>(slot)]->setText(literalCaption(QString::fromUtf8(logic_.captionText(slot))));
    numcnt_->setText(QString::fromStdString(logic_.counterText()));
    dp_->setText(QString::fromUtf8(logic_.nameText()));
    pre_->setEnabled(logic_.previousEnabled());
    nxt_->setEnabled(logic_.nextEnabled());
}

}  // namespace pelnix
