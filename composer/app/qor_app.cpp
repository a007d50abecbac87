#include "composer/app/qor_app.h"

#include "composer/app/about_dialog.h"
#include "composer/app/child_frame.h"
#include "composer/app/context_help_mode.h"
#include "composer/app/data_base.h"
#include "composer/frame/command_ids.h"
#include "composer/app/document_manager.h"
#include "composer/app/project_dialog.h"
#include "composer/app/qor_ini.h"
#include "platform/files/files.h"
#include "platform/midi/devices.h"
#include "platform/profile/profile.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/help_window.h"
#include "platform/shell/single_instance.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qor {

namespace ui = platform::ui;
namespace shell = platform::shell;

namespace {

CQorApp* gInstance = nullptr;

bool machineHasDevice(int id) {
    const auto list = platform::midi::outputDevices();
    return std::any_of(list.begin(), list.end(), [id](const platform::midi::DeviceInfo& d) { return d.id == id; });
}

}  // namespace

CQorApp* CQorApp::Instance() { return gInstance; }

CQorApp::CQorApp(QorAppOptions options)
    : options_(std::move(options)),
      iniPath_(options_.iniPath.empty() ? QorIniPath() : options_.iniPath),
      project_(*this, iniPath_) {
    if (!options_.openDevice) options_.openDevice = [](int id) { return platform::midi::openOutput(id); };
    if (!options_.deviceExists) options_.deviceExists = machineHasDevice;
    gInstance = this;
    defineCommands();
}

CQorApp::~CQorApp() {
    helpMode_.reset();
    if (frame_) {
        frame_->StopEverything();
        // The song parts' windows go now: the frame no longer follows activations.
        frame_->SetDocuments(nullptr);
        frame_->MdiArea().blockSignals(true);
    }
    instance_.reset();
    database_.reset();  // it plays through the frame's player
    documents_.reset();  // the song parts' windows go before the frame that holds their area
    frame_.reset();
    help_.reset();
    if (gInstance == this) gInstance = nullptr;
}

bool CQorApp::InitInstance(const CommandLine& commandLine) {
    // The standard profile settings: the recent-file list of four.
    if (auto p = platform::profile::Profile::load(iniPath_)) recent_.Load(*p);

    // The main frame, shown maximised, is the main window.
    FrameOptions frameOptions;
    frameOptions.iniPath = iniPath_;
    frameOptions.openDevice = options_.openDevice;
    frameOptions.deviceExists = options_.deviceExists;
    frameOptions.tools = options_.tools;
    frame_ = std::make_unique<CMainFrame>(*this, std::move(frameOptions));
    if (!frame_->IsCreated()) return false;

    // The template for song parts.
    DocumentManager::Hooks hooks;
    hooks.addToRecentFileList = [this](const std::filesystem::path& p) { AddToRecentFileList(p); };
    documents_ = std::make_unique<DocumentManager>(frame_->MdiArea(), *frame_, std::move(hooks));
    if (options_.viewFactory) documents_->SetViewFactory(options_.viewFactory);
    frame_->SetDocuments(documents_.get());
    QObject::connect(&frame_->MdiArea(), &QMdiArea::subWindowActivated, frame_.get(), [this] { frame_->UpdateFrameTitle(); });

    frame_->RefreshRecentFiles(recent_.Entries());
    UpdateTitle();
    if (options_.showMaximized) {
        // Without a window manager to maximise it, the frame still fills the screen.
        if (QScreen* screen = frame_->screen()) frame_->setGeometry(screen->availableGeometry());
        frame_->showMaximized();
    } else {
        frame_->show();
    }

    // The song database window, hidden until the tools menu brings it up.
    database_ = std::make_unique<CDataBase>(*this, iniPath_);
    if (options_.showMaximized) {
        if (QScreen* screen = database_->screen()) database_->setGeometry(screen->availableGeometry());
        database_->setWindowState(Qt::WindowMaximized);
    }

    // Dropped files are accepted by the frame itself; the desktop learns the file type.
    if (options_.registerFileType) registerFileType();

    // The command line: -e nothing, -t start mode, otherwise song parts to open.
    startingUp_ = false;
    if (commandLine.startSwitch == CommandLine::Switch::StartMode) startMode_ = 1;
    for (const std::filesystem::path& path : commandLine.paths) OpenDocumentFile(path);

    // The project named in the profile; its windows reopen without entering the recent list.
    startingUp_ = true;
    project_.StartUp();
    startingUp_ = false;
    started_ = true;
    openHandedOver();
    frame_->Commands().updateAll();
    return true;
}

