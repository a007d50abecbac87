#pragma once
// Command settings: a program and its arguments kept as one line in a settings file, in CP932
// bytes (or bytes that are no text), as Windows programs kept them. They are split into words on
// their bytes and reach the files they name as stored paths do (platform/text/cp932_paths.h),
// never through display text. Also the look-up of programs by name. No Qt.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// What the bytes of a command line are.
enum class CommandLineBytes {
    Utf8,   // every 5C is a backslash
    Cp932,  // as a settings file of a Windows program keeps it: 5C may be the second byte of 表 or ソ
};

// Splits a command line kept in a settings file into arguments by the rules Windows programs
// parse their own command lines with: blanks separate arguments; "..." groups blanks into one;
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote; other backslashes are literal; "" inside a quoted part is a literal quote. The
// arguments keep the line's bytes. In a CP932 line a double-byte character is taken whole, so
// its second byte is never a backslash; a blank or a quote is never a second byte, so a first
// byte before one stands alone.
std::vector<std::string> splitCommandLine(std::string_view line, CommandLineBytes bytes);

// A file named as a program that is there and cannot run, and why: EACCES (not executable, or
// no regular file), EISDIR (a folder), or what starting it answered (ENOEXEC: no program and no
// script with "#!"; ENOENT: the program its "#!" line names is not there).
struct CannotRun {
    std::filesystem::path file;
    int why = 0;
};

// What the user is told of it, in the programs' language: 「ファイルを実行できません。」 with the
// reason, and on the next line the file as it reads (platform::text::pathForDisplay).
std::string cannotRunMessage(const CannotRun& cannotRun);

// The program a name names; else the first file of that name that is there and cannot run,
// nullopt when nothing of the name is there.
using FoundProgram = std::expected<std::filesystem::path, std::optional<CannotRun>>;

// The executable file `name` names: a path with a '/' as it is (when it is an executable file),
// else the first match in `folders` (case-insensitive file name, for names such as "CVS.EXE"
// kept in settings) and then in the absolute entries of PATH (empty and relative entries name
// the current folder and are skipped). `name` is bytes on disk.
FoundProgram findProgram(std::string_view name, const std::vector<std::filesystem::path>& folders = {});

// Whether a bare program name is also looked for in PATH after the folders given.
enum class AlsoInPath { Yes, No };

// The same for a program word of a command setting (CP932 bytes): a path with a '/' reaches its
// entries as cp932PathOnDisk does, so the entry of the word's own bytes wins over one of its
// UTF-8 form; a bare name is looked for in each folder in turn by its own bytes, then by its
// UTF-8 form.
FoundProgram findStoredProgram(std::string_view cp932Word, const std::vector<std::filesystem::path>& folders = {},
                               AlsoInPath alsoInPath = AlsoInPath::Yes);

// An argument word of a command setting as the program gets it: each '/'-separated part as
// cp932PathOnDisk reaches it. One that names an entry on disk gets the entry's bytes; any other
// gets the UTF-8 text it reads as (bytes that are no CP932 text stay as they are); ASCII is
// unchanged. A path joined to its option ("-I/x", "--in=/x", "/O/x", "/OUT:/x") is reached so
// after the option, which keeps its bytes, unless the word read as one path reaches further.
std::string storedArgument(std::string_view cp932Word);

struct StoredCommandError {
    enum Kind {
        NoProgram,         // the setting holds no program word
        ProgramMissing,    // nothing of that name
        ProgramCannotRun,  // a file of that name is there and cannot run
    };
    Kind kind;
    std::optional<CannotRun> cannotRun;  // ProgramCannotRun: which file and why
};

// A program on disk and its arguments.
struct ProgramAndArguments {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// A command setting (CP932) split into words as a CP932 line: the first the program (findStoredProgram with
// `folders`), each other an argument (storedArgument).
std::expected<ProgramAndArguments, StoredCommandError> storedCommand(std::string_view cp932Line,
                                                                    const std::vector<std::filesystem::path>& folders = {});

}  // namespace platform::shell
