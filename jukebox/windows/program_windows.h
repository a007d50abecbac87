#pragma once
// The jukebox's windows, made once in the order of the program's forms and wired to each
// other: the main window, the artist dialog, the remote bar, the play-list window and the
// volume window. Each
// lives until the program ends; the main window's closing ends it.

#include "jukebox/windows/arts_dlg.h"
#include "jukebox/windows/main_form.h"
#include "jukebox/windows/remote_dlg.h"
#include "jukebox/windows/view_dlg.h"
#include "jukebox/windows/vol_dlg.h"

#include <memory>

namespace jukebox {

class ProgramWindows final : private PlaybackDialogs {
public:
    explicit ProgramWindows(MainFormSetup setup);
    ~ProgramWindows() override;

    MainForm& main() { return *main_; }
    ArtsDlg& arts() { return *arts_; }
    RemoteDlg& remote() { return *remote_; }
    ViewDlg& view() { return *view_; }
    VolDlg& vol() { return *vol_; }

    // The iconify key's right button: the remote bar instead of the main window until it closes.
    void switchToRemote();

private:
    // PlaybackDialogs
    std::optional<PlayOrder> pickArtists() override;
    std::optional<std::string> chooseFolder() override;

    std::unique_ptr<MainForm> main_;
    std::unique_ptr<ArtsDlg> arts_;
    std::unique_ptr<RemoteDlg> remote_;
    std::unique_ptr<ViewDlg> view_;
    std::unique_ptr<VolDlg> vol_;
};

}  // namespace jukebox
