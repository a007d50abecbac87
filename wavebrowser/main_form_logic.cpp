#include "wavebrowser/main_form_logic.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "wavebrowser/texts.h"

namespace pelnix {
namespace {

namespace text = platform::text;

bool validSlot(int slot) { return slot >= 0 && slot < kSlotsPerPage; }

}  // namespace

MainFormLogic::MainFormLogic(FolderListFile listFile, SoundPlayer& player, MessageBoxes& boxes)
    : listFile_(std::move(listFile)), player_(player), boxes_(boxes) {}

std::string MainFormLogic::listItemText(int index) const {
    if (index == 0) return std::string(texts::kNewDirectory);
    if (index < 0 || index > static_cast<int>(folders_.size())) return {};
    return text::toUtf8(folders_[static_cast<std::size_t>(index - 1)]);
}

std::string MainFormLogic::captionText(int slot) const {
    return validSlot(slot) ? platform::text::nameForDisplay(captions_[static_cast<std::size_t>(slot)]) : std::string();
}

const std::string& MainFormLogic::slotName(int slot) const {
    static const std::string none;
    return validSlot(slot) ? names_[static_cast<std::size_t>(slot)] : none;
}

void MainFormLogic::showListFileError(const ListFileError& e) {
    boxes_.show(MessageIcon::Critical, texts::listFileError(e.message));
}

void MainFormLogic::reloadList() {
    auto lines = listFile_.read();
    if (!lines) {
        // Keep what the form shows; the file is left as it is.
        showListFileError(lines.error());
        return;
    }
    folders_ = std::move(*lines);
}

void MainFormLogic::load() {
    folders_.clear();
    reloadList();
    listIndex_ = -1;
    setPageButtons(PageButtons::BothOff);
    changed();
}

void MainFormLogic::selectListIndex(int index) { listChosen(index); }

void MainFormLogic::listChosen(int index) {
    if (index < 0 || index >= listCount()) return;
    listIndex_ = index;
    if (skipNextChoice_) {
        skipNextChoice_ = false;
        changed();
        return;
    }
    if (index == 0) {
        // Cancel in the folder dialog may come back to "New Directory ..." while the dialog is
        // still open: select it, but do not open a second dialog.
        if (dialogOpen_ || !showFolderDialog_) {
            changed();
            return;
        }
        dialogOpen_ = true;
        changed();
        showFolderDialog_();
        dialogOpen_ = false;
        rememberedPosition_ = listIndex_;
        activate();
        changed();
        return;
    }
    chooseFolder(folders_[static_cast<std::size_t>(index - 1)]);
}

std::expected<std::vector<std::string>, FolderReadError> MainFormLogic::listCurrentFolder() const {
    if (folderNative_.empty() && !folder_.empty())
        return std::unexpected(FolderReadError{FolderReadError::Kind::Io, "the name is not valid CP932 text"});
    return listWaveFiles(folderNative_);
}

void MainFormLogic::chooseFolder(const std::string& cp932Folder) {
    folder_ = cp932Folder;
    // A folder named in CP932 bytes on disk is reached by its bytes.
    folderNative_ = text::cp932PathOnDisk(cp932Folder);
    page_ = 1;
    count_ = 0;
    names_ = {};
    auto files = listCurrentFolder();
    if (files) {
        for (const std::string& name : *files) {
            if (count_ < kSlotsPerPage) names_[static_cast<std::size_t>(count_)] = name;
            ++count_;
        }
        if (count_ > 0) setPageButtons(buttonsAfterListing(count_));
    }
    if (!files || count_ == 0) {
        // Nothing of the folder shows: no stale names, counter, name or page buttons of the folder
        // before, and the form shows that before the message comes up over it.
        clearPage();
        changed();
        const std::string shown = text::toUtf8(cp932Folder);
        if (!files) {
            // A folder that cannot be read now (a disc that is out) stays listed unless the user
            // says otherwise; only a folder that was read and holds no WAVE file is dropped.
            if (boxes_.askYesNo(MessageIcon::Exclamation,
                                texts::cannotReadAskRemove(shown, files.error().reason)))
                deleteDir(cp932Folder);
            else
                skipNextChoice_ = true;
        } else {
            boxes_.show(MessageIcon::Critical, texts::noWaveFilesRemoved(shown));
            deleteDir(cp932Folder);
        }
        selectListIndex(0);  // swallowed by the skip flag
        // The list may have shrunk: the remembered position must not point past its end.
        rememberedPosition_ = listIndex_;
        changed();
        return;
    }
    numcnt_ = firstPageCounter(count_);
    showPage();
    rememberedPosition_ = listIndex_;
    changed();
}

void MainFormLogic::clearPage() {
    names_ = {};
    showPage();
    numcnt_.clear();
    dp_.clear();
    page_ = 0;
    count_ = 0;
    setPageButtons(PageButtons::BothOff);
}

void MainFormLogic::showPage() {
    for (std::size_t i = 0; i < names_.size(); ++i)
        captions_[i] = names_[i].empty() ? std::string() : buttonCaption(names_[i]);
}

void MainFormLogic::turnPage(int page, PageButtons buttons) {
    page_ = page;
    auto files = listCurrentFolder();
    names_ = files ? pageNames(*files, page_) : PageNames{};
    showPage();
    numcnt_ = pageCounter(page_, count_);
    setPageButtons(buttons);
    changed();
    // After the form shows the new page, so that the page before does not stay behind the message.
    if (!files) boxes_.show(MessageIcon::Exclamation, texts::cannotRead(text::toUtf8(folder_), files.error().reason));
}

void MainFormLogic::nextPage() {
    if (!nextEnabled() || page_ < 1) return;
    turnPage(page_ + 1, buttonsAfterNext(page_ + 1, count_));
}

void MainFormLogic::previousPage() {
    if (!previousEnabled() || page_ <= 1) return;
    turnPage(page_ - 1, buttonsAfterPrevious(page_ - 1));
}

void MainFormLogic::nameClicked(int slot) {
    if (!validSlot(slot) || captions_[static_cast<std::size_t>(slot)].empty()) return;
    const std::string& name = names_[static_cast<std::size_t>(slot)];
    if (auto played = player_.play(joinFolderAndName(folderNative_, name)); !played)
        boxes_.show(MessageIcon::Exclamation,
                    texts::cannotPlay(text::pathForDisplay(joinFolderAndName(folderNative_, name)), played.error()));
}

void MainFormLogic::nameFocused(int slot) {
    if (!validSlot(slot)) return;
    dp_ = platform::text::nameForDisplay(names_[static_cast<std::size_t>(slot)]);
    changed();
}

void MainFormLogic::nameRightPressed(int slot) {
    if (!validSlot(slot)) return;
    dp_ = platform::text::nameForDisplay(captions_[static_cast<std::size_t>(slot)]);
    changed();
}

void MainFormLogic::stopClicked() { (void)player_.play(std::string()); }

void MainFormLogic::setNewFolder(std::string cp932Path) {
    newFolder_ = std::move(cp932Path);
    newFolderFlag_ = true;
}

void MainFormLogic::activate() {
    if (!newFolderFlag_) return;
    newFolderFlag_ = false;
    folders_.push_back(newFolder_);
    selectListIndex(listCount() - 1);
}

void MainFormLogic::deleteDir(const std::string& dpath) {
    if (auto removed = listFile_.removeAll(dpath); !removed) showListFileError(removed.error());
    reloadList();
    listIndex_ = -1;
    skipNextChoice_ = true;
    changed();
}

}  // namespace pelnix
