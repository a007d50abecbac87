#pragma once
// Single play and automatic conversion: which picked files play alone and which go to an
// outside converter, the converter's argument vector built from its command template, and the
// run itself: one conversion at a time, watched through the converter's end notice, then two
// polls for the MIDI file it wrote, which then plays alone. No Qt; the process starter, the
// poll timer and the windows are injected.
//
// Converters are found only in the jukebox's settings folder (or by an absolute path), never
// through PATH, and get every path as one argument of their own: a blank, ';', '$' or '#' in a
// file name is just a character of that name.

#include "jukebox/playback.h"
#include "jukebox/settings.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Notices of the display line and the single-play file dialog (UTF-8).
inline constexpr std::string_view kNotSupportedNotice = ".. 対象外ファイルです";
inline constexpr std::string_view kNoConverterNotice = ".. コンバータがない";
inline constexpr std::string_view kConverterCannotStartNotice = ".. コンバータを起動できない";
inline constexpr std::string_view kTargetExistsNotice = ".. 同名のファイルがある";
inline constexpr std::string_view kConvertStartNotice = ".. Auto Convert Start";
inline constexpr std::string_view kConvertEndNotice = ".. Auto Convert End";
inline constexpr std::string_view kAutoPlayNotice = ".. Auto Play Start";
inline constexpr std::string_view kConvertFailedNotice = ".. コンバートに失敗した";
inline constexpr std::string_view kSinglePlayTitle = "ＭＩＤＩファイルを選択してください";
inline constexpr std::string_view kSinglePlayFilter =
    "MID File(*.MID)|*.MID|RCP File(*.RCP)|*.RCP|SNG File(*.SNG)|*.SNG|ALL File(*.*)|*.*";
// The poll timer's intervals: the first poll, and the mark of the second and last one.
inline constexpr int kPollMs = 1000;
inline constexpr int kLastPollMs = 1001;

enum class PickedKind { Unsupported, Midi, Convert };
// The single-play key's choice by the file name's extension, taken from its last '.' (the
// whole name without one) and found as a piece of ".MID.RCP.MCP.R36.SNG.MM2.MMC.SEQ", case
// ignored: inside "MID" it plays, further on it is converted.
PickedKind pickedFileKind(std::string_view fileName);

// The template of a file to convert, by its extension (last '.', case ignored): CNVTRCP,
// CNVTMCP, CNVTR36, CNVTSNG, CNVTMM2, CNVTMMC or CNVTSEQ; anything else takes CNVTRCP.
struct TemplateChoice {
    std::string_view key;
    std::string Settings::*value;
};
TemplateChoice converterTemplateFor(std::string_view fileName);

// A converter to start: exactly the program file checked, its arguments, its working folder.
struct ConverterLaunch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
    friend bool operator==(const ConverterLaunch&, const ConverterLaunch&) = default;
};

struct ConverterJob {
    ConverterLaunch launch;
    std::filesystem::path convertedFile;  // the MIDI file the converter is to write
};

enum class ConvertError { NoConverter, ConverterCannotRun, TargetExists };

struct ConvertRefusal {
    ConvertError kind;
    std::string message;  // ConverterCannotRun: the box's text, naming the file as it reads and why
};

// The template's program (its text before " %") is an absolute path used as it is, or a name
// looked up, case ignored, in `programFolder` only; it must be an executable regular file (one
// that is there and cannot run is refused as ConverterCannotRun). The
// rest of the template is split into arguments once: the argument holding "%" gets the input
// path in place of the mark; the argument holding "#" gets the output folder in place of the
// mark, and whatever follows the mark is dropped. The converted file is the output folder
// (`currentFolder` when empty, which is also the working folder) plus the input's name up to
// and including its first '.' plus "MID"; when a file of that name exists, case ignored, the
// job is refused. `templ` is CP932 as TONEK96.INI keeps it: its program and its own words reach
// the entries their bytes name (platform/shell/command_line.h); `input` and the folders are paths
// on disk.
std::expected<ConverterJob, ConvertRefusal> expandConverter(std::string_view templ, const std::filesystem::path& input,
                                                          const std::filesystem::path& outFolder,
                                                          const std::filesystem::path& programFolder,
                                                          const std::filesystem::path& currentFolder);

// The converted file, its name found without regard to case, when it is there with a size
// above 0.
std::optional<std::filesystem::path> findConvertedFile(const std::filesystem::path& convertedFile);

// Starts a converter; its end (also a failed start) comes back as AutoConvert::converterEnded.
// nullopt when it started; else what the user is told of why it could not.
class ConverterStarter {
public:
    virtual ~ConverterStarter() = default;
    virtual std::optional<std::string> start(const ConverterLaunch& launch) = 0;
};

struct AutoConvertContext {
    const Settings& settings;
    std::filesystem::path programFolder;   // where converters named without a folder stand
    ConverterStarter& starter;
    WindowTimer& pollTimer;                // Timer1
    std::function<void(std::string_view)> notice;                    // the display line (UTF-8)
    std::function<void()> letMessagesRun;                            // paint the notice now
    std::function<void(const std::filesystem::path&)> playSingle;   // Stop, then this file (native) alone
    // The conversion target chooser: "0", "1", a folder as the folder chooser answers it (its
    // path as the jukebox names it, file_names.h), or empty when cancelled.
    std::function<std::string()> chooseTarget;
    std::function<void(bool)> runningChanged;                        // a conversion began or ended
    std::function<std::filesystem::path()> currentFolder;            // default: the process's
    std::function<void(std::string_view)> message;                   // a box (UTF-8), for a converter that cannot run
};

class AutoConvert {
public:
    explicit AutoConvert(AutoConvertContext context);

    // The single-play key's work on the picked file: play it alone, convert it, or refuse it.
    // Nothing while a conversion runs.
    void SingleFile(const std::filesystem::path& picked);
    // The template and the output folder from the chooser, then the run.
    void ChooseConverter(const std::filesystem::path& path);
    void RunConverter(std::string_view templ, const std::filesystem::path& input, const std::filesystem::path& out);
    // The converter's end notice: the polls begin.
    void converterEnded();
    // The poll.
    void Timer1Timer();

    // From the start of a converter until its last poll.
    bool running() const { return running_; }
    const std::filesystem::path& ConvertedFile() const { return convertedFile_; }

private:
    void setRunning(bool on);
    // The display line and the box for a converter that cannot run.
    void cannotStart(std::string_view why);

    AutoConvertContext c_;
    std::filesystem::path convertedFile_;
    bool running_ = false;
    bool waiting_ = false;  // the converter has not ended yet
};

}  // namespace jukebox
