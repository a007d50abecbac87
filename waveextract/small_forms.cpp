/*
 * Lets the user pick a folder and shows the program's small windows. The directory chooser reads
 * one folder into a shared listing and shows it through two ListingRows models, folders and files,
 * over the same data; setPath alone moves it, and the drive box follows through selectDriveOf. The
 * chooser talks to its caller through folderExchange: FolderBox::choose puts its folder there
 * before building the form, the constructor reads and clears it, and OK writes the listed folder
 * back, so it is empty after a cancel. The property form, the splash form, which closes itself on
 * a timer, and the About box build and place their widgets.
 */
#include "waveextract/small_forms.h"

#include "platform/files/files.h"
#include "platform/files/folder_listing.h"
#include "platform/files/mounts.h"
#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/common_util.h"
#include "waveextract/form_util.h"
#include "waveextract/main_form_logic.h"
#include "waveextract/path_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_starters.h"
#include "waveextract/texts.h"
#include "waveextract/toolbar_pictures.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace waveextract {

using ByteListing = platform::files::FolderListing;

// A run of one folder's entries for a list: the names as they read, the bytes kept. A model
// over the listing, so that a folder of tens of thousands shows at the cost of reading it.
class ListingRows final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The listing and range change between beginResetModel and endResetModel so attached views
    // drop their old rows; both models of one chooser share one listing through the shared
    // pointer.
    void reset(std::shared_ptr<const ByteListing> listing, std::size_t first, std::size_t count) {
        beginResetModel();
        listing_ = std::move(listing);
        first_ = first;
        count_ = count;
        endResetModel();
    }
    // The entry's bytes as the file system names them, for building paths; row counts from first_,
    // and the caller keeps it under rowCount, as folderActivated does.
    std::string_view name(int row) const { return listing_->name(first_ + static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(count_); }
    // Only the display role has a value, the entry's shown text. The row check also covers a model
    // never reset, where count_ is 0 and listing_ is still null.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        const std::string_view shown = listing_->shown(first_ + static_cast<std::size_t>(index.row()));
        return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    }

private:
    std::shared_ptr<const ByteListing> listing_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

