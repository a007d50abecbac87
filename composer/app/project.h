#pragma once
// Projects: up to 16 song parts played, mixed and exported as the tracks of one song, the song
// windows that were open when the project was left (and whether minimised), and a title.
//
// The project file (.PRJ) is the 9,442-byte image of ProjectData, nothing before or after:
//   0     16 x 260  member paths, zero-terminated CP932 (see StoredPath), empty = no member
//   4160  20 x 262  window entries: path (260, an empty path ends the list), u16 flag (1 minimised)
//   9400  42        title, zero-terminated CP932, at most 40 bytes
// Files written on Windows hold drive letters and '\'; a member that is not where the file
// says is looked for beside the project file.
//
// ProjectSession holds the current project and runs the project commands (new, open, edit,
// close) and the leaving of a project, over a ProjectHost that stands for the open song parts
// and the user. Qt-free. UI thread only.

#include "composer/document/qor_doc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr int kProjectMemberCount = 16;
inline constexpr int kTrackEntryCount = 20;
inline constexpr std::size_t kProjectFileSize = 9442;
inline constexpr std::size_t kProjectPathField = 260;
inline constexpr std::size_t kTrackEntrySize = 262;
inline constexpr std::size_t kProjectEntriesOffset = 4160;
inline constexpr std::size_t kProjectTitleOffset = 9400;
inline constexpr std::size_t kProjectTitleField = 42;
inline constexpr std::size_t kProjectPathMax = 259;  // CP932 bytes
inline constexpr std::size_t kProjectTitleMax = 40;  // CP932 bytes

inline constexpr std::string_view kMessageProjectSaveFailed = "プロジェクトの保存が正常にできませんでした。";
inline constexpr std::string_view kMessageNoProject = "プロジェクト(*.PRJ)が設定されていません。";
inline constexpr std::string_view kMessageNoMember = "メンバーファイルが設定されていません。";

struct TrackEntry {
    std::string path;  // CP932, empty ends the list
    std::uint16_t flag = 0;  // 1: the window was minimised
    friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
};

// Text fields hold CP932 bytes that fit their field (ends included).
struct ProjectData {
    std::array<std::string, kProjectMemberCount> members;
    std::array<TrackEntry, kTrackEntryCount> entries;
    std::string title;
    friend bool operator==(const ProjectData&, const ProjectData&) = default;
};

// The file image; nullopt when a field is longer than its width allows.
std::optional<std::vector<std::uint8_t>> EncodeProject(const ProjectData& data);
// nullopt unless `bytes` is exactly 9,442 bytes whose title is CP932 (a path field holds any
// bytes, as ProjectPathBytes gives them). A field without its terminator ends within its width
// (on a character boundary).
std::optional<ProjectData> DecodeProject(std::span<const std::uint8_t> bytes);

// Whether `bytes` fit a text field: at most maxBytes, no NUL.
bool ProjectFieldFits(std::string_view bytes, std::size_t maxBytes);
// `utf8` as a field's CP932 bytes; nullopt when it has no CP932 form or does not fit.
std::optional<std::string> ProjectFieldBytes(std::string_view utf8, std::size_t maxBytes);

// A path as a path field or the project key holds it (CP932, see StoredPath); nullopt when it
// has no such form or is longer than 259 bytes.
std::optional<std::string> ProjectPathBytes(const std::filesystem::path& path);

// Index of the character after the last '\' or '/' of a CP932 path (0: none).
std::size_t GetFileNameOffset(std::string_view cp932);
// The folder of `reference` followed by the file-name part of the CP932 `path`.
std::filesystem::path MakePathBeside(const std::filesystem::path& reference, std::string_view cp932);
// The file of the path's name (letter case aside, found by its CP932 bytes as
// platform::files::findCaseInsensitive finds a stored name) in the folder of `reference`, when
// it can be read; nullopt otherwise.
std::optional<std::filesystem::path> FileExistsBeside(const std::filesystem::path& reference, std::string_view cp932);

// The main window's title: "キルネ", "キルネ - ABC.PRJ" or "キルネ - ABC.PRJ <title>" (UTF-8).
std::string ProjectWindowTitle(const std::filesystem::path& projectPath, std::string_view titleUtf8);