// --- song parts --------------------------------------------------------------------------------

CQorDoc* CQorApp::OpenDocumentFile(const std::filesystem::path& path) {
    if (!documents_) return nullptr;
    return documents_->OpenDocumentFile(path);
}

CQorDoc* CQorApp::FindOpenDocument(const std::filesystem::path& path) const {
    return documents_ ? documents_->FindOpenDocument(path) : nullptr;
}

void CQorApp::AddToRecentFileList(const std::filesystem::path& path) {
    if (startingUp_) return;
    recent_.Add(path);
    if (frame_) frame_->RefreshRecentFiles(recent_.Entries());
    // Written at once so that a crash keeps the list; a failure only loses the list's update.
    if (auto r = recent_.Save(iniPath_); !r) qWarning("qor: %s", r.error().message.c_str());
}

void CQorApp::openRecentFile(int index) {
    const auto& entries = recent_.Entries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const std::filesystem::path path = entries[static_cast<std::size_t>(index)];
    if (OpenDocumentFile(path)) return;
    // A file that cannot be opened leaves the list.
    const auto it = std::find(entries.begin(), entries.end(), path);
    if (it != entries.end()) recent_.Remove(static_cast<int>(it - entries.begin()));
    frame_->RefreshRecentFiles(recent_.Entries());
    if (auto r = recent_.Save(iniPath_); !r) qWarning("qor: %s", r.error().message.c_str());
}

bool CQorApp::SaveAllModified() { return project_.LeaveForExit(); }

void CQorApp::EndSession() {
    helpMode_.reset();
    // The database window's close saves its file name and search settings.
    if (database_ && database_->isVisible()) database_->close();
    // The close itself may have gone through meanwhile (its question answered by the end).
    if (!frame_ || frame_->IsClosed()) return;
    frame_->StopEverything();
    frame_->SetHummingMode(false, false);
    // A song part, the project or the settings that cannot be saved were reported; the program
    // ends all the same.
    SaveAllModified();
    frame_->SaveSettings();
    frame_->hide();
}

// --- project -----------------------------------------------------------------------------------

std::vector<CQorDoc*> CQorApp::OpenDocuments() { return documents_ ? documents_->Documents() : std::vector<CQorDoc*>{}; }

bool CQorApp::IsMinimised(const CQorDoc& doc) {
    CQorChildWnd* f = documents_->FrameOf(doc);
    return f && f->isMinimized();
}

std::string CQorApp::TitleOf(const CQorDoc& doc) { return documents_->TitleOf(doc).toStdString(); }

ProjectHost::Answer CQorApp::Ask(const std::string& text) {
    switch (ui::messageBox(frame_.get(), ui::toQString(text), AppCaption(), ui::MessageButtons::YesNoCancel,
                           ui::MessageIcon::Question)) {
    case ui::Answer::Yes: return Answer::Yes;
    case ui::Answer::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

bool CQorApp::Save(CQorDoc& doc) { return documents_->SaveTo(doc, doc.GetPathName()); }

std::optional<std::filesystem::path> CQorApp::SaveNew(CQorDoc& doc) {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.title = QStringLiteral("名前を付けて保存");
    request.filters = {{QStringLiteral("キルネﾌｧｲﾙ (*.QOR)"), {QStringLiteral("*.QOR")}},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), {QStringLiteral("*.*")}}};
    request.defaultExtension = QStringLiteral("QOR");
    request.fileName = QStringLiteral("%1.QOR").arg(documents_->TitleOf(doc));
    request.mustExist = false;
    auto answer = ui::dialogs().file(frame_.get(), request);
    if (!answer) return std::nullopt;
    const std::filesystem::path path(answer->native);
    if (!documents_->SaveTo(doc, path)) return std::nullopt;
    AddToRecentFileList(path);
    return path;
}

void CQorApp::Close(CQorDoc& doc) { documents_->CloseWithoutQuestion(doc); }

bool CQorApp::OpenSong(const std::filesystem::path& path, bool minimised) {
    if (!documents_) return false;
    return documents_->OpenDocumentFile(path, minimised ? DocumentManager::Show::Minimised : DocumentManager::Show::Normal) !=
           nullptr;
}

void CQorApp::ShowMessage(const std::string& text) { ui::messageBox(frame_.get(), ui::toQString(text), AppCaption()); }

