#pragma once
// CQorApp: the composer's application object. It starts the program (settings, the song part
// template, the main frame, the hidden song database window, file drops, the desktop's file
// type, the command line), owns the main frame, the database window and the open song parts,
// keeps the recent-file list, saves what is modified before the program ends, hands song parts
// given to a second start to this one, and answers the help commands. Other windows reach the
// main frame through MainFrameServices() while it is the main window.
//
// UI thread only. One instance at a time (Instance()).

#include "composer/app/command_line.h"
#include "composer/app/main_frame.h"
#include "composer/app/project.h"
#include "composer/app/recent_file_list.h"
#include "composer/frame/score_view_base.h"
#include "platform/shell/single_instance.h"
#include "platform/ui/command_table.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace platform::shell {
class HelpWindow;
}  // namespace platform::shell

namespace qor {

class CDataBase;
class ContextHelpMode;
class CQorDoc;
class DocumentManager;

inline constexpr const char* kAppTitle = "キルネ";
inline QString AppCaption() { return QString::fromUtf8(kAppTitle); }  // message boxes, the frame
inline constexpr const char* kProgramName = "qor";         // settings folder, single instance
inline constexpr const char* kHandOverKind = "open";       // the one request a second start sends
inline constexpr const char* kSongMimeType = "application/x-qor-song";

struct QorAppOptions {
    std::filesystem::path iniPath;          // empty: QorIniPath()
    DeviceOpener openDevice;                // empty: the machine's MIDI output devices
    std::function<bool(int id)> deviceExists;  // empty: the machine's device list
    bool registerFileType = true;           // desktop entry and MIME type for song parts
    std::filesystem::path helpFolder;       // empty: the program's help pages
    bool showMaximized = true;
    FrameTools tools;
    ScoreViewFactory viewFactory;           // empty: the plain view
};

class CQorApp final : private ProjectHost {
public:
    explicit CQorApp(QorAppOptions options = {});
    ~CQorApp() override;
    CQorApp(const CQorApp&) = delete;
    CQorApp& operator=(const CQorApp&) = delete;

    static CQorApp* Instance();

    enum class StartResult {
        Running,     // this is the instance: its windows are up, the event loop may run
        HandedOver,  // the command line went to the instance that already runs
        Refused,     // nothing started (the reason was shown)
    };
    // The program's start: listens for hand-overs before anything is opened or asked, so that a
    // second start always finds this one; then starts up, or hands the command line over to the
    // instance that already runs. An instance that can neither listen nor find the running one
    // says so and does not start, so two can never edit the same files unaware of each other.
    StartResult Start(const CommandLine& commandLine);
    // Start-up: false when the main frame cannot be created. Song parts handed over meanwhile
    // (while a message box of start-up is up) open at its end.
    bool InitInstance(const CommandLine& commandLine);
    // Listens for song parts handed over by later starts; false when another instance listens
    // or the socket cannot be made.
    bool ListenForHandOver();

    CMainFrame* MainFrame() const { return frame_.get(); }
    // The main frame's services while it is the main window (null while the song database
    // window is).
    FrameServices* MainFrameServices() const { return databaseIsMain_ ? nullptr : frame_.get(); }
    // The application's main window: the main frame, or the song database window while it is up.
    QWidget* MainWindow() const;
    DocumentManager& Documents() const { return *documents_; }
    platform::ui::CommandTarget& Target() { return target_; }
    const std::filesystem::path& IniPath() const { return iniPath_; }

    // The framework's OpenDocumentFile: the song part's window, activated; null on failure.
    CQorDoc* OpenDocumentFile(const std::filesystem::path& path);
    CQorDoc* FindOpenDocument(const std::filesystem::path& path) const;
    // Nothing is added while start-up runs.
    void AddToRecentFileList(const std::filesystem::path& path);
    const RecentFileList& RecentFiles() const { return recent_; }
    // Leaves the project (every modified song part asked about, the open windows recorded, every
    // song part closed) and saves it; false when a song part is busy, the user cancelled or a
    // save failed (the program then goes on).
    bool SaveAllModified();
    // The end when the program is told to end from outside (SIGTERM at log-out, SIGHUP): what its
    // close does, asking nobody. Playback and the humming tool stop, every question about a song
    // part is answered No (no song part is written over), the project records the open windows,
    // the song database and the frame save their settings (a failure is reported on standard
    // error), and the windows go.
    void EndSession();

