/*
 * Decides what the single-play key does with a picked file and runs one outside conversion at a
 * time. SingleFile sorts the file by extension. A convertible file goes through ChooseConverter,
 * which picks a settings template and an output folder, to RunConverter. There expandConverter
 * turns the template into a launch and the name of the MIDI file to expect. The running_ and
 * waiting_ flags carry the run: converterEnded must arrive before Timer1Timer acts, and the poll
 * timer then looks twice for the converted file before playing it or reporting failure.
 */
#include "jukebox/auto_convert.h"

#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "platform/files/files.h"
#include "platform/shell/process.h"

#include <algorithm>
#include <cctype>

namespace jukebox {

namespace fs = std::filesystem;

namespace {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    // Each byte goes through unsigned char before toupper, so CP932 bytes above 127 never reach it
    // as negative values.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The name's extension from its last '.', without the dot; the whole name when it has none.
std::string_view extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::string fileNameText(std::string_view path) { return fs::path(path).filename().string(); }

// The converter the template's program text (CP932) names: an absolute path, anything else inside
// the settings folder, each reaching the entries its bytes name; an executable regular file, else
// the file there that cannot run, or nothing.
platform::shell::FoundProgram converterProgram(std::string_view text, const fs::path& programFolder) {
    using platform::shell::findStoredProgram;
    // Empty text gives an error with no cannot-run reason, which expandConverter reports as
    // NoConverter.
    if (text.empty()) return std::unexpected(std::nullopt);
    if (text.front() == '/') return findStoredProgram(text);
    // A relative path with a folder part is joined to the settings folder, not to the working
    // folder.
    if (text.find('/') != std::string_view::npos) {
        // The settings folder is there by its own bytes, which a stored path keeps.
        return findStoredProgram(programFolder.native() + "/" + std::string(text));
    }
    return findStoredProgram(text, {programFolder}, platform::shell::AlsoInPath::No);
}

}  // namespace

PickedKind pickedFileKind(std::string_view fileName) {
    const std::string ext = upperAscii(extensionOf(fileNameText(fileName)));
    // A name ending in '.' gives an empty extension; without this check find would match it at 0
    // and the file would play as MIDI.
    if (ext.empty()) return PickedKind::Unsupported;
    // The extension may match any piece of the string: "mid" becomes "MID" at 1 and "ID" is at 2,
    // both within the first three places, so they play; "rcp" becomes "RCP" at 5, so p + 1 is 6
    // and it is converted.
    const auto p = std::string_view(".MID.RCP.MCP.R36.SNG.MM2.MMC.SEQ").find(ext);
    if (p == std::string_view::npos) return PickedKind::Unsupported;
    return p + 1 <= 3 ? PickedKind::Midi : PickedKind::Convert;
}

TemplateChoice converterTemplateFor(std::string_view fileName) {
    static constexpr TemplateChoice kChoices[] = {
        {"CNVTRCP", &Settings::CNVTRCP}, {"CNVTMCP", &Settings::CNVTMCP}, {"CNVTR36", &Settings::CNVTR36},
        {"CNVTSNG", &Settings::CNVTSNG}, {"CNVTMM2", &Settings::CNVTMM2}, {"CNVTMMC", &Settings::CNVTMMC},
        {"CNVTSEQ", &Settings::CNVTSEQ},
    };
    const std::string name = fileNameText(fileName);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return kChoices[0];
    const std::string ext = upperAscii(std::string_view(name).substr(dot));
    // Here the extension keeps its dot, so each match starts at a '.' and (p + 1) / 4 is the table
    // index: ".RCP" at 0 gives 0, ".R36" at 8 gives 9 / 4 = 2, ".SEQ" at 24 gives 25 / 4 = 6.
    const auto p = std::string_view(".RCP.MCP.R36.SNG.MM2.MMC.SEQ").find(ext);
    if (p == std::string_view::npos) return kChoices[0];
    return kChoices[std::min<std::size_t>((p + 1) / 4, std::size(kChoices) - 1)];
}

std::expected<ConverterJob, ConvertRefusal> expandConverter(std::string_view templ, const fs::path& input,
                                                            const fs::path& outFolder, const fs::path& programFolder,
                                                            const fs::path& currentFolder) {
    // The first '%' splits the template: the text before it names the program, and everything from
    // it on becomes the arguments.
    const auto percent = templ.find('%');
    if (percent == std::string_view::npos) return std::unexpected(ConvertRefusal{ConvertError::NoConverter, {}});
    std::string_view programText = templ.substr(0, percent);
    while (!programText.empty() && (programText.back() == ' ' || programText.back() == '\t'))
        programText.remove_suffix(1);
    while (!programText.empty() && (programText.front() == ' ' || programText.front() == '\t'))
        programText.remove_prefix(1);
    std::string programName(programText);
    // A quoted program name is unquoted only when the split yields exactly one word; otherwise it
    // keeps its quotes.
    if (!programName.empty() && programName.front() == '"') {
        const auto parts = platform::shell::splitCommandLine(programName, platform::shell::CommandLineBytes::Cp932);
        if (parts.size() == 1) programName = parts.front();
    }
    const auto program = converterProgram(programName, programFolder);
    // A failure carrying a cannot-run reason becomes ConverterCannotRun with the box's text; one
    // without a reason means nothing was found.
    if (!program && program.error())
        return std::unexpected(ConvertRefusal{ConvertError::ConverterCannotRun, platform::shell::cannotRunMessage(*program.error())});
    if (!program) return std::unexpected(ConvertRefusal{ConvertError::NoConverter, {}});

    // The template's own words reach what they name; the paths put in place of the marks are
    // already on disk.
    std::vector<std::string> args =
        platform::shell::splitCommandLine(templ.substr(percent), platform::shell::CommandLineBytes::Cp932);
    for (std::string& arg : args) arg = platform::shell::storedArgument(arg);
    // Only the first argument holding '#' is used: for the words "%", "-o#" and "-v" the result is
    // "%" and "-o" followed by the output folder, with "-v" dropped.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto hash = args[i].find('#');
        if (hash == std::string::npos) continue;
        args[i] = args[i].substr(0, hash) + outFolder.string();
        args.resize(i + 1);  // the tail after the mark is dropped
        break;
    }
    // Only the first argument is searched for '%', and only its first '%' is replaced by the input
    // path.
    if (!args.empty()) {
        auto& first = args.front();
        if (const auto mark = first.find('%'); mark != std::string::npos)
            first = first.substr(0, mark) + input.string() + first.substr(mark + 1);
    }

