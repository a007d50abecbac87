#pragma once
// The folder list file "pelnix.dat": one folder path a line, CP932 bytes, each line ended by CR LF.
// A line is added by rewriting the file with the line at its end; lines are removed by writing the
// kept lines to "pelnix.bak", then over "pelnix.dat" in one atomic step, and removing the backup
// (also when that step failed), so a failure at any point leaves the old list whole and no backup
// behind. A linked list keeps its link.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelnix {

namespace fs = std::filesystem;

inline constexpr std::string_view kFolderListName = "pelnix.dat";
inline constexpr std::string_view kFolderListBackupName = "pelnix.bak";

struct ListFileError {
    enum class Kind {
        Unreadable,   // the file exists but cannot be read (or is far too large to be a list)
        Unwritable,   // a write, flush, close or rename failed; the old file is unchanged
        BadLine,      // a line to add holds CR or LF and would become two lines
    };
    Kind kind = Kind::Unreadable;
    std::string message;  // English, with the path and the system's reason
};

class FolderListFile {
public:
    // `folder` holds the list file; names in it are looked up ignoring ASCII case.
    explicit FolderListFile(fs::path folder);

    const fs::path& folder() const { return folder_; }
    fs::path path() const;        // the list file (it may not exist yet)
    fs::path backupPath() const;  // "pelnix.bak" beside it

    // The lines in file order, without their ends (CR LF, or a lone LF or CR). A missing file is an
    // empty list. An empty last line after the final line end is no line.
    std::expected<std::vector<std::string>, ListFileError> read() const;

    // Adds `line` (CP932 bytes) at the end; creates the file when missing. A file whose last line
    // lacks its end gets one first, so the two lines stay apart.
    std::expected<void, ListFileError> append(std::string_view line);

    // Removes every line exactly equal to `line`. Nothing is written when the file is missing.
    std::expected<void, ListFileError> removeAll(std::string_view line);

    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

private:
    std::expected<std::string, ListFileError> readBytes() const;

    fs::path folder_;
};

// Splits list file bytes into lines (exposed for tests of odd line ends).
std::vector<std::string> splitListLines(std::string_view bytes);

}  // namespace pelnix
