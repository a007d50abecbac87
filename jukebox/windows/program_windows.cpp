/*
 * Builds the jukebox's windows in a fixed order and wires the main window's callbacks to the other
 * windows, while serving as the main window's PlaybackDialogs. The order matters: the artist,
 * play-list, remote and volume windows take references to the main window, the remote bar also
 * takes the play-list window, and the settings dialog takes this whole object. Teardown runs the
 * other way: playback stops and the main window's links are cleared, and then the members go in
 * reverse order of declaration, with the main window last.
 */
#include "jukebox/windows/program_windows.h"

#include <QCoreApplication>

namespace jukebox {

ProgramWindows::ProgramWindows(MainFormSetup setup) {
    // The folders are copied before `setup` is moved into the main window, because reading them
    // after the move would read a moved-from value.
    const Folders folders = setup.folders;
    main_ = std::make_unique<MainForm>(std::move(setup));
    arts_ = std::make_unique<ArtsDlg>(*main_, folders);
    bad_ = std::make_unique<BadDlg>();
    selDir_ = std::make_unique<SelDirDlg>();
    view_ = std::make_unique<ViewDlg>(*main_);
    remote_ = std::make_unique<RemoteDlg>(*main_, *view_);
    vol_ = std::make_unique<VolDlg>(*main_);
    // Made last: its creation gives every list the list font.
    setUp_ = std::make_unique<SetUpDlg>(*this);
    // Only the main window's closing ends the program.
    for (QWidget* w : {static_cast<QWidget*>(arts_.get()), static_cast<QWidget*>(bad_.get()),
                       static_cast<QWidget*>(selDir_.get()), static_cast<QWidget*>(view_.get()),
                       static_cast<QWidget*>(remote_.get()), static_cast<QWidget*>(vol_.get()),
                       static_cast<QWidget*>(setUp_.get())})
        w->setAttribute(Qt::WA_QuitOnClose, false);

    // Cleared again in the destructor, so the main window never keeps a pointer to a window that
    // is gone.
    main_->setPlayListWindow(view_.get());
    main_->setDialogs(this);
    main_->onShowViewWindow = [this] { view_->showWindow(); };
    main_->onRemote = [this] { switchToRemote(); };
    main_->onShowVolumeWindow = [this] { vol_->VolLabelClick(); };
    main_->onStatusCaption = [this](const QString& text) { remote_->setWindowTitle(text); };
    main_->onSetUp = [this] {
        setUp_->FillSetupDialog();
        setUp_->show();
        setUp_->raise();
    };
    main_->onSinglePlay = [this] { setUp_->SingleBitBtnClick(); };
    main_->onPlayModeChanged = [this](int mode) { setUp_->checkModeButton(mode); };
    main_->onOrderChanged = [this](int order) { setUp_->pressOrderKey(order); };
}

ProgramWindows::~ProgramWindows() {
    // Whatever plays stops before the windows it reports to go.
    main_->playback().shutdown();
    main_->setPlayListWindow(nullptr);
    main_->setDialogs(nullptr);
    main_->onStatusCaption = nullptr;
    main_->onShowVolumeWindow = nullptr;
    main_->onSetUp = nullptr;
    main_->onSinglePlay = nullptr;
    main_->onPlayModeChanged = nullptr;
    main_->onOrderChanged = nullptr;
}

void ProgramWindows::switchToRemote() {
    main_->hide();
    // Blocks until the bar closes. The bar opens where the main window stood, with its volume keys
    // enabled only if the main window shows volume controls.
    remote_->exec(main_->pos(), main_->volumeControlsShown());
    // The power key closed the main window while it was hidden, which ends nothing by itself.
    if (remote_->ended()) QCoreApplication::quit();
    else main_->show();
}

std::string ProgramWindows::chooseFolderFrom(std::string start) {
    ChosenFolder = std::move(start);
    // The answer replaces ChosenFolder even when it is empty, so after a cancel the next
    // chooseFolder starts with an empty folder and the chooser stays where it last stood.
    ChosenFolder = selDir_->choose(ChosenFolder);
    return ChosenFolder;
}

void ProgramWindows::setPeripheralHints(bool on) {
    setUp_->setHintsShown(on);
    vol_->setHintsShown(on);
    view_->setHintsShown(on);
    arts_->setHintsShown(on);
    remote_->setHintsShown(on);
}

void ProgramWindows::setListFont(const QFont& font) {
    view_->setListFont(font);
    arts_->setListFont(font);
    bad_->setListFont(font);
}

std::optional<PlayOrder> ProgramWindows::pickArtists() { return arts_->pickArtists(); }

std::optional<std::string> ProgramWindows::chooseFolder() {
    // The folder mode without a folder: the chooser opens where ChosenFolder says.
    std::string chosen = chooseFolderFrom(ChosenFolder);
    // An empty answer means nothing was chosen.
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace jukebox
