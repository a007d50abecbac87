#include "platform/ui/byte_file_dialog.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/button_keys.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::ui {

namespace fs = std::filesystem;

namespace {

constexpr int kBytesRole = Qt::UserRole;        // the entry's name, bytes as the file system has them
constexpr int kFolderRole = Qt::UserRole + 1;  // true for a folder

QString shownName(const std::string& name) { return QString::fromStdString(platform::text::nameForDisplay(name)); }

std::string bytesOf(const QListWidgetItem* item) { return item->data(kBytesRole).toByteArray().toStdString(); }

// `path` made absolute and normal, without a final '/' (but for the root); empty on failure.
std::string normalFolder(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) return {};
    std::string out = p.lexically_normal().native();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

ByteFileDialog::ByteFileDialog(const FileRequest& request, QWidget* parent) : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("byteFileDialog"));
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("ファイルを開く") : request.title);

    auto* lookIn = new QLabel(QStringLiteral("ファイルの場所(&I):"), this);
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("folderLabel"));
    folderLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long path must not widen the dialog; the whole of it is the label's hint.
    folderLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("entryList"));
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

    open_ = returnButton(new QPushButton(QStringLiteral("開く(&O)"), this));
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

    connect(entries_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { currentChanged(item); });
    connect(entries_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { activate(item); });
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] {
        const QListWidgetItem* item = entries_->currentItem();
        fill(item ? bytesOf(item) : std::string());
    });
    connect(open_, &QPushButton::clicked, this, [this] { openClicked(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    std::string start = request.nativeFolder;
    if (start.empty() && !request.folder.isEmpty()) start = QFile::encodeName(request.folder).toStdString();
    if (start.empty() || !goTo(start)) {
        std::error_code ec;
        if (!goTo(fs::current_path(ec).native())) goTo("/");
    }
    // A pattern preset ("*.fm") names no file: the list keeps the keys.
    const bool pattern = request.fileName.contains(QLatin1Char('*')) || request.fileName.contains(QLatin1Char('?'));
    if (request.fileName.isEmpty() || pattern) {
        name_->setText(request.fileName);
        entries_->setFocus();
    } else {
        preset(request.fileName);
    }
}

void ByteFileDialog::preset(const QString& name) {
    // The name stands in the box with the focus, so that Return opens it, as in the system's
    // dialog; a listed file of that name (also given with the folder shown) becomes the current
    // entry, so that the box stands for its bytes.
    const QString shownFolder = QString::fromStdString(platform::text::pathForDisplay(folder_));
    const QString prefix = folder_ == "/" ? shownFolder : shownFolder + QLatin1Char('/');
    const QString leaf = name.startsWith(prefix) ? name.mid(prefix.size()) : name;
    name_->setText(name);
    for (int i = 0; i < entries_->count(); ++i) {
        QListWidgetItem* item = entries_->item(i);
        if (item->data(kFolderRole).toBool() || item->text() != leaf) continue;
        entries_->setCurrentRow(i);
        currentChanged(item);
        break;
    }
    name_->setFocus();
    name_->selectAll();
}

bool ByteFileDialog::goTo(const std::string& folder) {
    const std::string normal = normalFolder(folder);
    std::error_code ec;
    if (normal.empty() || !fs::is_directory(normal, ec)) return false;
    folder_ = normal;
    const QString shown = QString::fromStdString(platform::text::pathForDisplay(folder_));
    folderLabel_->setText(shown);
    folderLabel_->setToolTip(shown);
    fill();
    return true;
}

std::string ByteFileDialog::inFolder(const std::string& name) const {
    return folder_ == "/" ? "/" + name : folder_ + "/" + name;
}

bool ByteFileDialog::matchesFilter(const std::string& name) const {
    const int index = filter_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= request_.filters.size()) return true;
    for (const QString& pattern : request_.filters[static_cast<std::size_t>(index)].patterns) {
        // "*.*" is every file on Windows, also one without a dot.
        if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*")) return true;
        if (platform::files::matchesWildcard(pattern.toStdString(), name)) return true;
    }
    return false;
}

void ByteFileDialog::fill(const std::string& current) {
    struct Entry {
        std::string name;
        QString shown;
    };
    std::vector<Entry> folders, files;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().native();
        if (name.starts_with('.')) continue;
        std::error_code type;  // a link counts as what it leads to; a broken one is left out
        if (it->is_directory(type)) folders.push_back({name, shownName(name)});
        else if (it->is_regular_file(type) && matchesFilter(name)) files.push_back({name, shownName(name)});
    }
    // As the folder choosers sort: by the name shown, case ignored, then by the bytes.
    auto byShown = [](const Entry& a, const Entry& b) {
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    };
    std::ranges::sort(folders, byShown);
    std::ranges::sort(files, byShown);

    const QSignalBlocker quiet(entries_);
    entries_->clear();
    auto add = [&](const std::string& name, const QString& shown, bool folder) {
        auto* item = new QListWidgetItem(style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon), shown,
                                         entries_);
        item->setData(kBytesRole, QByteArray::fromStdString(name));
        item->setData(kFolderRole, folder);
    };
    if (folder_ != "/") add("..", QStringLiteral(".."), true);
    for (const Entry& e : folders) add(e.name, e.shown, true);
    for (const Entry& e : files) add(e.name, e.shown, false);
    int row = 0;
    for (int i = 0; i < entries_->count() && !current.empty(); ++i)
        if (bytesOf(entries_->item(i)) == current) row = i;
    if (entries_->count() > 0) {
        entries_->setCurrentRow(row);
        entries_->scrollToItem(entries_->currentItem());
    }
    boxText_.clear();
    boxEntry_.clear();
}