void CQorApp::ShowFailure(const std::string& text, const std::string& cause) {
    if (!ui::programEnding()) {
        ShowMessage(text);
        return;
    }
    // Nobody sees the box now: its text goes to standard error, with the cause, and only once,
    // though the end may try the same file again (qor.ini takes the project key, the database
    // window's and the MIDI settings).
    const std::string said = text + "\n" + cause;
    if (failuresSaid_.insert(said).second) ShowMessage(said);
}

void CQorApp::SetTitle(const std::string& text) {
    if (frame_) frame_->SetBaseTitle(ui::toQString(text));
}

std::optional<std::filesystem::path> CQorApp::askProjectPath(bool create) {
    ui::FileRequest request;
    request.kind = create ? ui::FileRequest::Kind::Save : ui::FileRequest::Kind::Open;
    request.title = create ? QStringLiteral("新規プロジェクトの作成") : QStringLiteral("プロジェクトを開く");
    request.filters = {{QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.PRJ)"), {QStringLiteral("*.PRJ")}},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), {QStringLiteral("*.*")}}};
    request.defaultExtension = QStringLiteral("*");
    // A new project's file does not exist yet.
    request.mustExist = !create;
    auto answer = ui::dialogs().file(frame_.get(), request);
    if (!answer) return std::nullopt;
    return std::filesystem::path(answer->native);
}

void CQorApp::NewProject() {
    if (auto path = askProjectPath(true)) project_.NewProject(*path);
    frame_->Commands().updateAll();
}

void CQorApp::OpenProject() {
    if (auto path = askProjectPath(false)) project_.OpenProject(*path);
    frame_->Commands().updateAll();
}

void CQorApp::EditProject() {
    if (!project_.IsOpen()) return;
    CProjectDlg dialog(frame_.get(), project_.Data().members, project_.Data().title);
    if (dialog.exec() == QDialog::Accepted) project_.SetMemberBytesAndTitle(dialog.Members(), dialog.Title());
}

QPrinter& CQorApp::PrinterSetup() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void CQorApp::FilePrintSetup() {
    ui::dialogs().pageSetup(frame_.get(), {QStringLiteral("ﾌﾟﾘﾝﾀの設定"), &PrinterSetup()});
}

void CQorApp::CloseProject() {
    project_.CloseProject();
    frame_->Commands().updateAll();
}

// --- commands ----------------------------------------------------------------------------------

void CQorApp::defineCommands() {
    target_.onCommand(cmd::kFileNew, [this] { documents_->NewDocument(); });
    target_.onCommand(cmd::kFileOpen, [this] {
        ui::FileRequest request;
        request.kind = ui::FileRequest::Kind::Open;
        request.filters = {{QString::fromUtf8(kFilterName), {QStringLiteral("*.qor")}},
                           {QString::fromUtf8(kAllFilesFilter), {QStringLiteral("*.*")}}};
        request.defaultExtension = QStringLiteral("qor");
        if (auto answer = ui::dialogs().file(frame_.get(), request)) OpenDocumentFile(answer->native);
    });

    // Close, save and save as act on the active song part.
    auto activeDoc = [this]() -> CQorDoc* {
        CQorChildWnd* child = frame_ ? frame_->ActiveScoreChild() : nullptr;
        return child ? &child->GetDocument() : nullptr;
    };
    auto needsDoc = [activeDoc](ui::CommandState& s) { s.enable(activeDoc() != nullptr); };
    target_.onCommand(cmd::kFileClose, [activeDoc] {
        if (CQorDoc* d = activeDoc()) d->CloseIfIdle();
    });
    target_.onUpdate(cmd::kFileClose, needsDoc);
    target_.onCommand(cmd::kFileSave, [this, activeDoc] {
        if (CQorDoc* d = activeDoc()) documents_->Save(*d);
    });
    target_.onUpdate(cmd::kFileSave, needsDoc);
    target_.onCommand(cmd::kFileSaveAs, [this, activeDoc] {
        if (CQorDoc* d = activeDoc()) documents_->SaveAs(*d);
    });
    target_.onUpdate(cmd::kFileSaveAs, needsDoc);

    target_.onCommand(cmd::kFilePrintSetup, [this] { FilePrintSetup(); });

    target_.onCommandRange(cmd::kFileMru1, cmd::kFileMru1 + kRecentFileCount - 1,
                           [this](int id) { openRecentFile(id - cmd::kFileMru1); });
    target_.onUpdateRange(cmd::kFileMru1, cmd::kFileMru1 + kRecentFileCount - 1, [this](ui::CommandState& s) {
        s.enable(s.id() - cmd::kFileMru1 < static_cast<int>(recent_.Entries().size()));
    });
    // Project.
    target_.onCommand(cmd::kProjectNew, [this] { NewProject(); });
    target_.onCommand(cmd::kProjectOpen, [this] { OpenProject(); });
    target_.onCommand(cmd::kProjectEdit, [this] { EditProject(); });
    target_.onCommand(cmd::kProjectClose, [this] { CloseProject(); });
    auto needsProject = [this](ui::CommandState& s) { s.enable(IsProjectOpen()); };
    target_.onUpdate(cmd::kProjectEdit, needsProject);
    target_.onUpdate(cmd::kProjectClose, needsProject);

    target_.onCommand(cmd::kAppExit, [this] {
        if (frame_) frame_->close();
    });

    // Help: the mixer's context (6) has a page of its own; every other context request of the
    // main frame and the score windows shows the topics.
    for (int id : {cmd::kHelpIndex, cmd::kHelpFinder, cmd::kDefaultHelp}) target_.onCommand(id, [this] { ShowHelpTopics(); });
    target_.onCommand(cmd::kHelp, [this] {
        if (frame_ && frame_->ActiveChildKind() == ActiveChild::Mixer)
            help().showPage("mixer");
        else
            ShowHelpTopics();
    });
    // Context help: the next click asks the window under it for its page.
    target_.onCommand(cmd::kContextHelp, [this] {
        if (!helpMode_)
            helpMode_ = std::make_unique<ContextHelpMode>([this](QWidget* clicked) {
                if (frame_ && frame_->IsInMixer(clicked))
                    help().showPage("mixer");
                else
                    ShowHelpTopics();
            });
        helpMode_->Enter();
    });
    target_.onCommand(cmd::kHelpUsing, [this] { ShowHelpOnHelp(); });
    target_.onCommand(cmd::kChordHelp, [this] { ShowChordHelp(); });
    target_.onCommand(cmd::kAppAbout, [this] { ShowAbout(); });

    target_.onCommand(cmd::kDatabase, [this] { ShowDatabase(); });
    target_.onUpdate(cmd::kDatabase, [this](ui::CommandState& s) { s.enable(HasDatabaseWindow()); });
}

// --- the song database window ------------------------------------------------------------------

QWidget* CQorApp::MainWindow() const {
    if (databaseIsMain_ && database_) return database_.get();
    return frame_.get();
}

void CQorApp::ShowDatabase() {
    if (!database_) {
        ui::messageBox(frame_.get(), QStringLiteral("データベースが使えません。"), AppCaption());
        return;
    }
    // The database window shows before the frame hides, so that no moment is without a window.
    databaseIsMain_ = true;
    database_->show();
    database_->raise();
    database_->activateWindow();
    frame_->hide();
    database_->OpenData();
}

void CQorApp::ActivateMainFrame() {
    databaseIsMain_ = false;
    // The frame shows before the database window hides: hiding the last visible window must not
    // look like the end of the program.
    if (options_.showMaximized)
        frame_->showMaximized();
    else
        frame_->show();
    if (database_) database_->hide();
    frame_->raise();
    frame_->activateWindow();
    frame_->Commands().updateAll();
}

bool CQorApp::OpenFromDatabase(const std::filesystem::path& path) {
    databaseIsMain_ = false;
    if (OpenDocumentFile(path)) return true;
    databaseIsMain_ = database_ != nullptr;
    return false;
}

void CQorApp::NotifyFilePlayEnded() {
    if (database_) database_->ResetPlayState();
}

// --- help --------------------------------------------------------------------------------------

shell::HelpWindow& CQorApp::help() {
    if (!help_) {
        const std::filesystem::path folder =
            options_.helpFolder.empty() ? shell::HelpWindow::helpFolder(kProgramName) : options_.helpFolder;
        help_ = std::make_unique<shell::HelpWindow>(folder, QStringLiteral("キルネ ヘルプ"));
        // The help window does not keep the program running once the main frame is closed.
        help_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *help_;
}

void CQorApp::ShowHelpTopics() { help().showContents(); }

void CQorApp::ShowHelpOnHelp() { help().showPage("using"); }

void CQorApp::ShowChordHelp() { help().showPage("chord"); }

void CQorApp::ShowContextHelp(int context) {
    switch (context) {
    case 0x20000 + 7: help().showPage("note_palette"); break;
    case 0x20000 + 9: help().showPage("chord_palette"); break;
    case 0x20000 + 10: help().showPage("zoom_palette"); break;
    case 0x20000 + 12: help().showPage("keyboard_palette"); break;
    case 0x20000 + 13: help().showPage("effect_palette"); break;
    default: ShowHelpTopics(); break;
    }
}

void CQorApp::ShowAbout() {
    CAboutDlg dialog(frame_.get());
    dialog.exec();
}

// --- the desktop and later starts ----------------------------------------------------------------

void CQorApp::registerFileType() {
    shell::FileTypeRegistration r;
    r.applicationId = kProgramName;
    r.name = kAppTitle;
    r.comment = kFileTypeName;
    // By its bytes: Qt's text of it names no file where a folder on the way is named in CP932.
    // A desktop entry cannot carry such a path: it is refused, and said so, never written wrong.
    r.executable = platform::files::programFile();
    r.mimeType = kSongMimeType;
    r.mimeComment = kFileTypeName;
    r.globs = {"*.qor"};
    auto wanted = shell::desktopEntryText(r);
    if (!wanted) {
        qWarning("qor: not registered with the desktop: %s", wanted.error().message.c_str());
        return;
    }
    // Written only when it changed, so a start does not rebuild the desktop's caches each time.
    const std::filesystem::path entry = shell::xdgDataHome() / "applications" / "qor.desktop";
    if (auto current = platform::files::readWholeFile(entry, 1 << 20);
        current && std::string(current->begin(), current->end()) == *wanted)
        return;
    if (auto written = shell::registerFileType(r); !written) {
        qWarning("qor: %s", written.error().message.c_str());
        return;
    }
    shell::refreshDesktopDatabases();
}

CQorApp::StartResult CQorApp::Start(const CommandLine& commandLine) {
    switch (listen()) {
    case shell::SingleInstance::Role::Primary:
        return InitInstance(commandLine) ? StartResult::Running : StartResult::Refused;
    case shell::SingleInstance::Role::Secondary:
        if (HandOverToRunningInstance(commandLine.paths)) return StartResult::HandedOver;
        ui::messageBox(nullptr, QStringLiteral("起動しているキルネが応答しません。"), AppCaption(), ui::MessageButtons::Ok,
                       ui::MessageIcon::Error);
        return StartResult::Refused;
    case shell::SingleInstance::Role::Failed: break;
    }
    ui::messageBox(nullptr,
                   QStringLiteral("ほかに起動しているキルネを確かめられないため、起動できません。\n") +
                       QString::fromStdString(instance_->error()),
                   AppCaption(), ui::MessageButtons::Ok, ui::MessageIcon::Error);
    return StartResult::Refused;
}

bool CQorApp::ListenForHandOver() { return listen() == shell::SingleInstance::Role::Primary; }

shell::SingleInstance::Role CQorApp::listen() {
    instance_ = std::make_unique<shell::SingleInstance>(kProgramName);
    instance_->handle(kHandOverKind, [this](std::string_view payload) {
        const std::filesystem::path path(std::string{payload});
        // Only a full path of a file is taken (none: the frame comes to the front); the open runs
        // after the reply has gone, or at the end of start-up.
        if ((!path.empty() && !path.is_absolute()) || payload.find('\0') != std::string_view::npos)
            return std::string("0");
        handedOver_.push_back(path);
        if (started_) QTimer::singleShot(0, frame_.get(), [this] { openHandedOver(); });
        return std::string("1");
    });
    return instance_->start();
}

void CQorApp::openHandedOver() {
    if (!frame_ || handedOver_.empty()) return;
    const std::vector<std::filesystem::path> paths = std::exchange(handedOver_, {});
    if (frame_->isMinimized()) frame_->showMaximized();
    frame_->raise();
    frame_->activateWindow();
    for (const std::filesystem::path& path : paths)
        if (!path.empty()) OpenDocumentFile(path);
}

bool HandOverToRunningInstance(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return shell::SingleInstance::request(kProgramName, kHandOverKind, "").has_value();
    // Once the instance has taken one path, the others go there too (or are lost with it).
    bool handed = false;
    for (const std::filesystem::path& path : paths) {
        auto reply = shell::SingleInstance::request(kProgramName, kHandOverKind, path.string());
        if (!reply && !handed) return false;
        handed = true;
    }
    return handed;
}

std::filesystem::path GetProgramDir() {
    std::string dir = platform::files::programFolder().native();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool IsInsertMode() {
    CQorApp* app = CQorApp::Instance();
    FrameServices* frame = app ? app->MainFrameServices() : nullptr;
    return frame ? frame->GetInsertMode() : true;
}

}  // namespace qor
