#include "waveextract/small_forms.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/form_util.h"
#include "waveextract/main_form_logic.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_starters.h"
#include "waveextract/texts.h"
#include "waveextract/toolbar_pictures.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace waveextract {
namespace {

const QString kParentItem = QStringLiteral("..");

QLabel* iconLabel(QWidget* parent) {
    auto* image = new QLabel(parent);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(findIcon().pixmap(32, 32));
    return image;
}

QLabel* titleBlock(QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(TitleBlockText()), parent);
    label->setObjectName(QStringLiteral("Label1_0"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

QString& folderExchange() {
    static QString value;
    return value;
}

DirectoryForm::DirectoryForm(SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store), drive_(new QComboBox(this)), dir_(new QListWidget(this)), file_(new QListWidget(this)),
      label_(new QLabel(this)), ok_(new QPushButton(QStringLiteral("&OK"), this)),
      cancel_(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)) {
    setObjectName(QStringLiteral("frmdir"));
    setWindowTitle(QStringLiteral("ディレクトリ選択"));
    if (parent) setWindowIcon(parent->windowIcon());
    drive_->setObjectName(QStringLiteral("Drive1"));
    dir_->setObjectName(QStringLiteral("Dir1"));
    file_->setObjectName(QStringLiteral("File1"));
    label_->setObjectName(QStringLiteral("Label1"));
    ok_->setObjectName(QStringLiteral("Command1_0"));
    cancel_->setObjectName(QStringLiteral("Command1_1"));
    ok_->setDefault(true);
    file_->setEnabled(false);
    label_->setMinimumWidth(320);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label_, 0, 0, 1, 2);
    grid->addWidget(dir_, 1, 0);
    grid->addWidget(file_, 1, 1);
    grid->addWidget(drive_, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 2, 1);
    drive_->addItems(drives());
    connect(drive_, &QComboBox::currentTextChanged, this, [this](const QString& d) { driveChanged(d); });
    connect(dir_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString target = item->text() == kParentItem ? QFileInfo(path_).absolutePath() : QDir(path_).filePath(item->text());
        if (!setPath(target))
            platform::ui::messageBox(this, QStringLiteral("ﾌｫﾙﾀﾞを開けません。\n") + target, platform::ui::toQString(kFullTitle),
                                     platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        folderExchange() = path_;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    CommonUtil::FixedToolWindow(this);
    // Load: the rectangle, then the caller's folder (the current one when none); failures ignored.
    CommonUtil::WindowRect(this, 0, store_);
    const QString start = folderExchange().isEmpty() ? QDir::currentPath() : folderExchange();
    if (!setPath(start)) setPath(QDir::currentPath());
    folderExchange().clear();
}

QStringList DirectoryForm::drives() {
    QStringList out;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !out.contains(volume.rootPath())) out << volume.rootPath();
    if (const QString home = QDir::homePath(); !out.contains(home)) out << home;
    return out;
}

bool DirectoryForm::setPath(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) return false;
    const QString absolute = dir.canonicalPath();
    const QStringList folders = QDir(absolute).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QStringList files = QDir(absolute).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    path_ = absolute;
    dir_->clear();
    if (absolute != QDir::rootPath()) dir_->addItem(kParentItem);
    dir_->addItems(folders);
    file_->clear();
    file_->addItems(files);
    label_->setText(path_);
    selectDriveOf(path_);
    return true;
}

void DirectoryForm::selectDriveOf(const QString& folder) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drive_->count(); ++i) {
        const QString root = drive_->itemText(i);
        const bool inside = folder == root || folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    settingDrive_ = true;
    drive_->setCurrentIndex(best);
    settingDrive_ = false;
}

void DirectoryForm::driveChanged(const QString& drive) {
    if (settingDrive_ || drive.isEmpty()) return;
    if (!setPath(drive)) {
        platform::ui::messageBox(this, QStringLiteral("ﾄﾞﾗｲﾌﾞを読めません。\n") + drive, platform::ui::toQString(kFullTitle),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
        selectDriveOf(path_);
    }
}

void DirectoryForm::done(int result) {
    CommonUtil::WindowRect(this, -1, store_);
    QDialog::done(result);
}

PropertyForm::PropertyForm(const FoundEntry& entry, QWidget* parent)
    : QDialog(parent), label1_(new QLabel(this)), names_(new QLabel(this)), values_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmpropaty"));
    setWindowTitle(QStringLiteral("RIFF Propaty"));
    if (parent) setWindowIcon(parent->windowIcon());
    label1_->setObjectName(QStringLiteral("Label1"));
    names_->setObjectName(QStringLiteral("Label2_0"));
    values_->setObjectName(QStringLiteral("Label2_1"));
    label1_->setText(QStringLiteral("FileName:") + QString::fromStdString(entry.FileName));
    names_->setText(QString::fromUtf8(kPropertyNamesText.data(), static_cast<qsizetype>(kPropertyNamesText.size())));
    values_->setText(QString::fromStdString(PropertyValuesText(entry)));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* line = new EtchedLine(this);
    line->setObjectName(QStringLiteral("Line2"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(iconLabel(this), 0, 0, Qt::AlignTop);
    layout->addWidget(label1_, 0, 1, 1, 2);
    layout->addWidget(line, 1, 0, 1, 3);
    layout->addWidget(names_, 2, 1, Qt::AlignTop);
    layout->addWidget(values_, 2, 2, Qt::AlignTop);
    layout->addWidget(ok, 3, 2, Qt::AlignRight);
    CommonUtil::FixedToolWindow(this);
    line->draw(width());
    CommonUtil::CenterForm(this);
}

SplashForm::SplashForm(const QWidget* main, bool commandLineFile) : QWidget(nullptr), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmtitle"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (!commandLineFile) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    CommonUtil::setBorderStyle(this, 3);
    // The fixed dialog border: a raised frame round the picture and the texts.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    outer->addWidget(border);
    auto* layout = new QHBoxLayout(border);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(iconLabel(border));
    layout->addWidget(titleBlock(border));
    adjustSize();
    CommonUtil::PlaceSplash(main, this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer_->start(500);
}

void SplashForm::Timer1_Timer() {
    ++ticks_;
    if (ticks_ > 2) {
        timer_->stop();
        close();
    }
}

AboutForm::AboutForm(SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store), ok_(new QPushButton(QStringLiteral("&OK"), this)),
      systemInfo_(new QPushButton(QStringLiteral("ｼｽﾃﾑ情報..."), this)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(platform::ui::toQString(kTitle) + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    setWindowIcon(findIcon());
    ok_->setObjectName(QStringLiteral("cmdok_1"));
    systemInfo_->setObjectName(QStringLiteral("cmdok_2"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(systemInfo_, &QPushButton::clicked, this,
            [this] { ShellUtil::StartProgram(systemInfoCommand(), systemInfo_->text(), this); });
    auto* line = new EtchedLine(this);
    line->setObjectName(QStringLiteral("Line1"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(iconLabel(this), 0, 0, Qt::AlignTop);
    layout->addWidget(titleBlock(this), 0, 1, 1, 2);
    layout->addWidget(line, 1, 0, 1, 3);
    layout->addWidget(ok_, 2, 1, Qt::AlignRight);
    layout->addWidget(systemInfo_, 2, 2);
    CommonUtil::FixedToolWindow(this);
    line->draw(width());
    CommonUtil::CenterForm(this);
}

QString AboutForm::systemInfoCommand() const {
    return QString::fromStdString(store_.GetSetting("option", "sysinfo", "hardinfo"));
}

}  // namespace waveextract