    const std::string name = input.filename().string();
    // The first '.' counts here, not the last: "song.v2.rcp" becomes "song.MID", and "song" with
    // no dot becomes "song.MID".
    const auto dot = name.find('.');
    const std::string convertedName = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "MID";
    const fs::path folder = outFolder.empty() ? currentFolder : outFolder;
    // This check follows the program lookup, so a missing converter is reported even when the
    // target already exists.
    if (platform::files::findCaseInsensitive(folder, convertedName))
        return std::unexpected(ConvertRefusal{ConvertError::TargetExists, {}});
    return ConverterJob{{*program, std::move(args), currentFolder}, folder / convertedName};
}

std::optional<fs::path> findConvertedFile(const fs::path& convertedFile) {
    const auto hit = platform::files::findCaseInsensitive(convertedFile.parent_path(), convertedFile.filename().string());
    std::error_code ec;
    // A missing entry, one that is not a regular file, a zero-size one or any error while checking
    // all count as not there.
    if (!hit || !fs::is_regular_file(*hit, ec)) return std::nullopt;
    const auto size = fs::file_size(*hit, ec);
    if (ec || size == 0) return std::nullopt;
    return hit;
}

AutoConvert::AutoConvert(AutoConvertContext context) : c_(std::move(context)) {
    if (!c_.currentFolder)
        c_.currentFolder = [] {
            std::error_code ec;
            return fs::current_path(ec);
        };
}