    int GetStartMode() const { return startMode_; }
    bool IsStartingUp() const { return startingUp_; }

    // The current project.
    ProjectSession& Project() { return project_; }
    bool IsProjectOpen() const { return project_.IsOpen(); }
    std::filesystem::path GetMemberPath(int member) const { return project_.GetMemberPath(member); }
    const std::filesystem::path& GetProjectPath() const { return project_.GetProjectPath(); }
    std::string GetProjectTitle() const { return project_.GetProjectTitle(); }
    void UpdateTitle() { project_.UpdateTitle(); }
    void OpenMemberFile(int member) { project_.OpenMemberFile(member); }
    // The project commands 32783, 32784, 32815, 32785.
    void NewProject();
    void OpenProject();
    void EditProject();
    void CloseProject();

    // The song database window (made hidden at start-up).
    bool HasDatabaseWindow() const { return database_ != nullptr; }
    CDataBase* DatabaseWindow() const { return database_.get(); }
    // 32836: the main frame hidden, the database window up with its last file.
    void ShowDatabase();
    // The main frame becomes the main window again; the database window is hidden.
    void ActivateMainFrame();
    // Opens a song part from the database in the main frame; false (the database window stays
    // the main window) when it cannot be opened.
    bool OpenFromDatabase(const std::filesystem::path& path);
    // The song file that the database window had played has ended.
    void NotifyFilePlayEnded();
    // A failed save: `text` in a box, or on standard error while the program ends, where nobody
    // sees a box and `cause` (the file error: a read-only file, a link into a missing folder)
    // tells why.
    void ShowFailure(const std::string& text, const std::string& cause) override;

    void ShowHelpTopics();
    void ShowHelpOnHelp();
    void ShowChordHelp();
    // A context-help request (HELP_CONTEXT): the palettes' contexts 0x20000 + 7 and + 9 have
    // pages of their own; every other context shows the topics.
    void ShowContextHelp(int context);
    void ShowAbout();
    platform::shell::HelpWindow* HelpWindowIfOpen() const { return help_.get(); }

    // The printer set-up of this run (57606 changes it); print and preview start from it.
    QPrinter& PrinterSetup();
    // The print set-up command: the page set-up dialog over that printer.
    void FilePrintSetup();

private:
    void defineCommands();
    void registerFileType();
    platform::shell::SingleInstance::Role listen();
    void openHandedOver();
    void openRecentFile(int index);
    platform::shell::HelpWindow& help();

    // ProjectHost.
    std::vector<CQorDoc*> OpenDocuments() override;
    bool IsMinimised(const CQorDoc& doc) override;
    std::string TitleOf(const CQorDoc& doc) override;
    Answer Ask(const std::string& text) override;
    bool Save(CQorDoc& doc) override;
    std::optional<std::filesystem::path> SaveNew(CQorDoc& doc) override;
    void Close(CQorDoc& doc) override;
    bool OpenSong(const std::filesystem::path& path, bool minimised) override;
    void ShowMessage(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    std::optional<std::filesystem::path> askProjectPath(bool create);

    QorAppOptions options_;
    std::filesystem::path iniPath_;
    RecentFileList recent_;
    platform::ui::CommandTarget target_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DocumentManager> documents_;
    std::unique_ptr<CDataBase> database_;
    bool databaseIsMain_ = false;
    std::unique_ptr<platform::shell::HelpWindow> help_;
    std::unique_ptr<ContextHelpMode> helpMode_;  // made at the first Shift+F1
    std::unique_ptr<platform::shell::SingleInstance> instance_;
    std::unique_ptr<QPrinter> printer_;
    std::vector<std::filesystem::path> handedOver_;  // empty paths only raise the frame
    bool started_ = false;                           // InitInstance has finished
    int startMode_ = 0;
    bool startingUp_ = false;
    std::set<std::string> failuresSaid_;  // on standard error while the program ends
    ProjectSession project_;
};

// Hands each path to the running instance of the composer (no path: it only comes to the
// front); false when it did not take them.
bool HandOverToRunningInstance(const std::vector<std::filesystem::path>& paths);

// The program's folder with a trailing '/'.
std::filesystem::path GetProgramDir();
// The main frame's insert mode (true when there is no main frame).
bool IsInsertMode();

}  // namespace qor
