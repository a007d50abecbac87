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
    if (const Album* a = store.album(store.currentAlbum); a && !isNew) {
        loaded_ = a->nameBytes;
        shown_ = toQString(a->name);
        edit_->setText(shown_);
    }
    top->addWidget(edit_);
    addOkCancelRow(*this, *top, QStringLiteral("終了"), [this] { confirm(); });
}

void AlbumNameDialog::confirm() {
    const QString typed = edit_->text();
    // A name left as it was keeps its bytes whole; an edit keeps those of what is left as loaded.
    const auto name = kind_ == Kind::Rename && typed == shown_ ? std::optional(loaded_)
                                                               : albumNameFromEdit(loaded_, typed.toStdString());
    // A name the album file could not give back is refused here and the dialog stays for another try.
    if (!name || !albumNameBytesStorable(*name)) {
        if (store_.boxes) store_.boxes->show(BoxIcon::Warning, kBadAlbumName, kConfirmCaption);
        return;
    }
    if (kind_ == Kind::New)
        store_.addAlbumAsStored(*name);
    else
        store_.renameAlbumAsStored(store_.currentAlbum, *name);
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