void ByteFileDialog::currentChanged(QListWidgetItem* item) {
    if (!item || item->data(kFolderRole).toBool()) return;
    // A file chosen in the list goes into the name box, and stands for its own bytes there.
    boxText_ = item->text();
    boxEntry_ = bytesOf(item);
    name_->setText(boxText_);
}

void ByteFileDialog::activate(QListWidgetItem* item) {
    if (!item) return;
    const std::string name = bytesOf(item);
    if (name == "..") return goUp();
    take(inFolder(name));
}

void ByteFileDialog::goUp() {
    if (folder_ == "/") return;
    const auto slash = folder_.rfind('/');
    const std::string left = folder_.substr(slash + 1);
    if (goTo(slash == 0 ? std::string("/") : folder_.substr(0, slash))) fill(left);
}

void ByteFileDialog::openClicked() {
    const QString text = name_->text();
    QListWidgetItem* current = entries_->currentItem();
    if (text.isEmpty()) return activate(current);
    if (text == boxText_ && !boxEntry_.empty()) return take(inFolder(boxEntry_));
    // A name that reads as a listed entry stands for it: the current one first.
    if (current && current->text() == text) return activate(current);
    for (int i = 0; i < entries_->count(); ++i)
        if (entries_->item(i)->text() == text && bytesOf(entries_->item(i)) != "..") return activate(entries_->item(i));
    const std::string typed = text.toStdString();
    take(typed.starts_with('/') ? typed : inFolder(typed));
}

void ByteFileDialog::take(const std::string& path) {
    std::error_code ec;
    const fs::path normal = fs::path(path).lexically_normal();
    if (fs::is_directory(normal, ec)) {
        goTo(normal.native());
        name_->clear();
        return;
    }
    std::string native = normal.native();
    if (request_.mustExist && !fs::is_regular_file(normal, ec)) {
        const QString shown = QString::fromStdString(platform::text::pathForDisplay(native));
        dialogs().message(this, {shown + QStringLiteral("\nファイルが見つかりません。\nファイル名を確認してから再実行してください。"),
                                 windowTitle(), MessageButtons::Ok, MessageIcon::Warning});
        name_->setFocus();
        name_->selectAll();
        return;
    }
    answer_ = FileAnswer{QString::fromStdString(platform::text::pathForDisplay(native)),
                         std::max(0, filter_->currentIndex()), std::move(native)};
    accept();
}

void ByteFileDialog::keyPressEvent(QKeyEvent* e) {
    // Return that no key took: on the list it opens the current entry, elsewhere the name box.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (entries_->hasFocus() && entries_->currentItem()) activate(entries_->currentItem());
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
