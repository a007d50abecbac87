#include "wavebrowser/wavdir_form.h"

#include "platform/files/files.h"
#include "platform/files/mounts.h"
#include "platform/text/cp932.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"
#include "wavebrowser/form_style.h"
#include "wavebrowser/texts.h"
#include "wavebrowser/wave_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace pelnix {
namespace {

// The item of `drives` that holds `folder` (bytes): the longest root it lies under, else the
// first ("/").
int driveOf(const QComboBox& drives, const std::string& folder) {
    std::vector<std::string> roots;
    for (int i = 0; i < drives.count(); ++i) roots.push_back(drives.itemData(i).toByteArray().toStdString());
    return static_cast<int>(platform::files::rootHolding(roots, folder).value_or(0));
}

}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("Dir1"));
    QObject::connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setPath(item->data(Qt::UserRole).toByteArray().toStdString());
    });
}

void DirListBox::setPath(const std::string& folder) {
    const std::string plain = plainFolderPath(folder);
    const bool moved = plain != path_;
    path_ = plain;
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem* current = nullptr;
    for (const DirListEntry& e : dirListEntries(path_)) {
        auto* item = new QListWidgetItem(e.open ? open : closed,
                                         QString(e.depth * 2, QLatin1Char(' ')) + QString::fromStdString(platform::text::nameForDisplay(e.label)),
                                         this);
        item->setData(Qt::UserRole, QByteArray::fromStdString(e.path));
        if (e.path == path_) current = item;
    }
    if (current) setCurrentItem(current);
    if (moved && changed) changed();
}

int DirListBox::rowOf(const std::string& folder) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole).toByteArray().toStdString() == folder) return i;
    return -1;
}

WavDirForm::WavDirForm(MainFormLogic& main, MessageBoxes& boxes, const std::string& startFolder, QWidget* parent)
    : QDialog(parent), logic_(main, boxes) {
    setObjectName(QStringLiteral("wavdir"));
    setWindowTitle(QString::fromUtf8(texts::kWavDirCaption));
    // Fixed dialog border and no control box: no close button of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setGreyFace(this);

    drive1_ = new QComboBox(this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    // Each drive shown as it reads and kept by its bytes: Qt's text of a mount point named in
    // CP932 names no folder.
    for (const std::string& root : driveRoots(platform::files::mountedVolumes()))
        drive1_->addItem(platform::ui::pathText(root), QByteArray::fromStdString(root));
    dir1_ = new DirListBox(this);
    dir1_->setMinimumSize(280, 220);

    auto* label = makePanel(this, "WaveFile", QString::fromUtf8(texts::kWaveFileLabel), QFrame::Raised);
    pok_ = makePanel(this, "pok", QString(), QFrame::Sunken);
    pok_->setFixedWidth(64);
    auto* okButton = new QPushButton(QStringLiteral("&Ok"), this);
    okButton->setObjectName(QStringLiteral("Command3D1"));
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Command3D2"));
    // Neither is the default button, so that Return in the folder list only opens a folder;
    // Return on a button with the focus presses it.
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setAutoDefault(false);
        platform::ui::takeReturn(b);
    }

    auto* pokRow = new QHBoxLayout;
    pokRow->addWidget(label, 1);
    pokRow->addWidget(pok_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* form = new QVBoxLayout(this);
    form->addWidget(drive1_);
    form->addWidget(dir1_, 1);
    form->addLayout(pokRow);
    form->addLayout(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);

    // The folder the program was started in by its bytes: Qt's text of it cannot carry a name
    // in CP932, and would name a folder that is not there.
    const std::string start = startFolder.empty() ? platform::files::currentFolder().native() : startFolder;
    dir1_->setPath(start);
    {
        const QSignalBlocker block(drive1_);
        drive1_->setCurrentIndex(driveOf(*drive1_, dir1_->path()));
    }
    logic_.load(dir1_->path());
    showPok();

    dir1_->changed = [this] {
        logic_.folderChanged(dir1_->path());
        showPok();
    };
    QObject::connect(drive1_, &QComboBox::activated, this, [this](int index) { driveChosen(index); });
    QObject::connect(okButton, &QPushButton::clicked, this, [this] {
        if (logic_.okClicked()) accept();
    });
    QObject::connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });

    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WavDirForm::driveChosen(int index) {
    if (index >= 0) dir1_->setPath(drive1_->itemData(index).toByteArray().toStdString());
}

void WavDirForm::showPok() { pok_->setText(QString::fromStdString(logic_.pok())); }

void WavDirForm::reject() {
    // Closed because the program is told to end: nothing is listed again on the way out.
    if (!platform::ui::programEnding()) logic_.cancelClicked();
    QDialog::reject();
}

}  // namespace pelnix
