#pragma once
// Private profile (INI) files as the Windows profile calls treat them.
//
// - Section and key names compare ignoring ASCII case; double-byte CP932 characters compare
//   exactly (their trail bytes may look like ASCII letters).
// - Names and values are CP932 bytes, kept as they are; convert at the UI boundary.
// - Reading: the first matching section and the first matching key win; spaces and tabs around
//   names and values are dropped, and one pair of matching quotes ('..' or "..") around a value
//   is removed. A value ends at its first NUL, so that what is read can be written again.
//   Lines starting with ';' are comments.
// - Writing keeps every other line of the file as it was (comments, order, unknown lines, the
//   file's line ending). A changed key keeps its spelling; a new key goes after the last key of
//   its section; a new section goes at the end.
// - Names and values that would break the line structure are refused (never stripped): CR, LF
//   or NUL anywhere; '=' in a key; ']' in a section name; a key starting with '[' or ';';
//   empty names; names with spaces or tabs at either end. stripLineBreaks() is there for
//   callers that take free text from the user.
// - Every save goes through files::writeFileAtomic; a failed save keeps the old file and is
//   reported.
//
// Not thread-safe: one Profile belongs to one thread at a time.

#include "platform/files/files.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::profile {

namespace fs = std::filesystem;

struct ProfileError {
    enum class Kind {
        InvalidName,   // a section or key name that cannot be written as one line
        InvalidValue,  // a value holding CR, LF or NUL
        Read,          // the file exists but could not be read (see `file`)
        Write,         // the file could not be written (see `file`); the old file is intact
    };
    Kind kind = Kind::Write;
    std::string message;                     // English, for logs and developer dialogs
    std::optional<files::FileError> file;    // the file error behind Read and Write
};

template <typename T = void>
using Result = std::expected<T, ProfileError>;

// Largest profile file read (bytes); bigger files are refused as Read errors.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{8} << 20;

// GetPrivateProfileInt's reading of a value: spaces and tabs skipped, an optional sign, then
// digits up to the first other character ("0x"/"0o"/"0b" prefixes for hex, octal, binary).
// No digits at all gives 0. Results beyond int saturate.
int parseProfileInt(std::string_view text);

// `text` with CR and LF replaced by spaces and NUL removed, for values typed by a user.
std::string stripLineBreaks(std::string_view text);

class Profile {
public:
    Profile() = default;

    // Parses file bytes; never fails (lines that are neither section, key nor comment are kept
    // as they are and otherwise ignored).
    static Profile parse(std::string_view bytes);
    // Reads `path`. A missing file (or missing folder) gives an empty profile; any other read
    // failure is a Read error so that a later save cannot overwrite a file we could not read.
    static Result<Profile> load(const fs::path& path);

    std::string serialize() const;
    // Writes serialize() atomically to `path`; on success the profile is no longer modified().
    Result<> save(const fs::path& path);

    // Reading. value() is nullopt when the key is missing; a present key may have "".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // GetPrivateProfileString: the value, or `fallback` when the key is missing.
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // GetPrivateProfileInt: `fallback` when the key is missing or its value empty, otherwise
    // parseProfileInt of the value.
    int getInt(std::string_view section, std::string_view key, int fallback) const;

    bool hasSection(std::string_view section) const;
    std::vector<std::string> sectionNames() const;                   // file order, as spelt
    std::vector<std::string> keyNames(std::string_view section) const;  // first section only
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Writing (in memory; call save()).
    Result<> setString(std::string_view section, std::string_view key, std::string_view value);
    Result<> setInt(std::string_view section, std::string_view key, int value);
    // True when something was removed. A key goes from the first matching section (every copy
    // of it there, so an older duplicate cannot show through).
    bool removeKey(std::string_view section, std::string_view key);
    // Removes every matching section with its keys and comments up to the next section, so no
    // later duplicate shows through.
    bool removeSection(std::string_view section);

    bool modified() const { return modified_; }

private:
    struct Line {
        enum class Kind { Other, Comment, Section, Entry };
        Kind kind = Kind::Other;
        std::string text;   // the line as in the file, without its line ending
        std::string name;   // section or key name, trimmed
        std::string value;  // entry value, trimmed, quotes still on
    };

    // Index of the header line of the first matching section, or npos.
    std::size_t findSection(std::string_view section) const;
    // End (exclusive) of the section whose header is at `header`.
    std::size_t sectionEnd(std::size_t header) const;
    std::size_t findKey(std::size_t header, std::string_view key) const;

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";       // the file's line ending, kept on save
    bool finalLineEnding_ = true;    // whether the last line had one
    bool modified_ = false;
};

// One-shot calls in the manner of Get/WritePrivateProfileString: each reads the file, and each
// write rewrites it atomically. Reads of a missing or unreadable file give the fallback.
std::string readProfileString(const fs::path& path, std::string_view section,
                              std::string_view key, std::string_view fallback);
int readProfileInt(const fs::path& path, std::string_view section, std::string_view key,
                   int fallback);
Result<> writeProfileString(const fs::path& path, std::string_view section, std::string_view key,
                            std::string_view value);
Result<> writeProfileInt(const fs::path& path, std::string_view section, std::string_view key,
                         int value);
// Rewrites the file only when something was removed.
Result<> removeProfileKey(const fs::path& path, std::string_view section, std::string_view key);
Result<> removeProfileSection(const fs::path& path, std::string_view section);

}  // namespace platform::profile
