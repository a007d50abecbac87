#pragma once
// What the main form `main` does: the folder list, the page of name buttons, the page counter,
// the name panel and playback. The window shows this state and forwards its events here.
//
// Folder list items are CP932 bytes as the list file holds them; file names and the current
// folder's path are the system's bytes. Texts for display (`...Text()`) are UTF-8.
// Single-threaded: every call comes from the UI thread.

#include "wavebrowser/folder_list_file.h"
#include "wavebrowser/message_boxes.h"
#include "wavebrowser/pages.h"
#include "wavebrowser/sound_player.h"
#include "wavebrowser/wave_folder.h"

#include <functional>
#include <string>
#include <vector>

namespace pelnix {

class MainFormLogic {
public:
    MainFormLogic(FolderListFile listFile, SoundPlayer& player, MessageBoxes& boxes);

    // Shows the folder dialog `wavdir` modally; returns when it has closed.
    void setFolderDialog(std::function<void()> showModal) { showFolderDialog_ = std::move(showModal); }
    // Called after every change of what the form shows.
    void setChangeListener(std::function<void()> changed) { changed_ = std::move(changed); }

    // Events of the form.
    void load();
    void listChosen(int index);  // an item of `dlist` chosen, by the user or by selectListIndex
    void nextPage();             // "→"
    void previousPage();         // "←"
    void nameClicked(int slot);  // `sp` 0..11
    void nameFocused(int slot);
    void nameRightPressed(int slot);  // after the window has given the button the focus
    void stopClicked();          // "■"
    void activate();             // the form becomes active again (after `wavdir` closes)

    // Removes every line equal to `dpath` from the list file and reloads the folder list.
    void deleteDir(const std::string& dpath);

    // For `wavdir`.
    void selectListIndex(int index);  // sets the selection, which runs its event
    int rememberedPosition() const { return rememberedPosition_; }
    void clearNewFolder() { newFolderFlag_ = false; }
    void setNewFolder(std::string cp932Path);
    FolderListFile& listFile() { return listFile_; }

    // What the form shows.
    int listCount() const { return static_cast<int>(folders_.size()) + 1; }
    std::string listItemText(int index) const;  // UTF-8
    int listIndex() const { return listIndex_; }
    std::string captionText(int slot) const;     // UTF-8: the file name less ".wav", as platform::text::nameForDisplay shows it
    const std::string& slotName(int slot) const; // the system's bytes
    const std::string& counterText() const { return numcnt_; }
    const std::string& nameText() const { return dp_; }  // UTF-8, as platform::text::nameForDisplay shows it
    bool previousEnabled() const { return previousOn(pageButtons_); }
    bool nextEnabled() const { return nextOn(pageButtons_); }
    bool folderDialogOpen() const { return dialogOpen_; }
    int page() const { return page_; }
    long fileCount() const { return count_; }

private:
    void chooseFolder(const std::string& cp932Folder);
    void showPage();
    void clearPage();
    void setPageButtons(PageButtons state) { pageButtons_ = state; }
    void reloadList();
    void showListFileError(const ListFileError& e);
    std::expected<std::vector<std::string>, FolderReadError> listCurrentFolder() const;
    void turnPage(int page, PageButtons buttons);
    void changed() { if (changed_) changed_(); }

    FolderListFile listFile_;
    SoundPlayer& player_;
    MessageBoxes& boxes_;
    std::function<void()> showFolderDialog_;
    std::function<void()> changed_;

    std::vector<std::string> folders_;  // list items after "New Directory ...", CP932
    int listIndex_ = -1;                // -1: nothing chosen yet
    int rememberedPosition_ = 0;
    bool skipNextChoice_ = false;
    bool dialogOpen_ = false;
    bool newFolderFlag_ = false;
    std::string newFolder_;  // CP932

    std::string folder_;        // the chosen folder, CP932 as listed
    std::string folderNative_;  // the same as the system's path
    PageNames names_;
    PageNames captions_;
    int page_ = 0;
    long count_ = 0;
    std::string numcnt_;
    std::string dp_;  // UTF-8
    PageButtons pageButtons_ = PageButtons::BothOff;
};

}  // namespace pelnix
