#pragma once
// What the folder form `wavdir` does: says whether the folder in its folder list holds WAVE files,
// adds that folder to the list file on "&Ok" and hands it to the main form, or goes back on
// "&Cancel". Folder paths are the system's bytes. UI thread only.

#include "wavebrowser/main_form_logic.h"
#include "wavebrowser/message_boxes.h"

#include <string>
#include <vector>

namespace pelnix {

class WavDirLogic {
public:
    WavDirLogic(MainFormLogic& main, MessageBoxes& boxes) : main_(main), boxes_(boxes) {}

    void load(const std::string& folder);           // the form opens on `folder`
    void folderChanged(const std::string& folder);  // `Dir1` went to another folder
    bool okClicked();                               // true when the form closes
    void cancelClicked();                           // the form closes after this

    const std::string& pok() const { return pok_; }  // "OK" or empty
    const std::string& folder() const { return folder_; }

private:
    MainFormLogic& main_;
    MessageBoxes& boxes_;
    std::string folder_;
    std::string pok_;
};

// The folder list `Dir1`: the folders from the root down to the current one, then the current
// folder's subfolders (not hidden ones), sorted by their bytes.
struct DirListEntry {
    std::string path;   // the system's bytes, no '/' at the end except for the root
    std::string label;  // last part of the path ("/" for the root)
    int depth = 0;      // 0 for the root
    bool open = false;  // the current folder or one above it
};
std::vector<DirListEntry> dirListEntries(const std::string& folder);

// The "drives" of `Drive1`, by their bytes: the root, then of `volumes` (mount points) those a
// user keeps files on (none of the system's own, such as /proc, /run or /boot, but for removable
// media under /run/media), each once, sorted by their bytes.
std::vector<std::string> driveRoots(const std::vector<std::string>& volumes);

// `folder` made absolute and plain: no ".", "..", doubled or trailing '/' (the root stays "/").
std::string plainFolderPath(const std::string& folder);

}  // namespace pelnix
