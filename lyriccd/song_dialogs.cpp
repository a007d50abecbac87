#include "lyriccd/song_dialogs.h"

#include "lyriccd/disc_state.h"
#include "platform/ui/dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zelcdn {

namespace {

QListWidget* songList(QWidget* parent, int id, const std::vector<std::string>& songs, int x, int y) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::number(id));
    list->setGeometry(x, y, 260, 150);
    for (const auto& s : songs) list->addItem(QString::fromUtf8(s));
    list->setCurrentRow(0);
    return list;
}

QPushButton* key(QWidget* parent, int id, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setGeometry(x, y, 110, 26);
    return b;
}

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
    if (ids.all == 0) return;
    QPushButton* all = key(this, ids.all, QStringLiteral("全曲一括変更"), 280, 134);
    connect(all, &QPushButton::clicked, this, [this] {
        all_ = true;
        QDialog::accept();
    });
}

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
    connect(ok, &QPushButton::clicked, this, &CopyDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CopyDialog::from() const { return from_->currentRow() + 1; }
int CopyDialog::to() const { return to_->currentRow() + 1; }

void CopyDialog::accept() {
    if (from() == to()) {
        platform::ui::messageBox(this, QStringLiteral("ｺﾋﾟｰ元とｺﾋﾟｰ先は異なる曲を選んで下さい"),
                                 QString::fromUtf8(kProgramCaption), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Information);
        return;
    }
    if (confirm_ && !confirm_(from(), to())) return;
    QDialog::accept();
}

}  // namespace zelcdn
