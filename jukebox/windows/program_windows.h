#pragma once
// The jukebox's windows, made once in the order of the program's forms and wired to each
// other: the main window, the artist dialog, the bad-data window, the remote bar, the folder
// chooser, the play-list window, the volume window and the settings dialog. Each lives until
// the program ends; the main window's closing ends it.

#include "jukebox/windows/arts_dlg.h"
#include "jukebox/windows/bad_dlg.h"
#include "jukebox/windows/main_form.h"
#include "jukebox/windows/remote_dlg.h"
#include "jukebox/windows/sel_dir_dlg.h"
#include "jukebox/windows/set_up_dlg.h"
#include "jukebox/windows/view_dlg.h"
#include "jukebox/windows/vol_dlg.h"

#include <memory>
#include <string>

namespace jukebox {

class ProgramWindows final : private PlaybackDialogs {
public:
    explicit ProgramWindows(MainFormSetup setup);
    ~ProgramWindows() override;

    MainForm& main() { return *main_; }
    ArtsDlg& arts() { return *arts_; }
    BadDlg& bad() { return *bad_; }
    RemoteDlg& remote() { return *remote_; }
    SelDirDlg& selDir() { return *selDir_; }
    ViewDlg& view() { return *view_; }
    VolDlg& vol() { return *vol_; }
    SetUpDlg& setUp() { return *setUp_; }

    // The iconify key's right button: the remote bar instead of the main window until it closes.
    void switchToRemote();
    // The folder chooser, started at `start` (a path as the jukebox names it; empty: where it
    // last stood); its answer, also kept as ChosenFolder: a folder without final '/', "/" for
    // the root, empty when none. The answer is bytes to pass on, decoded only to be shown.
    std::string chooseFolderFrom(std::string start);
    // USEHNT2: the hints of every window but the main window.
    void setPeripheralHints(bool on);
    // The list font on the lists of the play-list window, the artist dialog and the bad-data window.
    void setListFont(const QFont& font);

    // The program-wide folder the chooser answers in (CP932).
    std::string ChosenFolder;

private:
    // PlaybackDialogs
    std::optional<PlayOrder> pickArtists() override;
    std::optional<std::string> chooseFolder() override;

    std::unique_ptr<MainForm> main_;
    std::unique_ptr<ArtsDlg> arts_;
    std::unique_ptr<BadDlg> bad_;
    std::unique_ptr<SelDirDlg> selDir_;
    std::unique_ptr<ViewDlg> view_;
    std::unique_ptr<RemoteDlg> remote_;
    std::unique_ptr<VolDlg> vol_;
    std::unique_ptr<SetUpDlg> setUp_;
};

}  // namespace jukebox
