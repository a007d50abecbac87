#include "jukebox/windows/program_windows.h"

#include <QCoreApplication>

namespace jukebox {

ProgramWindows::ProgramWindows(MainFormSetup setup) {
    const Folders folders = setup.folders;
    main_ = std::make_unique<MainForm>(std::move(setup));
    arts_ = std::make_unique<ArtsDlg>(*main_, folders);
    view_ = std::make_unique<ViewDlg>(*main_);
    remote_ = std::make_unique<RemoteDlg>(*main_, *view_);
    vol_ = std::make_unique<VolDlg>(*main_);
    // Only the main window's closing ends the program.
    for (QWidget* w : {static_cast<QWidget*>(arts_.get()), static_cast<QWidget*>(view_.get()),
                       static_cast<QWidget*>(remote_.get()), static_cast<QWidget*>(vol_.get())})
        w->setAttribute(Qt::WA_QuitOnClose, false);

    main_->setPlayListWindow(view_.get());
    main_->setDialogs(this);
    main_->onShowViewWindow = [this] { view_->showWindow(); };
    main_->onRemote = [this] { switchToRemote(); };
    main_->onShowVolumeWindow = [this] { vol_->VolLabelClick(); };
    main_->onStatusCaption = [this](const QString& text) { remote_->setWindowTitle(text); };
}

ProgramWindows::~ProgramWindows() {
    // Whatever plays stops before the windows it reports to go.
    main_->playback().shutdown();
    main_->setPlayListWindow(nullptr);
    main_->setDialogs(nullptr);
    main_->onStatusCaption = nullptr;
    main_->onShowVolumeWindow = nullptr;
}

void ProgramWindows::switchToRemote() {
    main_->hide();
    remote_->exec(main_->pos(), main_->volumeControlsShown());
    // The power key closed the main window while it was hidden, which ends nothing by itself.
    if (remote_->ended()) QCoreApplication::quit();
    else main_->show();
}

std::optional<PlayOrder> ProgramWindows::pickArtists() { return arts_->pickArtists(); }

// The folder chooser is not there yet: folder mode without a folder plays nothing.
std::optional<std::string> ProgramWindows::chooseFolder() { return std::nullopt; }

}  // namespace jukebox