// Flag 1 first; within each group the recorded order.
void SortTrackEntries(std::span<TrackEntry> entries);

// What the project needs of the open song parts, the user and the settings file.
class ProjectHost {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~ProjectHost() = default;
    // The open song parts, in the order of their windows.
    virtual std::vector<CQorDoc*> OpenDocuments() = 0;
    virtual bool IsMinimised(const CQorDoc& doc) = 0;
    // The name a new song part shows (UTF-8).
    virtual std::string TitleOf(const CQorDoc& doc) = 0;
    // A yes/no/cancel question (UTF-8).
    virtual Answer Ask(const std::string& text) = 0;
    // Saves to the song's own path; a failure has been shown when false.
    virtual bool Save(CQorDoc& doc) = 0;
    // The save dialog for a new song part, the save and the recent-file list; the chosen path,
    // nullopt when cancelled or the save failed (shown).
    virtual std::optional<std::filesystem::path> SaveNew(CQorDoc& doc) = 0;
    virtual void Close(CQorDoc& doc) = 0;
    // Opens (or activates) a song part; false when it cannot be opened (shown).
    virtual bool OpenSong(const std::filesystem::path& path, bool minimised) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // A failed save: `text` as its box shows it (UTF-8), `cause` the file error behind it
    // (English, with the path).
    virtual void ShowFailure(const std::string& text, const std::string& cause) = 0;
    virtual void SetTitle(const std::string& text) = 0;
};

class ProjectSession {
public:
    ProjectSession(ProjectHost& host, std::filesystem::path ini) : host_(host), ini_(std::move(ini)) {}

    bool IsOpen() const { return open_; }
    const std::filesystem::path& GetProjectPath() const { return path_; }
    std::size_t GetProjectPathLength() const { return path_.native().size(); }
    const ProjectData& Data() const { return data_; }
    // Member i (0..15) as a path; empty when none.
    std::filesystem::path GetMemberPath(int member) const;
    std::string GetProjectTitle() const;  // UTF-8
    int EntryCount() const { return entryCount_; }

    // Start-up: the project named in qor.ini (CP932, cut to 259 bytes) is loaded and its song
    // windows reopened.
    void StartUp();

    void ClearTrackEntries();
    // Records an open song window; not when no project is open, 20 are recorded, or the path
    // does not fit a CP932 field.
    void AddTrackEntry(const std::filesystem::path& path, bool minimised);
    // Asks about every modified song part, records the open windows and closes every song part.
    // False (nothing more closed) when a song part is busy, the user cancelled or a save failed.
    bool SaveModifiedMembers();
    // Loads the file of the project path; on failure (shown) no project is open, its data are
    // empty and the title is "キルネ".
    bool LoadProject();
    // Writes the project file and then "Project File"; with no project only empties the key.
    // False when the file could not be written (shown): the old file and key stay.
    bool SaveProject();
    void OpenTrackFiles();
    void UpdateTitle();

    // Program end: leave the project and save it; false keeps the program running.
    bool LeaveForExit();
    // The project commands after their file dialog chose `path` (a full path).
    void NewProject(const std::filesystem::path& path);
    void OpenProject(const std::filesystem::path& path);
    void CloseProject();
    // Members and title (UTF-8) that fit their fields (false: not all did, nothing changed).
    bool SetMembersAndTitle(const std::array<std::string, kProjectMemberCount>& members, const std::string& title);
    // The project dialog's OK: members (see ProjectPathBytes) and title as the file holds them
    // (CP932); false, nothing changed, when one does not fit its field.
    bool SetMemberBytesAndTitle(const std::array<std::string, kProjectMemberCount>& members,
                                const std::string& titleBytes);
    void OpenMemberFile(int member);

private:
    bool acceptPath(const std::filesystem::path& path);
    // The file's image; nullopt when it cannot be read or is no project file (shown).
    std::optional<ProjectData> readProjectFile(const std::filesystem::path& path);
    void writeProjectKey(std::string_view cp932);
    void clear();

    ProjectHost& host_;
    std::filesystem::path ini_;
    bool open_ = false;
    std::filesystem::path path_;
    ProjectData data_;
    int entryCount_ = 0;
};

}  // namespace qor
