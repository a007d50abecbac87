/*
 * Does the work behind the batch forms without any widgets: it lists folders, matches file names,
 * scans a folder tree breadth first and saves every find under a numbered name. BatchSearch and
 * BatchSave reach the outside only through their Services callbacks, all called synchronously.
 * Most callbacks are checked before use, but list, scan, write, message and ask are called as they
 * are. Each engine keeps a state or running flag, so a start while it is already active is
 * refused.
 */
#include "waveextract/batch_run.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "waveextract/common_util.h"
#include "waveextract/path_util.h"
#include "waveextract/utf8_chars.h"

#include <charconv>
#include <deque>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace waveextract {
namespace {


using FileId = std::pair<dev_t, ino_t>;

// stat follows links, so a link and the file it names get the same id; this is how a source
// reached under another path is recognised.
std::optional<FileId> fileId(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// lstat looks at the link itself, so a link whose target is gone still counts as a taken name.
bool nameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (platform::files::matchesWildcard(pattern, name)) return true;
    // As on Windows, "NAME" also answers to "NAME." for a pattern that ends in ".*".
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos && platform::files::matchesWildcard(pattern, std::string(name) + ".");
}

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty listing rather than an error.
    if (dir == nullptr) return listing;
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, and "." and ".."
        const std::string path = base + name;
        struct stat own {}, target {};
        if (::lstat(path.c_str(), &own) != 0) continue;
        // The type comes from lstat, so a link to a folder is not a folder here, and the stat
        // branch below only takes regular files.
        if (S_ISDIR(own.st_mode)) {
            // A folder nobody may write to is read-only and is not entered.
            if ((own.st_mode & 0222) != 0) listing.folders.push_back(name);
        } else if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
            listing.files.push_back(name);  // a link to a regular file counts; a link to a folder is never followed
        }
    }
    ::closedir(dir);
    return listing;
}

std::optional<std::string_view> CheckSearchFolder(std::string_view folder) {
    const std::string trimmed = CommonUtil::Trim(folder);
    // A blank entry and a missing folder each return their own refusal text.
    if (trimmed.empty()) return kSearchNoFolderText;
    if (!PathUtil::FolderExists(trimmed)) return kSearchBadFolderText;
    return std::nullopt;
}

bool BatchSearch::dirscan(const std::string& folder, const std::string& pattern, bool subfolders) {
    // While a search runs, a call returns false at once; true only means the scan ran, perhaps cut
    // short by a stop.
    if (state_ != Idle) return false;
    state_ = Searching;
    auto pump = [this] {
        if (services_.pumpEvents) services_.pumpEvents();
    };
    // The queue makes the scan breadth first: all files in a folder come before any of its
    // subfolders, which follow in listing order.
    std::deque<std::string> queue{folder};
    int count = 0;
    // The stop flag is looked at for every file and every folder, so that a tree without a
    // match stops as well.
    while (!queue.empty() && !stopped()) {
        std::string dir = std::move(queue.front());
        queue.pop_front();
        // The separator is added so that dir + name forms the full path.
        if (dir.empty() || dir.back() != '/') dir += '/';
        const FolderListing listing = services_.list(dir);
        for (const std::string& name : listing.files) {
            if (stopped()) break;
            if (!MatchesPattern(name, pattern)) continue;
            const std::string file = dir + name;
            if (services_.showFile) services_.showFile(file);
            const ScanOutcome outcome = services_.scan(file);
            if (outcome.error && services_.showScanError) services_.showScanError(ScanErrorMessage(*outcome.error, file));
            if (outcome.findsDropped && services_.showFindsLeftOut) services_.showFindsLeftOut(std::string(kFindsLeftOutText));
            if (stopped()) break;
            // The count shown is the entryCount of the last scan without an error; a failed scan
            // leaves the shown value as it was.
            if (!outcome.error) count = outcome.entryCount;
            if (services_.showCount) services_.showCount(count);
            pump();
        }
        if (subfolders) {
            for (const std::string& name : listing.folders) {
                if (stopped()) break;
                queue.push_back(dir + name);
                pump();
            }
        }
        pump();
    }
    state_ = Idle;
    return true;
}

std::string SaveTargetName(std::string_view folder, std::string_view base, std::string_view numberText, PathStyle style) {
    // Example: "7" becomes "00007", of which "0007" is kept; "12345" becomes "000012345", of which
    // "2345" is kept. The "0000" prefix makes sure there are at least four characters, and the cut
    // is counted in characters through charCount and charPrefixBytes.
    const std::string digits = "0000" + std::string(numberText);
    const std::size_t chars = charCount(digits);
    const std::string lastFour = digits.substr(charPrefixBytes(digits, chars - 4));
    return CommonUtil::AddBackslash(folder, style) + std::string(base) + lastFour + ".WAV";
}

