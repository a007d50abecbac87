#pragma once
// The WAVE files of one folder, the path of one of them, and its button caption.
//
// Paths here are the system's own bytes (UTF-8 on a usual Linux system); the list file's CP932 text
// is converted before it reaches these functions.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelnix {

namespace fs = std::filesystem;

// Why a folder could not be listed. A folder that was read and holds no WAVE file is no error.
struct FolderReadError {
    enum class Kind {
        Missing,     // the folder is not there now (a disc that is out, an unmounted volume)
        Denied,      // no permission to read it
        NotAFolder,  // the path names a file
        Io,          // any other failure of the system's listing
    };
    Kind kind = Kind::Io;
    std::string reason;  // the system's English text
};

// True for a name ending in ".wav", in any letter case, that is not hidden (does not start with '.').
bool isWaveFileName(std::string_view name);

// The names of the WAVE files directly in `folder` (regular files, or links to them), sorted by
// their bytes so pages stay the same from one listing to the next.
std::expected<std::vector<std::string>, FolderReadError> listWaveFiles(const fs::path& folder);

// The folder, a '/' unless it already ends in one, and the name.
std::string joinFolderAndName(std::string_view folder, std::string_view name);

// A file's button caption: its name without the last four characters (".wav").
std::string buttonCaption(std::string_view name);

}  // namespace pelnix
