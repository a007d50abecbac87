#pragma once
// The two album-name dialogs: TAVIMDLG6 "アルバムの作成" (edit 602) and TAVIMDLG7 "アルバム名の変更"
// (edit 603). Controls carry their ids as object names; "終了" is OK (1), "キャンセル" Cancel (2).

#include "synth/app/album_store.h"

#include <QDialog>
#include <QString>

#include <string>

class QLineEdit;

namespace synth::app {

class AlbumNameDialog : public QDialog {
public:
    enum class Kind { New, Rename };
    AlbumNameDialog(Kind kind, AlbumStore& store, QWidget* parent = nullptr);

private:
    void confirm();

    Kind kind_;
    AlbumStore& store_;
    QLineEdit* edit_ = nullptr;
    std::string loaded_;  // the renamed album's name as the album file holds it
    QString shown_;       // and as the edit showed it
};

// Modal runs: 1 after OK (the rename also when the store refused it), 0 after Cancel.
int dlg_album_new(AlbumStore& store, QWidget* owner);
int dlg_album_rename(AlbumStore& store, QWidget* owner);

}  // namespace synth::app
