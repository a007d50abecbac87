/*
 * Builds the player's fixed-size Qt dialogs for choosing a song, copying lyric information between
 * songs, editing the disc title and artist, renaming songs, editing the play order and showing the
 * About box. Helpers in the unnamed namespace make lists, buttons and labels at fixed geometry and
 * tag them with numeric object names. Song numbers handed out are list rows plus one. Text boxes
 * keep the CP932 bytes they were loaded with and pass those, with the typed UTF-8, to
 * storedUserText, so unchanged names keep their bytes and text CP932 cannot hold is refused with a
 * message. Dialogs that validate override accept, and callbacks passed in can keep them open.
 */
#include "lyriccd/song_dialogs.h"

#include "lyriccd/button_pictures.h"
#include "lyriccd/disc_state.h"
#include "platform/text/cp932.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace zelcdn {

namespace {

// The first row is made current, so a dialog can read a choice without a click. With no songs the
// current row stays -1.
QListWidget* songList(QWidget* parent, int id, const std::vector<std::string>& songs, int x, int y) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::number(id));
    list->setGeometry(x, y, 260, 150);
    for (const auto& s : songs) list->addItem(QString::fromUtf8(s));
    list->setCurrentRow(0);
    return list;
}

// Held, Return presses a key once, as Space does, not once per repeat (a song added per repeat).
QPushButton* key(QWidget* parent, int id, const QString& text, int x, int y) {
    auto* b = platform::ui::returnButton(new QPushButton(text, parent));
    b->setObjectName(QString::number(id));
    b->setGeometry(x, y, 110, 26);
    return b;
}

// A one-button information box with the program caption, used by every refusal here.
void information(QWidget* owner, const std::string& text) {
    platform::ui::messageBox(owner, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
                             platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Information);
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 18);
    return l;
}

// Says why a box's text cannot be stored, pointing at the box named `name` (as its label reads).
void refuse(QLineEdit* box, UserTextRefusal why, std::string_view name) {
    // Focus and selection return to the box so the user can retype at once.
    information(box->window(), why == UserTextRefusal::NotCp932 ? std::string(kNotCp932Message) : userTextTooLongMessage(name));
    box->setFocus();
    box->selectAll();
}

// Refuses a box whose text CP932 cannot hold or the file cannot keep whole; a text left as
// loaded from `loaded` (CP932 bytes) is taken as it is.
bool storable(QLineEdit* box, std::string_view loaded, std::string_view name) {
    // storedUserText gives the stored bytes or the refusal reason; only the reason is used here.
    const auto stored = storedUserText(loaded, box->text().toStdString());
    if (stored) return true;
    refuse(box, stored.error(), name);
    return false;
}

// A loaded text as its box shows it: the whole characters the file keeps of it. The caption
// reads a title of 80 bytes, and a box showing more than OK writes would lose its end unseen.
std::string fitted(std::string_view cp932) { return std::string(platform::text::truncate(cp932, kUserTextLimit)); }

}  // namespace

SongChoiceDialog::SongChoiceDialog(const char* name, const QString& title, const std::vector<std::string>& songs, Ids ids,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromUtf8(name));
    setWindowTitle(title);
    setFixedSize(400, 170);
    list_ = songList(this, ids.list, songs, 10, 10);
    QPushButton* ok = key(this, ids.ok, QStringLiteral("OK"), 280, 10);
    ok->setDefault(true);
    QPushButton* cancel = key(this, ids.cancel, QStringLiteral("ｷｬﾝｾﾙ"), 280, 44);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The whole-disc button exists only when an id is given for it.
    if (ids.all == 0) return;
    QPushButton* all = key(this, ids.all, QStringLiteral("全曲一括変更"), 280, 134);
    // all_ is set before accepting, so the caller sees it together with the accepted result.
    connect(all, &QPushButton::clicked, this, [this] {
        all_ = true;
        QDialog::accept();
    });
}

// Row plus one; a list with no current row gives 0.
int SongChoiceDialog::song() const { return list_->currentRow() + 1; }

