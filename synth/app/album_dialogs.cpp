#include "synth/app/album_dialogs.h"

#include "platform/ui/qt_bridge.h"
#include "synth/app/dialog_buttons.h"
#include "synth/app/qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace synth::app {

using platform::ui::toQString;

AlbumNameDialog::AlbumNameDialog(Kind kind, AlbumStore& store, QWidget* parent)
    : QDialog(parent), kind_(kind), store_(store) {
    const bool isNew = kind == Kind::New;
    setObjectName(isNew ? QStringLiteral("TAVIMDLG6") : QStringLiteral("TAVIMDLG7"));
    setWindowTitle(isNew ? QStringLiteral("アルバムの作成") : QStringLiteral("アルバム名の変更"));
    // Dialog units of the system font: 1.5 pixels across, 1.625 down.
    setMinimumSize((isNew ? 175 : 185) * 3 / 2, (isNew ? 65 : 68) * 13 / 8);
    setFont(playerFont());
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(isNew ? QStringLiteral("新しく作成するアルバム名を入力して下さい")
                                    : QStringLiteral("変更後の名前を入力して下さい"),
                              this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(isNew ? QStringLiteral("602") : QStringLiteral("603"));
    if (!isNew) edit_->setText(toQString(store.album_name(store.currentAlbum)));
    top->addWidget(edit_);
    addOkCancelRow(*this, *top, QStringLiteral("終了"), [this] { confirm(); });
}

void AlbumNameDialog::confirm() {
    const std::string typed = edit_->text().toStdString();
    const auto name = albumNameFromEdit(typed);
    // A name the album file could not give back is refused here and the dialog stays for another try.
    if (!name || !albumNameStorable(*name)) {
        if (store_.boxes) store_.boxes->show(BoxIcon::Warning, kBadAlbumName, kConfirmCaption);
        return;
    }
    if (kind_ == Kind::New)
        store_.album_add(*name);
    else
        store_.album_rename(store_.currentAlbum, *name);
    accept();
}

int dlg_album_new(AlbumStore& store, QWidget* owner) {
    AlbumNameDialog dialog(AlbumNameDialog::Kind::New, store, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int dlg_album_rename(AlbumStore& store, QWidget* owner) {
    AlbumNameDialog dialog(AlbumNameDialog::Kind::Rename, store, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace synth::app
