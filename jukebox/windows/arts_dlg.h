#pragma once
// The artist pick-up dialog `TArtsDlg` (modal): the artists of both song lists, the picked
// ones in the sequence of picking, and the songs of one artist. Its rules are ArtistPicker's;
// controls carry their names as object names.

#include "jukebox/artist_picker.h"
#include "jukebox/play_order.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace jukebox {

class MainForm;

class ArtsDlg final : public QDialog {
public:
    ArtsDlg(MainForm& main, Folders folders, QWidget* parent = nullptr);

    // OpenArtistsDialog: collects the artists, shows the dialog modally and gives the order
    // that OK built (nullopt after CANS, the close box, or OK with nothing picked).
    std::optional<PlayOrder> pickArtists();

    void setHintsShown(bool on);
    void setListFont(const QFont& font);

private:
    void GetBitBtnClick();
    void PutBitBtnClick();
    void ScanBitBtnClick();
    void OkBitBtnClick();
    void CansBitBtnClick();
    void fill(QListWidget* list, const std::vector<std::string>& lines);

    MainForm& main_;
    Folders folders_;
    ArtistPicker picker_;
    std::optional<PlayOrder> answer_;
    QListWidget* artistList_;
    QListWidget* pickUpList_;
    QListWidget* dataList_;
};

}  // namespace jukebox