void AutoConvert::setRunning(bool on) {
    if (running_ == on) return;
    running_ = on;
    if (c_.runningChanged) c_.runningChanged(on);
}

void AutoConvert::SingleFile(const fs::path& picked) {
    if (running_) return;
    switch (pickedFileKind(picked.filename().string())) {
    case PickedKind::Unsupported: c_.notice(kNotSupportedNotice); break;
    case PickedKind::Midi: c_.playSingle(picked); break;
    case PickedKind::Convert: ChooseConverter(picked); break;
    }
}

void AutoConvert::ChooseConverter(const fs::path& path) {
    const TemplateChoice choice = converterTemplateFor(path.filename().string());
    const std::string chosen = c_.chooseTarget ? c_.chooseTarget() : std::string{};
    if (chosen.empty()) return;
    fs::path out;
    // "0" and "1" take LST0DIR and LST1DIR from the settings; any other answer is a folder, given
    // a final '/' before nativePath resolves it.
    if (chosen == "0") out = nativePath(c_.settings.LST0DIR);
    else if (chosen == "1") out = nativePath(c_.settings.LST1DIR);
    else out = nativePath(chosen.back() == '/' ? chosen : chosen + "/");  // the folder chosen, by its bytes
    RunConverter(c_.settings.*choice.value, path, out);
}

void AutoConvert::RunConverter(std::string_view templ, const fs::path& input, const fs::path& out) {
    if (running_) return;
    auto job = expandConverter(templ, input, out, c_.programFolder, c_.currentFolder());
    if (!job) {
        switch (job.error().kind) {
        case ConvertError::NoConverter: c_.notice(kNoConverterNotice); break;
        case ConvertError::ConverterCannotRun: cannotStart(job.error().message); break;
        case ConvertError::TargetExists: c_.notice(kTargetExistsNotice); break;
        }
        return;
    }
    convertedFile_ = job->convertedFile;
    c_.notice(kConvertStartNotice);
    if (c_.letMessagesRun) c_.letMessagesRun();
    // Both flags go up before start(), so an end notice for this run finds waiting_ true and
    // converterEnded begins the polls.
    setRunning(true);
    waiting_ = true;
    if (auto refused = c_.starter.start(job->launch)) {
        // Its notice of no start comes later and finds nothing to wait for.
        waiting_ = false;
        setRunning(false);
        cannotStart(*refused);
    }
}

void AutoConvert::cannotStart(std::string_view why) {
    c_.notice(kConverterCannotStartNotice);
    if (c_.message) c_.message(why);
}

void AutoConvert::converterEnded() {
    // An end notice with no run waiting, such as one after a refused start, is ignored.
    if (!waiting_) return;
    waiting_ = false;
    c_.notice(kConvertEndNotice);
    if (c_.letMessagesRun) c_.letMessagesRun();
    c_.pollTimer.setInterval(kPollMs);
    c_.pollTimer.setEnabled(true);
}

void AutoConvert::Timer1Timer() {
    // A tick while nothing runs, or before the converter has ended, only stops the timer.
    if (!running_ || waiting_) {
        c_.pollTimer.setEnabled(false);
        return;
    }
    if (const auto found = findConvertedFile(convertedFile_)) {
        c_.notice(kAutoPlayNotice);
        if (c_.letMessagesRun) c_.letMessagesRun();
        c_.pollTimer.setEnabled(false);
        c_.pollTimer.setInterval(kPollMs);
        setRunning(false);
        c_.playSingle(*found);
        return;
    }
    // The interval itself marks which poll this is: at kPollMs the first poll found nothing, so
    // the timer moves to kLastPollMs for one more try.
    if (c_.pollTimer.interval() == kPollMs) {
        c_.pollTimer.setInterval(kLastPollMs);
        return;
    }
    // A second miss ends the run as failed, with the timer back at its first interval.
    c_.pollTimer.setInterval(kPollMs);
    c_.pollTimer.setEnabled(false);
    setRunning(false);
    c_.notice(kConvertFailedNotice);
}

}  // namespace jukebox