CopyDialog::CopyDialog(const std::vector<std::string>& songs, std::function<bool(int, int)> confirm, QWidget* parent)
    : QDialog(parent), confirm_(std::move(confirm)) {
    setObjectName(QStringLiteral("DIA_COPY"));
    setWindowTitle(QStringLiteral("歌詞情報コピー"));
    setFixedSize(550, 230);
    (new QLabel(QStringLiteral("コピー元"), this))->setGeometry(10, 6, 200, 18);
    (new QLabel(QStringLiteral("コピー先"), this))->setGeometry(280, 6, 200, 18);
    from_ = songList(this, 182, songs, 10, 26);
    to_ = songList(this, 183, songs, 280, 26);
    QPushButton* ok = key(this, 180, QStringLiteral("OK"), 150, 190);
    ok->setDefault(true);
    QPushButton* cancel = key(this, 181, QStringLiteral("ｷｬﾝｾﾙ"), 290, 190);
    // OK goes through the overridden accept, which can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, &CopyDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CopyDialog::from() const { return from_->currentRow() + 1; }
int CopyDialog::to() const { return to_->currentRow() + 1; }

void CopyDialog::accept() {
    // With the same song on both sides, the message is shown and the dialog stays open.
    if (from() == to()) {
        platform::ui::messageBox(this, QStringLiteral("ｺﾋﾟｰ元とｺﾋﾟｰ先は異なる曲を選んで下さい"),
                                 QString::fromUtf8(kProgramCaption), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Information);
        return;
    }
    // confirm_ gets the source and target numbers and can stop the close; with no callback the
    // dialog closes.
    if (confirm_ && !confirm_(from(), to())) return;
    QDialog::accept();
}

TitleDialog::TitleDialog(std::string titleCp932, std::string artistCp932, QWidget* parent)
    : QDialog(parent), loadedTitle_(fitted(titleCp932)), loadedArtist_(fitted(artistCp932)) {
    setObjectName(QStringLiteral("DIA_TITLE"));
    setWindowTitle(QStringLiteral("ﾀｲﾄﾙ、ｱｰﾃｨｽﾄ"));
    setFixedSize(400, 120);
    label(this, QStringLiteral("CDﾀｲﾄﾙ"), 10, 12, 80);
    // loadedTitle_ was already cut by fitted, so the box shows exactly the bytes storedUserText
    // later compares against.
    title_ = new QLineEdit(QString::fromStdString(platform::text::toUtf8(loadedTitle_)), this);
    title_->setObjectName(QStringLiteral("120"));
    title_->setGeometry(90, 10, 300, 24);
    label(this, QStringLiteral("ｱｰﾃｨｽﾄ"), 10, 46, 80);
    artist_ = new QLineEdit(QString::fromStdString(platform::text::toUtf8(loadedArtist_)), this);
    artist_->setObjectName(QStringLiteral("121"));
    artist_->setGeometry(90, 44, 300, 24);
    QPushButton* ok = key(this, 122, QStringLiteral("OK"), 160, 84);
    ok->setDefault(true);
    QPushButton* cancel = key(this, 123, QStringLiteral("ｷｬﾝｾﾙ"), 280, 84);
    connect(ok, &QPushButton::clicked, this, &TitleDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TitleDialog::title() const {
    const std::string typed = title_->text().toStdString();
    // When storedUserText refuses, the typed text is still converted to CP932; accept lets the
    // dialog close only when both boxes are storable.
    return storedUserText(loadedTitle_, typed).value_or(platform::text::toCp932(typed));
}

std::string TitleDialog::artist() const {
    const std::string typed = artist_->text().toStdString();
    return storedUserText(loadedArtist_, typed).value_or(platform::text::toCp932(typed));
}

void TitleDialog::accept() {
    // && stops at the first refusal, so only one message is shown and focus goes to that box; the
    // title is checked first.
    if (storable(title_, loadedTitle_, "CDﾀｲﾄﾙ") && storable(artist_, loadedArtist_, "ｱｰﾃｨｽﾄ")) QDialog::accept();
}

NameDialog::NameDialog(std::vector<std::string> namesCp932, QWidget* parent)
    : QDialog(parent), names_(std::move(namesCp932)) {
    // Names are fitted once here, so the list, the edit box and rename all work on the bytes the
    // file keeps.
    for (std::string& name : names_) name = fitted(name);
    setObjectName(QStringLiteral("DIA_NAME"));
    setWindowTitle(QStringLiteral("曲名入力"));
    setFixedSize(400, 240);
    label(this, QStringLiteral("曲名選択リスト"), 10, 6, 200);
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < names_.size(); ++i)
        entries.push_back(songEntry(static_cast<int>(i) + 1, platform::text::toUtf8(names_[i])));
    list_ = songList(this, 130, entries, 10, 26);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("131"));
    edit_->setGeometry(10, 184, 260, 24);
    QPushButton* change = key(this, 132, QStringLiteral("変更"), 280, 183);
    QPushButton* ok = key(this, 133, QStringLiteral("OK"), 280, 26);
    ok->setDefault(true);
    QPushButton* cancel = key(this, 134, QStringLiteral("ｷｬﾝｾﾙ"), 280, 60);
    // Choosing a song fills the edit box with its name; row -1 is ignored.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) edit_->setText(QString::fromStdString(platform::text::toUtf8(names_[static_cast<std::size_t>(row)])));
    });
    connect(change, &QPushButton::clicked, this, [this] { rename(); });
    // OK does not read the edit box: a name changes only through the change button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Row 0 was made current before this connect, so the box is filled directly here.
    if (!names_.empty()) edit_->setText(QString::fromStdString(platform::text::toUtf8(names_.front())));
}

void NameDialog::rename() {
    const int row = list_->currentRow();
    if (row < 0) return;
    // rename edits names_ in place, and the list entry is rebuilt from it with the same number.
    std::string& name = names_[static_cast<std::size_t>(row)];
    // Typed over the name's bytes: only what was typed is converted.
    const auto stored = storedUserText(name, edit_->text().toStdString());
    if (!stored) {
        refuse(edit_, stored.error(), "曲名");
        return;
    }
    name = *stored;
    list_->item(row)->setText(QString::fromStdString(songEntry(row + 1, platform::text::toUtf8(name))));
}

