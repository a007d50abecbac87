/*
 * Decides whether the folder in the folder form holds WAVE files, records it in the list file on
 * Ok, puts the main form's selection back on Cancel, and builds the drive and folder lists the
 * form shows. load and folderChanged keep folder_ and pok_ together, and okClicked trusts pok_, so
 * folderChanged must have run for the folder now shown before Ok is handled. okClicked checks, in
 * order, that the folder holds WAVE files, that its name has a one-line CP932 form, and that the
 * list file can be read and lacks that line. Only then does it append the line and hand it to the
 * main form.
 */
#include "wavebrowser/wavdir_logic.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "wavebrowser/texts.h"
#include "wavebrowser/wave_folder.h"

#include <algorithm>
#include <filesystem>

namespace pelnix {
namespace {

namespace text = platform::text;

// A folder that cannot be read counts here like one without WAVE files: both leave pok empty.
bool holdsWaveFile(const std::string& folder) {
    auto files = listWaveFiles(folder);
    return files && !files->empty();
}

}  // namespace

// Besides setting pok for the opening folder, this clears the main form's new folder; okClicked
// sets it again only when the append succeeds.
void WavDirLogic::load(const std::string& folder) {
    folderChanged(folder);
    main_.clearNewFolder();
}

void WavDirLogic::folderChanged(const std::string& folder) {
    folder_ = folder;
    pok_ = holdsWaveFile(folder_) ? std::string(texts::kOk) : std::string();
}

bool WavDirLogic::okClicked() {
    if (pok_ != texts::kOk) {
        boxes_.show(MessageIcon::Exclamation, std::string(texts::kNoWaveFilesHere));
        return false;
    }
    // The list file holds CP932 text: a folder named in CP932 bytes on disk keeps its bytes, a
    // UTF-8 name takes its CP932 form; a name that has none that leads back cannot be kept there.
    auto line = text::cp932PathOf(folder_);
    // A line break in the name would split it over two lines of the list file, so it is refused
    // like a name with no CP932 form.
    if (!line || line->find_first_of("\r\n") != std::string::npos) {
        boxes_.show(MessageIcon::Exclamation, texts::cannotStoreName(platform::text::pathForDisplay(folder_)));
        return false;
    }
    // The whole list is read before appending so that a duplicate can be refused. The comparison
    // is on the CP932 line, so a CP932 name and its UTF-8 spelling count as the same folder.
    auto lines = main_.listFile().read();
    if (!lines) {
        boxes_.show(MessageIcon::Critical, texts::listFileError(lines.error().message));
        return false;
    }
    if (std::find(lines->begin(), lines->end(), *line) != lines->end()) {
        boxes_.show(MessageIcon::Exclamation, std::string(texts::kAlreadyListed));
        return false;
    }
    if (auto added = main_.listFile().append(*line); !added) {
        boxes_.show(MessageIcon::Critical, texts::listFileError(added.error().message));
        return false;
    }
    // The main form gets the CP932 line as stored, not the bytes on disk.
    main_.setNewFolder(*line);
    return true;
}

void WavDirLogic::cancelClicked() {
    int position = main_.rememberedPosition();
    // A remembered position outside the list, such as -1 or 5 in a list of 3, falls back to the
    // first entry.
    if (position < 0 || position >= main_.listCount()) position = 0;
    main_.selectListIndex(position);
}

std::vector<std::string> driveRoots(const std::vector<std::string>& volumes) {
    static constexpr std::string_view kSystemFolders[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"};
    std::vector<std::string> roots{"/"};
    for (const std::string& volume : volumes) {
        // Any volume under /run/media/ is kept even though it lies under /run; for example
        // "/run/media/u/CD" stays.
        const bool system = std::ranges::any_of(kSystemFolders, [&](std::string_view s) { return platform::files::liesIn(volume, s); }) &&
                            !volume.starts_with("/run/media/");
        if (!system && std::ranges::find(roots, volume) == roots.end()) roots.push_back(volume);
    }
    // The sort starts after the first element so "/" stays first; a "/" among the volumes is
    // dropped by the find above.
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

std::string plainFolderPath(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
    if (ec) p = folder;
    // If absolute fails, the text is normalised as given. For example "/home//u/./snd/../x/"
    // becomes "/home/u/x/", and the loop then strips the trailing '/'. An empty folder whose
    // absolute form fails ends as "/".
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string("/") : s;
}

std::vector<DirListEntry> dirListEntries(const std::string& folder) {
    const std::string current = plainFolderPath(folder);
    std::vector<DirListEntry> entries;
    entries.push_back({"/", "/", 0, true});
    int depth = 0;
    std::size_t start = 1;
    // For "/home/u" this adds "/home" at depth 1 and "/home/u" at depth 2, all open; the
    // subfolders then go at depth 3.
    while (start < current.size()) {
        std::size_t end = current.find('/', start);
        if (end == std::string::npos) end = current.size();
        ++depth;
        entries.push_back({current.substr(0, end), current.substr(start, end - start), depth, true});
        start = end + 1;
    }
    std::vector<std::string> children;
    std::error_code ec;
    // A listing error ends the loop quietly, so an unreadable folder shows no subfolders rather
    // than failing.
    for (std::filesystem::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        // status follows links, so a link to a folder is listed; an entry whose status fails is
        // left out.
        if (std::filesystem::is_directory(it->status(statError)) && !statError) children.push_back(name);
    }
    std::sort(children.begin(), children.end());
    for (const std::string& name : children)
        entries.push_back({current == "/" ? "/" + name : current + "/" + name, name, depth + 1, false});
    return entries;
}

}  // namespace pelnix
