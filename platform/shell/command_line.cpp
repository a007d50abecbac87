#include "platform/shell/command_line.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

bool isThere(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Why the file at `p` cannot run; nullopt when it can. ENOENT when nothing is known to be there:
// a link to nothing, or a folder on the way that cannot be looked into (closed to us, a loop of
// links), where a name found nowhere would be told as a file that cannot run.
std::optional<int> whyNotRunnable(const fs::path& p) {
    std::error_code ec;
    const auto type = fs::status(p, ec).type();
    if (type == fs::file_type::not_found) return ENOENT;
    if (ec) return isThere(p) ? ec.value() : ENOENT;
    if (type == fs::file_type::directory) return EISDIR;
    if (type != fs::file_type::regular) return EACCES;
    if (::access(p.c_str(), X_OK) != 0) return errno;
    return std::nullopt;
}

// Whether `p` is a program; a file there that cannot run is kept in `firstCannotRun` when it is
// the first.
bool isProgram(const fs::path& p, std::optional<CannotRun>& firstCannotRun) {
    const auto why = whyNotRunnable(p);
    if (!why) return true;
    if (*why != ENOENT && !firstCannotRun) firstCannotRun = CannotRun{p, *why};
    return false;
}

// The first executable file that `inFolder(folder, caseless)` gives for `folders` (names matched
// without regard to case) and then, if asked, for the absolute entries of PATH (matched exactly);
// as exec does, a file there that cannot run is passed over, and told when no other is found.
template <class InFolder>
FoundProgram firstInFolders(const std::vector<fs::path>& folders, AlsoInPath alsoInPath, InFolder&& inFolder) {
    std::optional<CannotRun> cannotRun;
    for (const auto& folder : folders)
        if (auto hit = inFolder(folder, true); hit && isProgram(*hit, cannotRun)) return *hit;
    if (alsoInPath == AlsoInPath::No) return std::unexpected(cannotRun);
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty or relative entry ("." among them) names the current folder, where a file of
        // the same name planted in the folder being worked on would run instead.
        if (dir.empty() || dir.front() != '/') continue;
        if (auto hit = inFolder(fs::path(dir), false); hit && isProgram(*hit, cannotRun)) return *hit;
    }
    return std::unexpected(cannotRun);
}

std::optional<fs::path> nameIn(const fs::path& folder, std::string_view name, bool caseless) {
    if (caseless) return files::findCaseInsensitive(folder, name);
    return folder / name;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line, CommandLineBytes bytes) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            // The second byte of a double-byte CP932 character is never a blank or a quote.
            if (bytes == CommandLineBytes::Cp932 && text::characterBytes(line, i) == 2) {
                arg.append(line.substr(i, 2));
                i += 2;
            } else if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

FoundProgram findProgram(std::string_view name, const std::vector<fs::path>& folders) {
    if (name.empty()) return std::unexpected(std::nullopt);
    if (name.find('/') != std::string_view::npos) {
        const fs::path p(name);
        std::optional<CannotRun> cannotRun;
        if (isProgram(p, cannotRun)) return p;
        return std::unexpected(cannotRun);
    }
    return firstInFolders(folders, AlsoInPath::Yes,
                          [name](const fs::path& folder, bool caseless) { return nameIn(folder, name, caseless); });
}

FoundProgram findStoredProgram(std::string_view cp932Word, const std::vector<fs::path>& folders, AlsoInPath alsoInPath) {
    if (cp932Word.empty()) return std::unexpected(std::nullopt);
    if (cp932Word.find('/') != std::string_view::npos) return findProgram(text::cp932PathOnDisk(cp932Word));
    return firstInFolders(folders, alsoInPath, [&](const fs::path& folder, bool caseless) {
        // Without regard to case, by the word's own bytes, which its UTF-8 form would misread (ﾃｽ,
        // c3 bd, also reads "ý"). Exactly, as in a stored path: the entry of its own bytes when it
        // is there, else that of its UTF-8 form.
        if (caseless) return nameIn(folder, cp932Word, caseless);
        return nameIn(folder, text::entryOnDisk(folder.native() + "/", cp932Word), caseless);
    });
}

