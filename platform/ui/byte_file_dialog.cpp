#include "platform/ui/byte_file_dialog.h"

#include "platform/files/files.h"
#include "platform/files/folder_listing.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/qt_bridge.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::ui {

namespace fs = std::filesystem;
using platform::files::FolderListing;

// The entries of the folder shown, for the list: one icon per kind, texts made as rows show.
class EntryModel final : public QAbstractListModel {
public:
    EntryModel(QIcon folder, QIcon file, QObject* parent)
        : QAbstractListModel(parent), folderIcon_(std::move(folder)), fileIcon_(std::move(file)) {}

    void reset(FolderListing listing) {
        beginResetModel();
        listing_ = std::move(listing);
        endResetModel();
    }
    const FolderListing& listing() const { return listing_; }
    QString shown(int row) const {
        const std::string_view s = listing_.shown(static_cast<std::size_t>(row));
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(listing_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const auto row = static_cast<std::size_t>(index.row());
        switch (role) {
            case Qt::DisplayRole: return shown(index.row());
            case Qt::DecorationRole: return listing_.isFolder(row) ? folderIcon_ : fileIcon_;
            case kBytesRole: {
                const std::string_view n = listing_.name(row);
                return QByteArray(n.data(), static_cast<qsizetype>(n.size()));
            }
            case kFolderRole: return listing_.isFolder(row);
            default: return {};
        }
    }

    static constexpr int kBytesRole = Qt::UserRole;        // the name, bytes as the file system has them
    static constexpr int kFolderRole = Qt::UserRole + 1;  // true for a folder

private:
    FolderListing listing_;
    QIcon folderIcon_, fileIcon_;
};

namespace {

// `path` made absolute and normal, without a final '/' (but for the root); empty on failure.
std::string normalFolder(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) return {};
    std::string out = p.lexically_normal().native();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Nothing is at `path`, or something that is no folder. A folder that may not be looked at is
// there: reading it says why it cannot be read.
bool noFolderAt(const fs::path& path) {
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    return s.type() == fs::file_type::not_found || (s.type() != fs::file_type::none && !fs::is_directory(s));
}

}  // namespace

ByteFileDialog::ByteFileDialog(const FileRequest& request, QWidget* parent) : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("byteFileDialog"));
    setWindowTitle(!request.title.isEmpty() ? request.title
                   : saving()               ? QStringLiteral("名前を付けて保存")
                                            : QStringLiteral("ファイルを開く"));

    auto* lookIn = new QLabel(saving() ? QStringLiteral("保存する場所(&I):") : QStringLiteral("ファイルの場所(&I):"), this);
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("folderLabel"));
    folderLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long path must not widen the dialog; the whole of it is the label's hint.
    folderLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One icon per kind: an icon made per entry cost seconds and megabytes in a large folder.
    model_ = new EntryModel(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon), this);
    entries_ = new QListView(this);
    entries_->setObjectName(QStringLiteral("entryList"));
    entries_->setModel(model_);
    entries_->setUniformItemSizes(true);
    entries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entries_->setSelectionMode(QAbstractItemView::SingleSelection);
    entries_->installEventFilter(this);
    lookIn->setBuddy(entries_);

    auto* nameLabel = new QLabel(QStringLiteral("ファイル名(&N):"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(name_);
    auto* typeLabel = new QLabel(QStringLiteral("ファイルの種類(&T):"), this);
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("filterCombo"));
    typeLabel->setBuddy(filter_);
    for (const FileFilter& f : request.filters) filter_->addItem(f.description);
    if (!request.filters.empty())
        filter_->setCurrentIndex(std::clamp(request.filterIndex, 0, static_cast<int>(request.filters.size()) - 1));
    filter_->setEnabled(!request.filters.empty());

    open_ = returnButton(new QPushButton(saving() ? QStringLiteral("保存(&S)") : QStringLiteral("開く(&O)"), this));
    open_->setObjectName(QStringLiteral("openButton"));
    cancel_ = returnButton(new QPushButton(QStringLiteral("キャンセル"), this));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Return on a key with the focus presses that key; any other Return is this dialog's own
    // (keyPressEvent), so no key is the default.
    for (QPushButton* b : {open_, cancel_}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(folderLabel_, 0, 1, 1, 2);
    grid->addWidget(entries_, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(open_, 2, 2);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(filter_, 3, 1);
    grid->addWidget(cancel_, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    setTabOrder(entries_, name_);
    setTabOrder(name_, filter_);
    setTabOrder(filter_, open_);
    setTabOrder(open_, cancel_);
    resize(520, 380);

    connect(entries_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!filling_) currentChanged(index.row());
    });
    connect(entries_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { activate(index.row()); });
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] {
        const int row = currentRow();
        showFolder(folder_, row >= 0 ? std::string(model_->listing().name(static_cast<std::size_t>(row))) : std::string(),
                   true);
    });
    connect(open_, &QPushButton::clicked, this, [this] { openClicked(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    std::string start = request.nativeFolder;
    if (start.empty() && !request.folder.isEmpty()) start = QFile::encodeName(request.folder).toStdString();
    if (start.empty() && request.nativeFileName.starts_with('/'))
        start = fs::path(request.nativeFileName).parent_path().native();
    if (start.empty() || !goTo(start)) {
        std::error_code ec;
        if (!goTo(fs::current_path(ec).native())) goTo("/");
    }
    // A pattern preset ("*.fm") names no file: the list keeps the keys.
    const bool pattern = request.fileName.contains(QLatin1Char('*')) || request.fileName.contains(QLatin1Char('?'));
    if (!request.nativeFileName.empty()) {
        presetBytes(request.nativeFileName);
    } else if (request.fileName.isEmpty() || pattern) {
        name_->setText(request.fileName);
        // A save is named by typing.
        if (saving() && !pattern) name_->setFocus();
        else entries_->setFocus();
    } else {
        preset(request.fileName);
    }
}

ByteFileDialog::~ByteFileDialog() = default;

void ByteFileDialog::preset(const QString& name) {
    // The name stands in the box with the focus, so that Return opens it, as in the system's
    // dialog; a listed file of that name (also given with the folder shown) becomes the current
    // entry, so that the box stands for its bytes. A file elsewhere is found by its path as read,
    // each part in its bytes on disk (a name in CP932 bytes reads as its UTF-8 form).
    const QString shownFolder = pathText(folder_);
    const QString prefix = folder_ == "/" ? shownFolder : shownFolder + QLatin1Char('/');
    const QString leaf = name.startsWith(prefix) ? name.mid(prefix.size()) : name;
    name_->setText(name);
    if (const int row = listedRow(leaf, true); row >= 0) {
        entries_->setCurrentIndex(model_->index(row));
        currentChanged(row);
    } else {
        const std::string onDisk = typedPath(name);
        std::error_code ec;
        if (fs::is_regular_file(onDisk, ec)) {
            boxText_ = name;
            boxPath_ = onDisk;
        }
    }
    name_->setFocus();
    name_->selectAll();
}

void ByteFileDialog::presetBytes(const std::string& name) {
    // The box stands for these bytes whatever they read as: a name that is no text shows
    // stand-ins, which as typed text would reach nothing.
    const fs::path path = fs::path(name.starts_with('/') ? name : inFolder(name)).lexically_normal();
    const bool here = path.parent_path().native() == folder_;
    const std::size_t found = here ? model_->listing().find(path.filename().native()) : FolderListing::npos;
    if (found != FolderListing::npos && !model_->listing().isFolder(found)) {
        entries_->setCurrentIndex(model_->index(static_cast<int>(found)));
        currentChanged(static_cast<int>(found));
    } else {
        boxText_ = here ? QString::fromStdString(platform::text::nameForDisplay(path.filename().native())) : pathText(path.native());
        boxPath_ = path.native();
        name_->setText(boxText_);
    }
    name_->setFocus();
    name_->selectAll();
}

bool ByteFileDialog::goTo(const std::string& folder) { return showFolder(folder, {}, false); }

std::string ByteFileDialog::inFolder(std::string_view name) const {
    return folder_ == "/" ? "/" + std::string(name) : folder_ + "/" + std::string(name);
}

std::string ByteFileDialog::typedPath(const QString& text) const {
    const std::string bytes = text.toStdString();
    const std::string path = bytes.starts_with('/') ? bytes : inFolder(bytes);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return path;
    // Typed as it reads, a part named in CP932 bytes on disk is only reached through them.
    if (std::string onDisk = platform::text::shownPathOnDisk(path); !onDisk.empty()) return onDisk;
    // A file still to be made keeps its typed name, in the folder so reached.
    const fs::path normal = fs::path(path).lexically_normal();
    if (!normal.has_filename()) return path;
    const std::string folder = platform::text::shownPathOnDisk(normal.parent_path().native());
    if (folder.empty() || !fs::is_directory(folder, ec)) return path;
    return (fs::path(folder) / normal.filename()).native();
}

std::vector<std::string> ByteFileDialog::patterns() const {
    const int index = filter_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= request_.filters.size()) return {};
    std::vector<std::string> out;
    for (const QString& p : request_.filters[static_cast<std::size_t>(index)].patterns) out.push_back(p.toStdString());
    return out;
}

bool ByteFileDialog::showFolder(const std::string& folder, const std::string& current, bool tell) {
    const std::string normal = normalFolder(folder);
    if (normal.empty()) return false;
    if (noFolderAt(normal)) {
        // Removed since it was listed (the folder shown, or one listed in it): said once, and the
        // nearest folder there is shown rather than a list of what is gone.
        if (tell) {
            sayNoFolder(normal);
            showNearest(normal);
        }
        return false;
    }
    auto listing = FolderListing::read(normal, patterns());
    if (!listing && tell && listing.error().errnum == ENAMETOOLONG) {
        sayTooLong(normal);
        return false;
    }
    if (!listing) {
        if (tell)
            dialogs().message(this, {pathText(normal) + QStringLiteral("\nフォルダを読み取れません。\n") +
                                         QString::fromLocal8Bit(std::strerror(listing.error().errnum)),
                                     windowTitle(), MessageButtons::Ok, MessageIcon::Warning});
        return false;
    }
    // The box keeps standing for its file while the folder stays, whatever the filter lists:
    // a preset name reads as no entry once its file is not listed.
    if (normal != folder_) {
        boxText_.clear();
        boxPath_.clear();
    }
    if (normal != folder_) {
        folder_ = normal;
        const QString shown = pathText(folder_);
        folderLabel_->setText(shown);
        folderLabel_->setToolTip(shown);
    }
    const std::size_t found = current.empty() ? FolderListing::npos : listing->find(current);
    filling_ = true;
    model_->reset(std::move(*listing));
    if (model_->rowCount() > 0) {
        const QModelIndex index = model_->index(found == FolderListing::npos ? 0 : static_cast<int>(found));
        entries_->setCurrentIndex(index);
        entries_->scrollTo(index);
    }
    filling_ = false;
    return true;
}

void ByteFileDialog::showNearest(const std::string& folder) {
    for (fs::path p(folder); p.has_relative_path();) {
        p = p.parent_path();
        if (showFolder(p.native(), {}, false)) return;
    }
}

void ByteFileDialog::sayTooLong(const std::string& path) {
    dialogs().message(this, {pathText(path) + QStringLiteral("\nパスが長すぎます。\nファイル名を確認してから再実行してください。"),
                             windowTitle(), MessageButtons::Ok, MessageIcon::Warning});
}

void ByteFileDialog::sayNoFolder(const std::string& folder) {
    dialogs().message(this, {pathText(folder) + QStringLiteral("\nフォルダが見つかりません。"), windowTitle(),
                             MessageButtons::Ok, MessageIcon::Warning});
}

void ByteFileDialog::backToName() {
    name_->setFocus();
    name_->selectAll();
}

void ByteFileDialog::enter(const std::string& folder) {
    if (showFolder(folder, {}, true)) name_->clear();
}

int ByteFileDialog::currentRow() const {
    const QModelIndex index = entries_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

int ByteFileDialog::listedRow(const QString& text, bool files) const {
    const FolderListing& l = model_->listing();
    const std::string wanted = text.toStdString();
    auto fits = [&](std::size_t i) { return l.shown(i) == wanted && !(files && l.isFolder(i)); };
    if (const int row = currentRow(); row >= 0 && fits(static_cast<std::size_t>(row))) return row;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (fits(i) && l.name(i) != "..") return static_cast<int>(i);
    return -1;
}

void ByteFileDialog::currentChanged(int row) {
    if (row < 0 || model_->listing().isFolder(static_cast<std::size_t>(row))) return;
    // A file chosen in the list goes into the name box, and stands for its own bytes there.
    boxText_ = model_->shown(row);
    boxPath_ = inFolder(model_->listing().name(static_cast<std::size_t>(row)));
    name_->setText(boxText_);
}

void ByteFileDialog::activate(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const std::string_view name = model_->listing().name(static_cast<std::size_t>(row));
    if (name == "..") return goUp();
    // A folder removed since it was listed is said as a folder, not as a missing file.
    if (model_->listing().isFolder(static_cast<std::size_t>(row))) return enter(inFolder(name));
    take(inFolder(name));
}

void ByteFileDialog::goUp() {
    if (folder_ == "/") return;
    const auto slash = folder_.rfind('/');
    const std::string left = folder_.substr(slash + 1);
    showFolder(slash == 0 ? std::string("/") : folder_.substr(0, slash), left, true);
}

void ByteFileDialog::openClicked() {
    const QString text = name_->text();
    if (text.isEmpty()) {
        if (!saving()) activate(currentRow());
        return;
    }
    if (text == boxText_ && !boxPath_.empty()) return take(boxPath_);
    // A name that reads as a listed entry stands for it: the current one first.
    if (const int row = listedRow(text, false); row >= 0) return activate(row);
    std::string path = typedPath(text);
    std::error_code ec;
    if (saving() && !fs::is_directory(fs::path(path).lexically_normal(), ec)) {
        // A new name gets the extension; with it, it may read as a listed file.
        const QString named = withDefaultExtension(text, request_.defaultExtension);
        if (named != text) {
            if (const int row = listedRow(named, true); row >= 0) return activate(row);
            path = typedPath(named);
        }
    }
    take(path);
}

void ByteFileDialog::take(const std::string& path) {
    std::error_code ec;
    const fs::path normal = fs::path(path).lexically_normal();
    const fs::file_status status = fs::status(normal, ec);
    // A path of 4,096 bytes or more, or with a name over 255, is one the system takes in no call:
    // no file or folder there can be opened, made or entered by it, whether or not it is there.
    if (ec == std::errc::filename_too_long) {
        sayTooLong(normal.native());
        return backToName();
    }
    if (fs::is_directory(status)) return enter(normal.native());
    std::string native = normal.native();
    // A file is answered only in a folder that is there: a save there would fail only after
    // the dialog has gone.
    if (const fs::path folder = normal.parent_path(); noFolderAt(folder)) {
        sayNoFolder(folder.native());
        return backToName();
    }
    if (saving()) {
        const bool there = fs::exists(fs::symlink_status(normal, ec));
        if (request_.confirmOverwrite && there) {
            const QString question = QString::fromStdString(platform::text::nameForDisplay(normal.filename().native())) +
                                     QStringLiteral(" は既に存在します。\n上書きしますか?");
            if (dialogs().message(this, {question, windowTitle(), MessageButtons::YesNo, MessageIcon::Warning, 1}) !=
                Answer::Yes)
                return backToName();
        }
    } else if (request_.mustExist && !fs::is_regular_file(status)) {
        dialogs().message(this, {pathText(native) + QStringLiteral("\nファイルが見つかりません。\nファイル名を確認してから再実行してください。"),
                                 windowTitle(), MessageButtons::Ok, MessageIcon::Warning});
        return backToName();
    }
    answer_ = FileAnswer{pathText(native), std::max(0, filter_->currentIndex()), std::move(native)};
    accept();
}

void ByteFileDialog::keyPressEvent(QKeyEvent* e) {
    // Return that no key took: on the list it opens the current entry, elsewhere the name box.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (entries_->hasFocus() && currentRow() >= 0) activate(currentRow());
        else openClicked();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool ByteFileDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == entries_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        goUp();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace platform::ui
