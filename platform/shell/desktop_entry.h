#pragma once
// Registering a program for its file type with the desktop: a desktop entry
// (<data>/applications/<id>.desktop) whose command passes the opened file as its own argument
// (%f), and a MIME type (<data>/mime/packages/<id>.xml) with the file name patterns, matched
// without regard to case. Written only when the program asks; both files are written
// atomically. No Qt in this header.
//
// Thread rules: any thread; refreshDesktopDatabases() starts programs and waits for them.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

namespace fs = std::filesystem;

struct FileTypeRegistration {
    std::string applicationId;       // file names: [A-Za-z0-9_.-], e.g. "qor"
    std::string name;                // shown name (UTF-8), e.g. "キルネ"
    std::string comment;             // optional
    fs::path executable;             // absolute path of the program
    std::string icon;                // optional icon name or absolute path
    std::string categories = "AudioVideo;Audio;";
    std::string mimeType;            // e.g. "application/x-qor-song"
    std::string mimeComment;         // e.g. "音楽データ"
    std::vector<std::string> globs;  // e.g. {"*.qor"}
};

struct RegistrationError {
    std::string message;
};

struct RegisteredFiles {
    fs::path desktopEntry;
    fs::path mimeInfo;
};

// $XDG_DATA_HOME when it is a whole path, else ~/.local/share (the home as
// platform::files::homeFolder() finds it).
fs::path xdgDataHome();

// The texts written; errors for values that cannot be written safely (relative executable,
// control characters, a bad id, MIME type or pattern, text that is not UTF-8).
std::expected<std::string, RegistrationError> desktopEntryText(const FileTypeRegistration& r);
std::expected<std::string, RegistrationError> mimeInfoText(const FileTypeRegistration& r);

// Writes both files under `dataHome` (folders created as needed).
std::expected<RegisteredFiles, RegistrationError> registerFileType(const FileTypeRegistration& r,
                                                                   const fs::path& dataHome = xdgDataHome());

// Rebuilds the desktop's caches under `dataHome` with update-mime-database and
// update-desktop-database where they are installed (started with argument vectors).
void refreshDesktopDatabases(const fs::path& dataHome = xdgDataHome());

// One argument of an Exec line, quoted as the desktop entry format asks (before the general
// escaping of values): plain when it holds no reserved character, else in double quotes with
// '"', '`', '$' and '\' escaped by a backslash; '%' doubled either way.
std::string quoteExecArgument(std::string_view argument);

}  // namespace platform::shell