std::string cannotRunMessage(const CannotRun& cannotRun) {
    std::string why;
    switch (cannotRun.why) {
    case EACCES:
    case EPERM: why = "実行が許可されていません。"; break;
    case EISDIR: why = "フォルダです。"; break;
    case ENOEXEC: why = "実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。"; break;
    case ENOENT:
    case ELIBBAD: why = "実行に要るプログラム（#! の行が指すものなど）が見つかりません。"; break;
    case ETXTBSY: why = "ファイルが書き込み中です。"; break;
    case E2BIG: why = "引数が長すぎます。"; break;
    case ENOMEM: why = "メモリが足りません。"; break;
    case EAGAIN: why = "これ以上プログラムを動かせません。"; break;
    case ELOOP: why = "シンボリックリンクが循環しています。"; break;
    case ENAMETOOLONG: why = "パスが長すぎます。"; break;
    default: why = "（エラー番号 " + std::to_string(cannotRun.why) + "）"; break;
    }
    return "ファイルを実行できません。" + why + "\n" + text::pathForDisplay(cannotRun.file);
}

namespace {

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isOptionNameByte(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// Where a path joined to its option begins in `word`: after "-X" or a Windows-style "/X" (one
// letter) when a '/' follows, or after the '=' (or ':') that ends an ASCII option name ("--in=",
// "/OUT:") when a '/' follows; npos when the word is no such option.
std::size_t pathAfterOption(std::string_view word) {
    if (word.size() < 3 || (word[0] != '-' && word[0] != '/')) return std::string_view::npos;
    if (isAsciiLetter(word[1]) && word[2] == '/') return 2;
    std::size_t i = word[0] == '-' && word[1] == '-' ? 2 : 1;
    const std::size_t nameStart = i;
    while (i < word.size() && isOptionNameByte(word[i])) ++i;
    if (i == nameStart || i + 1 >= word.size() || (word[i] != '=' && word[i] != ':') || word[i + 1] != '/')
        return std::string_view::npos;
    return i + 1;
}

// How many of the path's leading names are there on disk, one after another.
std::size_t namesThere(const std::string& pathOnDisk) {
    std::size_t there = 0;
    for (std::size_t end = pathOnDisk.find('/', 1);; end = pathOnDisk.find('/', end + 1)) {
        if (!isThere(pathOnDisk.substr(0, end))) return there;
        ++there;
        if (end == std::string::npos) return there;
    }
}

}  // namespace

std::string storedArgument(std::string_view cp932Word) {
    std::string whole = text::cp932PathOnDisk(cp932Word);
    const std::size_t at = pathAfterOption(cp932Word);
    if (at == std::string_view::npos) return whole;
    // The option keeps its own bytes and the path after it is reached as one standing alone. A
    // word that also reads as one path ("/O/x" may be a folder O) keeps that reading where it
    // reaches further on disk.
    std::string joined = std::string(cp932Word.substr(0, at)) + text::cp932PathOnDisk(cp932Word.substr(at));
    return namesThere(joined.substr(at)) > namesThere(whole) ? joined : whole;
}

std::expected<ProgramAndArguments, StoredCommandError> storedCommand(std::string_view cp932Line,
                                                                    const std::vector<fs::path>& folders) {
    const auto words = splitCommandLine(cp932Line, CommandLineBytes::Cp932);
    if (words.empty() || words.front().empty()) return std::unexpected(StoredCommandError{StoredCommandError::NoProgram, {}});
    auto program = findStoredProgram(words.front(), folders);
    if (!program) {
        if (program.error()) return std::unexpected(StoredCommandError{StoredCommandError::ProgramCannotRun, program.error()});
        return std::unexpected(StoredCommandError{StoredCommandError::ProgramMissing, {}});
    }
    ProgramAndArguments command{std::move(*program), {}};
    command.arguments.reserve(words.size() - 1);
    for (std::size_t i = 1; i < words.size(); ++i) command.arguments.push_back(storedArgument(words[i]));
    return command;
}

}  // namespace platform::shell