namespace {

// Uniform item sizes let the view take every row's height from one row rather than measuring each,
// which matters for very large folders.
QListView* listView(const QString& name, QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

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

// One string for the whole program, created on first use and kept until exit.
std::string& folderExchange() {
    static std::string value;
    return value;
}

void FolderBox::setFolder(std::string onDisk) {
    given_ = std::move(onDisk);
    box_->setText(platform::ui::pathText(given_));
}

std::string FolderBox::folder() const {
    return PathUtil::TypedFolder(CommonUtil::Trim(box_->text().toStdString()), given_);
}

// The exchange is set before the chooser is built because its constructor reads and then clears
// it; after exec it holds the listed folder only when OK was pressed, so a cancel leaves the box
// as it was.
void FolderBox::choose(SettingsStore& store, QWidget* owner) {
    folderExchange() = folder();
    DirectoryForm chooser(store, owner);
    chooser.exec();
    if (!folderExchange().empty()) setFolder(folderExchange());
}

DirectoryForm::DirectoryForm(SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store), drive_(new QComboBox(this)), dirRows_(new ListingRows(this)),
      fileRows_(new ListingRows(this)), label_(new QLabel(this)), ok_(new QPushButton(QStringLiteral("&OK"), this)),
      cancel_(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)) {
    setObjectName(QStringLiteral("frmdir"));
    setWindowTitle(QStringLiteral("ディレクトリ選択"));
    if (parent) setWindowIcon(parent->windowIcon());
    drive_->setObjectName(QStringLiteral("Drive1"));
    dir_ = listView(QStringLiteral("Dir1"), dirRows_, this);
    file_ = listView(QStringLiteral("File1"), fileRows_, this);
    label_->setObjectName(QStringLiteral("Label1"));
    ok_->setObjectName(QStringLiteral("Command1_0"));
    cancel_->setObjectName(QStringLiteral("Command1_1"));
    ok_->setDefault(true);
    // The file list only shows the folder's files; nothing in it can be picked.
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
    // Each drive shown as it reads and kept by its bytes.
    for (const std::string& root : drives()) drive_->addItem(platform::ui::pathText(root), QByteArray::fromStdString(root));
    // Connected after the drives are added: adding the first item makes it current and emits
    // currentIndexChanged, which would otherwise list that drive's root before the caller's
    // folder.
    connect(drive_, &QComboBox::currentIndexChanged, this, [this](int index) { driveChanged(index); });
    connect(dir_, &QListView::activated, this, [this](const QModelIndex& index) { folderActivated(index.row()); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        folderExchange() = path_;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    CommonUtil::FixedToolWindow(this);
    // Load: the rectangle, then the caller's folder (the current one when none); failures ignored.
    CommonUtil::WindowRect(this, 0, store_);
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).native();
    // The caller's folder when it lists, else the current folder; if that fails too, path_ stays
    // empty and both lists stay empty. A failed current_path gives an empty string, which setPath
    // refuses.
    if (folderExchange().empty() || !setPath(folderExchange())) setPath(current);
    // Cleared so that only OK puts a folder back; Cancel and the frame's close leave it empty.
    folderExchange().clear();
}

std::vector<std::string> DirectoryForm::drives() {
    std::vector<std::string> out;
    // Skips empty roots and any root already listed byte for byte, keeping the first order:
    // mounts, then home.
    auto add = [&out](std::string root) {
        if (!root.empty() && std::ranges::find(out, root) == out.end()) out.push_back(std::move(root));
    };
    // By their bytes: Qt's text of a mount point named in CP932 names no folder.
    for (const std::string& volume : platform::files::mountedVolumes()) add(volume);
    // By its bytes, as the folder list names it (links resolved): Qt's text of it cannot carry a
    // name in CP932.
    const std::filesystem::path home = platform::files::homeFolder();
    std::error_code error;
    // Resolved the way setPath resolves folders, so rootHolding can match a listed folder under
    // home; when that fails the home path is kept as it is.
    const std::filesystem::path resolved = std::filesystem::canonical(home, error);
    add((error ? home : resolved).native());
    return out;
}

bool DirectoryForm::setPath(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // canonical makes relative names absolute and resolves links and '..'; nothing is changed
    // until the listing has been read, so every false return leaves the lists, path_ and the label
    // as they were.
    const std::string absolute = std::filesystem::canonical(folder, error).native();
    if (error || !PathUtil::FolderExists(absolute)) return false;
    auto read = ByteListing::read(absolute);
    if (!read) return false;
    // The listing holds ".." and the folders first, then the files.
    auto listing = std::make_shared<const ByteListing>(std::move(*read));
    std::size_t folders = 0;
    while (folders < listing->size() && listing->isFolder(folders)) ++folders;
    dirRows_->reset(listing, 0, folders);
    fileRows_->reset(listing, folders, listing->size() - folders);
    path_ = absolute;
    label_->setText(platform::ui::pathText(path_));
    selectDriveOf(path_);
    return true;
}

void DirectoryForm::folderActivated(int row) {
    if (row < 0 || row >= dirRows_->rowCount()) return;
    const std::string_view name = dirRows_->name(row);
    const std::filesystem::path here(path_);
    // '..' takes the parent of the canonical path, any other row is appended: with path_
    // '/home/a', '..' gives '/home' and 'b' gives '/home/a/b'. At '/' the parent is '/' again.
    const std::string target = name == ".." ? here.parent_path().native() : (here / name).native();
    // On failure the lists stay on path_ and the box names the target as it reads.
    if (!setPath(target))
        platform::ui::messageBox(this, QStringLiteral("ﾌｫﾙﾀﾞを開けません。\n") + platform::ui::pathText(target), platform::ui::toQString(kFullTitle),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
}

void DirectoryForm::selectDriveOf(const std::string& folder) {
    std::vector<std::string> roots;
    for (int i = 0; i < drive_->count(); ++i) roots.push_back(drive_->itemData(i).toByteArray().toStdString());
    const auto best = platform::files::rootHolding(roots, folder);
    // The flag makes driveChanged ignore this change made by code, so selecting the drive of a
    // folder never lists that drive's root. With no root holding the folder the box shows no
    // selection (-1).
    settingDrive_ = true;
    drive_->setCurrentIndex(best ? static_cast<int>(*best) : -1);
    settingDrive_ = false;
}

void DirectoryForm::driveChanged(int index) {
    // An index of -1 comes from a cleared selection and lists nothing.
    if (settingDrive_ || index < 0) return;
    const std::string drive = drive_->itemData(index).toByteArray().toStdString();
    if (!setPath(drive)) {
        platform::ui::messageBox(this, QStringLiteral("ﾄﾞﾗｲﾌﾞを読めません。\n") + drive_->itemText(index), platform::ui::toQString(kFullTitle),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
        // After a drive that cannot be read, the box goes back to the drive of the folder still
        // listed.
        selectDriveOf(path_);
    }
}

// OK, Cancel and the frame's close all end the dialog through done, so WindowRect is called with
// -1 on each of them.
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
    label1_->setText(QStringLiteral("FileName:") + platform::ui::pathText(entry.FileName));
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
    // Parentless: WA_DeleteOnClose makes close() delete the form, and WA_ShowWithoutActivating
    // leaves the focus where it was when the form appears.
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
    // Sized to its contents first so that PlaceSplash places a window of its final size.
    adjustSize();
    CommonUtil::PlaceSplash(main, this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer_->start(500);
}

void SplashForm::Timer1_Timer() {
    ++ticks_;
    // Ticks come every 500 ms: the first two do nothing, the third, about 1.5 s after start, stops
    // the timer and closes the form, which deletes it.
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
    // The button's own text becomes the caption of any failure box; StartProgram's result is not
    // used.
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

std::string AboutForm::systemInfoCommand() const {
    // value_or falls back only when the store has no such setting; a stored value, even an empty
    // one, is returned as the store holds it.
    return store_.GetSettingBytes("option", "sysinfo").value_or("hardinfo");
}

}  // namespace waveextract
