#pragma once
// The batch search (frmallsearch) and batch save (frmallsave) runs, free of Qt: the folder walk
// that scans every matching file into the table of finds, and the loop that writes every find
// as a numbered WAVE file. The forms hand in the services they use (the walk's listing, the
// finder, the extractor, the message and question boxes, the pointer and the event pump), so
// that tests script them. Both runs refuse to start while one is going.

#include "waveextract/path_util.h"
#include "waveextract/wave_util.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract {

// Windows file patterns: '*' and '?', letters compared without regard to case; a pattern
// ending in ".*" also takes names without a dot ("*.*" takes "README").
bool MatchesPattern(std::string_view name, std::string_view pattern);

// One folder of the walk: its files and the subfolders the walk may enter, in the order the
// file system gives them.
struct FolderListing {
    std::vector<std::string> files;    // names of regular files (a link to one counts), not hidden
    std::vector<std::string> folders;  // names of real folders (no links), not hidden, not read-only
};
// The real listing. Hidden: a name starting with "."; read-only: a folder without write
// permission for anyone. FIFOs, devices and sockets are never listed.
FolderListing ListFolder(const std::string& folder);

enum class BoxIcon { Question, Critical, Information };

// --- batch search ---

inline constexpr std::string_view kSearchNoFolderText = "検索を開始するディレクトリを入力してください。";
inline constexpr std::string_view kSearchBadFolderText = "ディレクトリ名が正しくありません。";
inline constexpr std::string_view kFoundCountLabel = "リソース検出数: ";
inline constexpr std::string_view kSearchPatterns[] = {"*.*", "*.EXE", "*.DLL", "*.SCR", "*.RES", "*.WAV", "*.RMI"};

// The message that refuses a start folder (trimmed text), or nullopt when it is a folder.
std::optional<std::string_view> CheckSearchFolder(std::string_view folder);

class BatchSearch {
public:
    enum State : std::int16_t { Idle = 0, Searching = 1, StopRequested = 2 };

    struct Services {
        std::function<FolderListing(const std::string& folder)> list = ListFolder;
        std::function<ScanOutcome(const std::string& file)> scan;      // ScanWaveData into the table
        std::function<void(const std::string& file)> showFile;          // lbldir
        std::function<void(int entries)> showCount;                     // lblcnt
        std::function<void(const std::string& text)> showScanError;     // the finder's message
        std::function<void(const std::string& text)> showFindsLeftOut;  // the table is full: said once
        std::function<void()> pumpEvents;                               // the message loop runs
        // True once the program is told to end: the walk stops at once, at its next file.
        std::function<bool()> ending;
    };

    explicit BatchSearch(Services services) : services_(std::move(services)) {}

    State state() const { return state_; }
    bool running() const { return state_ != Idle; }
    // Command2 0 while searching.
    void requestStop() {
        if (state_ == Searching) state_ = StopRequested;
    }
    // Walks `folder` breadth first (with `subfolders`) and scans every file matching `pattern`;
    // a stop request ends it at the next file or folder. False, doing nothing, while a walk runs.
    bool dirscan(const std::string& folder, const std::string& pattern, bool subfolders);

private:
    bool stopped() const { return state_ == StopRequested || (services_.ending && services_.ending()); }
    Services services_;
    State state_ = Idle;
};

// --- batch save ---

enum class SameName { Ask = 0, Overwrite = 1, Skip = 2, Stop = 3 };
inline constexpr std::string_view kSameNameChoices[] = {"ユーザーに確認", "上書き", "無視", "処理を中断"};
inline constexpr std::string_view kSaveNoFolderText = "ディレクトリ名を入力してください";
inline constexpr std::string_view kSaveBadFolderText = "ディレクトリ名が誤りです。再入力してください";
inline constexpr std::string_view kSaveNoBaseText = "ベースファイル名を入力してください";
inline constexpr std::string_view kSaveBadNumberText = "シーケンス開始番号は 0 から 32767 までの整数を入力してください";
inline constexpr std::string_view kSaveStopChoiceText =
    "同一ファイル名がありました。オプションで中断が設定されているため、一括保存を終了します。";
inline constexpr std::string_view kSaveWriteFailedText = "エラーが発生しました。処理を継続しますか?";
inline constexpr std::string_view kSaveNoNameLeftText =
    "使用できるファイル名がありません。番号が一巡したため、一括保存を終了します。";
inline constexpr std::string_view kSaveDoneText = "一括保存が終了しました";

// folder + "\" (unless it ends in one) + base + the last four characters of "0000" + number
// text + ".WAV". Native style joins with "/".
std::string SaveTargetName(std::string_view folder, std::string_view base, std::string_view numberText,
                           PathStyle style = PathStyle::Native);

// The three boxes as a run takes them (trimmed; an empty number is "0").
struct SaveRequest {
    std::string folder;
    std::string base;
    std::string number;
    SameName sameName = SameName::Ask;
};
struct SaveRefusal {
    std::string_view text;
    int box = 0;  // Text1(box) gets the focus
};
// The first check a request fails, in the form's order, or nullopt.
std::optional<SaveRefusal> CheckSaveRequest(const SaveRequest& request);

class BatchSave {
public:
    enum class Answer { Yes, No, Cancel };
    enum class Ending {
        Complete,      // every entry written
        Cancelled,     // Cancel of the question
        StopChoice,    // "処理を中断" met a taken name
        WriteFailed,
        StopRequested,
        NoNameLeft,    // the numbering came round to the run's own names
        Abandoned,     // the program is ending: nothing more is written or said
    };

    struct Services {
        std::function<std::expected<void, ExtractError>(int entry, const std::string& target)> write;
        std::function<Answer(const std::string& question)> ask;  // Yes, No, Cancel with the question icon
        std::function<void(const std::string& text, BoxIcon icon)> message;
        std::function<void(const std::string& name)> showSample;  // lblsample
        std::function<void(int percent)> progress;
        std::function<void()> pumpEvents;
        // True once the program is told to end: the run stops before its next file.
        std::function<bool()> ending;
    };

    BatchSave(const FoundTable& table, Services services) : table_(table), services_(std::move(services)) {}

    bool running() const { return running_; }
    void requestStop() {
        if (running_) stop_ = true;
    }
    // SaveAllRun after CheckSaveRequest passed. nullopt, doing nothing, while a run goes on.
    // Every run ends with the full bar, the completion message and the bar back at 0, but one
    // abandoned because the program ends, which says nothing more.
    std::optional<Ending> run(const SaveRequest& request);

private:
    // Allsave_write: the extractor's message and the question on failure.
    bool write(int entry, const std::string& target);

    const FoundTable& table_;
    Services services_;
    bool running_ = false;
    bool stop_ = false;
};

}  // namespace waveextract