OrderDialog::OrderDialog(const std::vector<std::string>& discEntries, const std::vector<std::string>& orderEntries,
                         std::function<bool(const PlayOrder&)> apply, QWidget* parent)
    : QDialog(parent), editor_(discEntries, orderEntries), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("DIA_ORDER"));
    setWindowTitle(QStringLiteral("再生順序"));
    setFixedSize(680, 230);
    label(this, QStringLiteral("ＣＤ収録曲"), 10, 6, 200);
    label(this, QStringLiteral("再生順序"), 410, 6, 200);
    disc_ = songList(this, 146, discEntries, 10, 26);
    order_ = songList(this, 147, orderEntries, 410, 26);
    // Both lists start with nothing selected. Their signals are not connected yet, so the editor
    // starts with no selection reported to it.
    for (QListWidget* l : {disc_, order_}) {
        l->setCurrentRow(-1);
        l->clearSelection();
    }
    QPushButton* add = key(this, 140, QStringLiteral("再生順へ追加"), 285, 26);
    QPushButton* remove = key(this, 141, QStringLiteral("再生順から削除"), 285, 60);
    QPushButton* all = key(this, 142, QStringLiteral("全て削除"), 285, 94);
    QPushButton* discOrder = key(this, 143, QStringLiteral("CD収録順"), 285, 128);
    QPushButton* ok = key(this, 144, QStringLiteral("OK"), 410, 190);
    ok->setDefault(true);
    QPushButton* cancel = key(this, 145, QStringLiteral("ｷｬﾝｾﾙ"), 550, 190);
    // The first selected row, or nullopt when none; the lists are read by selection, not by
    // current row.
    auto chosen = [](QListWidget* l) -> std::optional<int> {
        const auto rows = l->selectionModel()->selectedRows();
        if (rows.isEmpty()) return std::nullopt;
        return rows.front().row();
    };
    connect(disc_, &QListWidget::itemSelectionChanged, this, [this, chosen] { editor_.selectDisc(chosen(disc_)); });
    connect(order_, &QListWidget::itemSelectionChanged, this, [this, chosen] { editor_.selectOrder(chosen(order_)); });
    connect(add, &QPushButton::clicked, this, [this] {
        // A refusal message from the editor is shown and the list kept; otherwise the order list
        // is rebuilt.
        if (auto refused = editor_.add()) say(*refused);
        else showOrder();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (auto refused = editor_.remove()) say(*refused);
        else showOrder();
    });
    connect(all, &QPushButton::clicked, this, [this] {
        editor_.removeAll();
        showOrder();
    });
    connect(discOrder, &QPushButton::clicked, this, [this] {
        editor_.discOrder();
        showOrder();
    });
    connect(ok, &QPushButton::clicked, this, &OrderDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OrderDialog::say(const std::string& text) { information(this, text); }

void OrderDialog::showOrder() {
    // Signals are blocked while rebuilding, so clearing the list does not feed the editor stale
    // rows. Afterwards the editor is told directly that no order row is selected.
    const QSignalBlocker quiet(order_);
    order_->clear();
    for (const auto& e : editor_.orderEntries()) order_->addItem(QString::fromUtf8(e));
    order_->setCurrentRow(-1);
    order_->clearSelection();
    editor_.selectOrder(std::nullopt);
}

void OrderDialog::accept() {
    const OrderEditor::Ok ok = editor_.ok();
    switch (ok.kind) {
    // An unchanged order closes as rejected, so the caller writes nothing.
    case OrderEditor::Ok::Kind::Unchanged: QDialog::reject(); return;  // nothing to write
    case OrderEditor::Ok::Kind::Refused: say(ok.message); return;
    case OrderEditor::Ok::Kind::Changed:
        // apply_ can refuse the new order and keep the dialog open.
        if (apply_ && !apply_(ok.order)) return;
        QDialog::accept();
        return;
    }
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DIA_ABOUT"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(260, 120);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ICOCD1"));
    // Clear where the icon's mask is white, so the dialog's face shows around the disc.
    const Icon disc = discIcon();
    // Converted to ARGB32 so that a pixel set to 0 is fully transparent.
    QImage picture = platform::ui::toQImage(disc.image).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (disc.mask.pixel(x, y) == platform::ui::colors::white) picture.setPixel(x, y, 0);
    icon->setPixmap(QPixmap::fromImage(picture));
    icon->setGeometry(16, 16, 32, 32);
    label(this, QStringLiteral("トゥルミCDﾌﾟﾚｰﾔ"), 64, 12, 190);
    label(this, QStringLiteral("ZELCD for Win32"), 64, 34, 190);
    label(this, QStringLiteral("Ver1.6"), 64, 56, 190);
    QPushButton* ok = key(this, 110, QStringLiteral("OK"), 75, 84);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zelcdn