std::optional<SaveRefusal> CheckSaveRequest(const SaveRequest& r) {
    if (r.folder.empty()) return SaveRefusal{kSaveNoFolderText, 0};
    if (!PathUtil::FolderExists(r.folder)) return SaveRefusal{kSaveBadFolderText, 0};
    if (r.base.empty()) return SaveRefusal{kSaveNoBaseText, 1};
    int number = -1;
    // from_chars accepts no sign or space, and the end test refuses trailing text, so "5a" and "
    // 5" are refused, as is anything outside 0 to 32767.
    const auto [end, error] = std::from_chars(r.number.data(), r.number.data() + r.number.size(), number);
    if (error != std::errc() || end != r.number.data() + r.number.size() || number < 0 || number > 32767) {
        return SaveRefusal{kSaveBadNumberText, 2};
    }
    return std::nullopt;
}

bool BatchSave::write(int entry, const std::string& target) {
    auto written = services_.write(entry, target);
    if (written) return true;
    const FoundEntry* e = table_.entry(entry);
    // A missing entry gives an empty source name; after the error box, kSaveWriteFailedText
    // follows with the question icon.
    services_.message(ExtractErrorMessage(written.error(), e ? e->FileName : std::string(), target), BoxIcon::Critical);
    services_.message(std::string(kSaveWriteFailedText), BoxIcon::Question);
    return false;
}

std::optional<BatchSave::Ending> BatchSave::run(const SaveRequest& request) {
    // A call during a run, or with a request that CheckSaveRequest refuses, does nothing and
    // returns nullopt.
    if (running_ || CheckSaveRequest(request)) return std::nullopt;
    running_ = true;
    stop_ = false;
    // A name that is the source of any entry is taken: writing over it would change what a
    // later entry copies.
    std::set<FileId> sources;
    for (const FoundEntry& e : table_.entries())
        if (auto id = fileId(e.FileName)) sources.insert(*id);
    std::set<std::string> writtenNames;
    const int total = table_.count();
    int number = std::stoi(request.number);
    int entry = 1;
    int written = 0;
    int tries = 0;  // names tried for the present entry
    Ending ending = Ending::Complete;
    auto abandoned = [this] { return services_.ending && services_.ending(); };
    while (entry <= total) {
        if (abandoned()) {
            ending = Ending::Abandoned;
            break;
        }
        if (stop_) {
            ending = Ending::StopRequested;
            break;
        }
        // SaveTargetName keeps four digits, so the names repeat every 10,000 numbers: after 9999
        // the number 10000 gives 0000 again. tries is reset after each write.
        if (++tries > 10000) {
            // Every one of the 10,000 names is this run's own or otherwise taken.
            services_.message(std::string(kSaveNoNameLeftText), BoxIcon::Critical);
            ending = Ending::NoNameLeft;
            break;
        }
        const std::string name = SaveTargetName(request.folder, request.base, std::to_string(number));
        if (services_.showSample) services_.showSample(name);
        bool doWrite = false;
        const auto id = fileId(name);
        // A name counts as ours when this run wrote it, or when it is the same file, by device and
        // inode, as any entry's source.
        const bool ours = writtenNames.contains(name) || (id && sources.contains(*id));
        if (ours) {
            // taken: the next number
        } else if (!nameTaken(name)) {
            doWrite = true;
        } else if (request.sameName == SameName::Overwrite) {
            doWrite = true;
        } else if (request.sameName == SameName::Ask) {
            const Answer a = services_.ask("同一ファイル名がありました。\n" + platform::text::pathForDisplay(name) +
                                          "ファイルに上書きしますか?");
            if (a == Answer::Cancel) {
                ending = Ending::Cancelled;
                break;
            }
            doWrite = a == Answer::Yes;
        } else if (request.sameName == SameName::Stop) {
            services_.message(std::string(kSaveStopChoiceText), BoxIcon::Critical);
            ending = Ending::StopChoice;
            break;
        }
        if (doWrite) {
            if (!write(entry, name)) {
                ending = Ending::WriteFailed;
                break;
            }
            // Entries are numbered from 1, and only a successful write moves on to the next entry;
            // the number moves on after every try.
            writtenNames.insert(name);
            ++entry;
            ++written;
            tries = 0;
        }
        if (services_.pumpEvents) services_.pumpEvents();
        // Example: with 3 of 8 entries written, integer division shows 37.
        if (services_.progress) services_.progress(total > 0 ? written * 100 / total : 0);
        ++number;
    }
    // Every ending, a stop, Cancel and a failed write among them, closes the run the same way;
    // a program that ends has nobody left to tell.
    if (services_.progress) services_.progress(100);
    if (ending != Ending::Abandoned) services_.message(std::string(kSaveDoneText), BoxIcon::Information);
    if (services_.progress) services_.progress(0);
    running_ = false;
    return ending;
}

}  // namespace waveextract
