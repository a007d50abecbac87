#include "platform/mci/cdaudio_image_drive.h"

#include "platform/mci/cdaudio_libcdio.h"

#include <cdio/cdio.h>

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <system_error>

namespace platform::mci {

namespace fs = std::filesystem;

namespace {

// Cue sheets are a few kilobytes; anything much larger is not one.
constexpr std::size_t kMaxCueBytes = 1u << 20;

// A private folder, removed with everything in it when the disc is taken out.
struct Staging {
    fs::path dir;
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

struct Loaded {
    CdIo_t* cdio = nullptr;
    CdToc toc;
    std::unique_ptr<Staging> staging;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The FILE lines of a cue sheet: file name (empty when unreadable) and type.
std::vector<std::pair<std::string, std::string>> fileLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = trimmed(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.size() < 5 || !equalsIgnoringCase(line.substr(0, 4), "FILE") || (line[4] != ' ' && line[4] != '\t'))
            continue;
        line = trimmed(line.substr(5));
        std::string name;
        if (!line.empty() && line.front() == '"') {
            const std::size_t close = line.find('"', 1);
            if (close == std::string_view::npos) {
                out.emplace_back("", "");
                continue;
            }
            name = line.substr(1, close - 1);
            line.remove_prefix(close + 1);
        } else {
            const std::size_t blank = std::min(line.find(' '), line.size());
            name = line.substr(0, blank);
            line.remove_prefix(blank);
        }
        out.emplace_back(name, std::string(trimmed(line)));
    }
    return out;
}

// libcdio reads a cue sheet a line of at most 4095 bytes at a time, with case-sensitive keywords
// and words split at blanks, tabs and CRs; it trusts the order of the tracks and their indexes
// (a sheet with track 99 before track 01 makes it read outside its tables). So the sheet is
// checked first the way libcdio will read it: keywords and track modes in capitals, tracks 01,
// 02, ... up to 99, each with an INDEX 01, indexes ascending in each track and all times in
// order. What libcdio checks well itself (which track modes, FLAGS, CATALOG, unknown words) is
// left to it. The tracks' INDEX 01 times (in
// sectors from the start of the bin file), or the reason, with its line number, when the sheet
// is refused.
std::expected<std::vector<int>, std::string> cueSheetStarts(std::string_view text) {
    constexpr std::size_t kMaxLineBytes = 4000;
    if (text.find('\0') != std::string_view::npos) return std::unexpected("a NUL byte");
    const auto words = [](std::string_view line) {
        std::vector<std::string_view> out;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t start = line.find_first_not_of(" \t\r", at);
            if (start == std::string_view::npos) break;
            const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
            out.push_back(line.substr(start, end - start));
            at = end;
        }
        return out;
    };
    const auto number = [](std::string_view word) -> std::optional<int> {  // one or two digits
        if (word.empty() || word.size() > 2) return std::nullopt;
        int value = 0;
        for (char c : word) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // "mm:ss:ff" in sectors (or libcdio's "0"); minutes up to 99.
    const auto time = [&](std::string_view word) -> std::optional<int> {
        if (word == "0") return 0;
        const std::size_t first = word.find(':');
        const std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
        if (second == std::string_view::npos) return std::nullopt;
        const auto mm = number(word.substr(0, first));
        const auto ss = number(word.substr(first + 1, second - first - 1));
        const auto ff = number(word.substr(second + 1));
        if (!mm || !ss || !ff || *ss >= 60 || *ff >= kCdFramesPerSecond) return std::nullopt;
        return (*mm * 60 + *ss) * kCdFramesPerSecond + *ff;
    };

    // libcdio takes a keyword or track mode in any other case for an unknown word and refuses
    // the sheet without saying which; the word and its case are the reason.
    static constexpr std::string_view kKeywords[] = {
        "ARRANGER", "CATALOG", "CDTEXTFILE", "COMPOSER", "DISC_ID", "FILE",       "FLAGS",     "GENRE",
        "INDEX",    "ISRC",    "MESSAGE",    "PERFORMER", "POSTGAP", "PREGAP",    "REM",       "SIZE_INFO",
        "SONGWRITER", "TITLE", "TOC_INFO1",  "TOC_INFO2", "TRACK",   "UPC_EAN"};
    static constexpr std::string_view kTrackModes[] = {"AUDIO", "MODE1/2048", "MODE1/2352", "MODE2/2336", "MODE2/2352"};
    // The reason for `word` when it is one of `known` written in another case; empty otherwise.
    const auto caseOf = [](std::string_view word, std::span<const std::string_view> known,
                           std::string_view what) -> std::string {
        for (std::string_view k : known) {
            if (word == k || !equalsIgnoringCase(word, k)) continue;
            const bool lower = std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            return std::string(what) + " \"" + std::string(word) + "\" is in " + (lower ? "lower" : "mixed") +
                   " case; libcdio reads " + std::string(k) + " in capitals only";
        }
        return {};
    };

    bool fileSeen = false;
    int track = 0;             // the current track's number; 0 before the first
    int lastIndex = -1;        // the current track's last INDEX number
    bool hasStart = false;     // the current track has its INDEX 01
    int lastTime = -1;         // the last INDEX time of the sheet, in sectors
    int lastStart = -1;        // the last track's INDEX 01, in sectors
    std::vector<int> starts;
    int lineNumber = 0;
    const auto at = [&](const std::string& why) {
        return std::unexpected("line " + std::to_string(lineNumber) + ": " + why);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (line.size() > kMaxLineBytes) return at("a line too long");
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string_view key = w.front();
        if (const std::string wrongCase = caseOf(key, kKeywords, "the keyword"); !wrongCase.empty()) return at(wrongCase);
        if (key == "FILE") {
            fileSeen = true;
        } else if (key == "TRACK") {
            // -1 for none: plain ints, as GCC's optimiser warns of optionals read after their check.
            const int n = w.size() > 1 ? number(w[1]).value_or(-1) : -1;
            if (!fileSeen) return at("TRACK before FILE");
            if (track == 99) return at("more than 99 tracks");
            if (n < 0 || w.size() < 3) return at("TRACK wants a number and a mode");
            if (track > 0 && !hasStart) return at("track " + std::to_string(track) + " has no INDEX 01");
            if (n != track + 1) {
                const std::string expected = (track < 9 ? "0" : "") + std::to_string(track + 1);
                return at("TRACK " + std::string(w[1]) + " where TRACK " + expected + " belongs");
            }
            if (const std::string wrongCase = caseOf(w[2], kTrackModes, "the track mode"); !wrongCase.empty())
                return at(wrongCase);
            track = n;
            lastIndex = -1;
            hasStart = false;
        } else if (key == "INDEX") {
            if (track == 0) return at("INDEX before the first TRACK");
            const int n = w.size() > 1 ? number(w[1]).value_or(-1) : -1;
            const int t = w.size() > 2 ? time(w[2]).value_or(-1) : -1;
            if (n < 0 || t < 0) return at("INDEX wants a number and a time mm:ss:ff");
            if (n <= lastIndex) return at("INDEX " + std::string(w[1]) + " out of order");
            if (t < lastTime) return at("INDEX " + std::string(w[1]) + " earlier than the one before");
            if (n == 1) {
                if (t <= lastStart) return at("track " + std::to_string(track) + " starts where track " + std::to_string(track - 1) + " starts");
                hasStart = true;
                lastStart = t;
                starts.push_back(t);
            } else if (n > 1 && !hasStart) {
                return at("INDEX " + std::string(w[1]) + " before INDEX 01");
            }
            lastIndex = n;
            lastTime = t;
        } else if (key == "PREGAP" || key == "POSTGAP") {
            if (track == 0) return at(std::string(key) + " before the first TRACK");
            if (w.size() < 2 || !time(w[1])) return at(std::string(key) + " wants a time mm:ss:ff");
        }
    }
    if (track == 0) return std::unexpected("no TRACK");
    if (!hasStart) return std::unexpected("track " + std::to_string(track) + " has no INDEX 01");
    return starts;
}

std::string msfText(int sectors) {
    const Msf m = msfFromFrames(sectors);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m.minutes, m.seconds, m.frames);
    return text;
}

// libcdio ends the disc at the bin file's last whole sector, so a track that starts at or
// after it would end where it starts (or before). The first such track and why.
std::optional<std::string> binFileShortfall(const std::vector<int>& starts, std::uintmax_t binBytes) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uintmax_t from = static_cast<std::uintmax_t>(starts[i]) * kCdBytesPerSector;
        if (from + kCdBytesPerSector <= binBytes) continue;
        const std::string track = "track " + std::to_string(i + 1);
        if (binBytes <= from)
            return "its bin file ends before " + track + " starts at " + msfText(starts[i]) + " (byte " +
                   std::to_string(from) + "; the file holds " + std::to_string(binBytes) + " bytes)";
        return track + " is shorter than one sector: its bin file holds " + std::to_string(binBytes - from) +
               " bytes of it after " + msfText(starts[i]) + ", and a sector is " + std::to_string(kCdBytesPerSector);
    }
    return std::nullopt;
}

std::expected<Loaded, CdSourceError> openImage(const fs::path& cue) {
    const std::string name = platform::text::pathForDisplay(cue);
    auto fail = [&](const std::string& why) { return std::unexpected(CdSourceError{"disc image " + name + ": " + why}); };
    auto bytes = platform::files::readWholeFile(cue, kMaxCueBytes);
    if (!bytes) {
        switch (bytes.error().kind) {
        case platform::files::FileError::Kind::NotFound: return fail("no such file");
        case platform::files::FileError::Kind::NotAFile: return fail("not a file");
        case platform::files::FileError::Kind::TooLarge: return fail("too large for a cue sheet");
        default: return fail("cannot be read: " + bytes.error().message);
        }
    }
    const std::string text(bytes->begin(), bytes->end());

    // libcdio reads one bin file, named like the cue sheet. Check what the sheet names; when its
    // bin file has another name, show libcdio the pair under one name in a private folder.
    // Editors on other systems write one; libcdio takes the sheet for no cue sheet at all.
    if (text.starts_with("\xEF\xBB\xBF"))
        return fail("not a cue sheet libcdio can read (it starts with a UTF-8 byte-order mark)");
    const auto files = fileLines(text);
    if (files.empty()) return fail("not a cue sheet (no FILE line)");
    if (files.size() > 1) return fail("cue sheets with more than one FILE are not supported");
    const auto& [binName, binType] = files.front();
    if (binName.empty()) return fail("a FILE line without a file name");
    if (!equalsIgnoringCase(binType, "BINARY")) return fail("the FILE type must be BINARY (raw sectors), not " + binType);
    const fs::path bin = cue.parent_path() / binName;
    std::error_code ec;
    const fs::file_status binStatus = fs::status(bin, ec);
    if (binStatus.type() == fs::file_type::not_found) return fail("its bin file " + platform::text::pathForDisplay(bin) + " is missing");
    if (ec) return fail("its bin file " + platform::text::pathForDisplay(bin) + " cannot be read: " + ec.message());
    // A FIFO would hold libcdio's read until a writer came.
    if (!fs::is_regular_file(binStatus)) return fail("its bin file " + platform::text::pathForDisplay(bin) + " is not a regular file");

    const auto starts = cueSheetStarts(text);
    if (!starts) return fail("not a cue sheet libcdio can read (" + starts.error() + ")");
    const std::uintmax_t binBytes = fs::file_size(bin, ec);
    if (ec) return fail("its bin file " + platform::text::pathForDisplay(bin) + " cannot be read: " + ec.message());
    if (const auto shortfall = binFileShortfall(*starts, binBytes)) return fail(*shortfall);

    std::unique_ptr<Staging> staging;
    fs::path opened = cue;
    if (!fs::equivalent(bin, fs::path(cue).replace_extension(".bin"), ec)) {
        staging = std::make_unique<Staging>();
        std::string pattern = (platform::files::temporaryFolder() / "cdaudio-image-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return fail("cannot make a folder to read it from");
        staging->dir = pattern;
        opened = staging->dir / "disc.cue";
        if (!platform::files::writeFileAtomic(opened, text)) return fail("cannot stage it for reading");
        fs::create_symlink(fs::absolute(bin, ec), staging->dir / "disc.bin", ec);
        if (ec) return fail("cannot stage its bin file: " + ec.message());
    }

    detail::CdioLogCapture log;
    CdIo_t* cdio = cdio_open_cue(opened.string().c_str());
    if (!cdio) return fail(detail::withLog("not a cue sheet libcdio can read", log, opened.native()));
    auto toc = detail::tocFromCdio(cdio);
    if (!toc) {
        cdio_destroy(cdio);
        return fail(detail::withLog(toc.error(), log));
    }
    return Loaded{cdio, std::move(*toc), std::move(staging)};
}

}  // namespace

struct CdImageDrive::Disc {
    CdIo_t* cdio = nullptr;
    CdToc toc;
    std::unique_ptr<Staging> staging;  // declared after cdio: removed once libcdio let go of it
    ~Disc() {
        if (cdio) cdio_destroy(cdio);
    }
};

CdImageDrive::CdImageDrive(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return Clock::now(); };
    std::lock_guard lock(mutex_);
    if (!options_.images.empty()) {
        loadLocked(options_.images.front());
        nextImage_ = 1 % options_.images.size();
    }
}

CdImageDrive::~CdImageDrive() = default;

void CdImageDrive::loadLocked(const fs::path& cue) {
    disc_.reset();
    image_.clear();
    ++generation_;
    auto loaded = openImage(cue);
    if (!loaded) {
        lastError_ = loaded.error().message;
        std::fprintf(stderr, "cdaudio: %s\n", lastError_.c_str());
        return;
    }
    disc_ = std::make_unique<Disc>();
    disc_->cdio = loaded->cdio;
    disc_->toc = std::move(loaded->toc);
    disc_->staging = std::move(loaded->staging);
    image_ = cue;
    lastError_.clear();
}

void CdImageDrive::closeDoorLocked() {
    if (!doorOpen_) return;
    doorOpen_ = false;
    // The disc taken out when the door opened is replaced by the next image of the list,
    // unless one was inserted while the door stood open.
    if (!disc_ && !options_.images.empty()) {
        loadLocked(options_.images[nextImage_]);
        nextImage_ = (nextImage_ + 1) % options_.images.size();
    } else {
        ++generation_;
    }
}

void CdImageDrive::settleDoorLocked() {
    if (doorOpen_ && options_.autoCloseDoor.count() > 0 && options_.now() - openedAt_ >= options_.autoCloseDoor)
        closeDoorLocked();
}

CdMediaState CdImageDrive::media() {
    std::lock_guard lock(mutex_);
    settleDoorLocked();
    return {doorOpen_, !doorOpen_ && disc_ != nullptr, generation_};
}

std::expected<CdToc, CdSourceError> CdImageDrive::toc() {
    std::lock_guard lock(mutex_);
    if (doorOpen_ || !disc_) return std::unexpected(CdSourceError{"no disc"});
    return disc_->toc;
}

std::expected<void, CdSourceError> CdImageDrive::readAudio(std::int32_t lba, std::int32_t sectors,
                                                           std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    if (doorOpen_ || !disc_) return std::unexpected(CdSourceError{"no disc"});
    if (sectors <= 0 || lba < 0 || lba + sectors > disc_->toc.leadout() ||
        out.size() != static_cast<std::size_t>(sectors) * kCdSampleFramesPerSector * 2)
        return std::unexpected(CdSourceError{"read beyond the disc"});
    detail::CdioLogCapture log;
    if (cdio_read_audio_sectors(disc_->cdio, out.data(), lba, static_cast<std::uint32_t>(sectors)) !=
        DRIVER_OP_SUCCESS)
        return std::unexpected(CdSourceError{detail::withLog(
            "cannot read sectors " + std::to_string(lba) + ".." + std::to_string(lba + sectors - 1), log)});
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& s : out) s = static_cast<std::int16_t>(std::byteswap(static_cast<std::uint16_t>(s)));
    }
    return {};
}

std::expected<void, CdSourceError> CdImageDrive::openDoor() {
    std::lock_guard lock(mutex_);
    if (!doorOpen_) {
        doorOpen_ = true;
        openedAt_ = options_.now();
        disc_.reset();
        image_.clear();
        ++generation_;
    }
    return {};
}

std::expected<void, CdSourceError> CdImageDrive::closeDoor() {
    std::lock_guard lock(mutex_);
    closeDoorLocked();
    return {};
}

std::string CdImageDrive::description() const {
    std::lock_guard lock(mutex_);
    return image_.empty() ? std::string("disc image drive (empty)") : "disc image " + platform::text::pathForDisplay(image_);
}

std::expected<void, CdSourceError> CdImageDrive::insert(const fs::path& cue) {
    std::lock_guard lock(mutex_);
    loadLocked(cue);
    if (!disc_) return std::unexpected(CdSourceError{lastError_});
    return {};
}

void CdImageDrive::removeDisc() {
    std::lock_guard lock(mutex_);
    disc_.reset();
    image_.clear();
    lastError_.clear();
    ++generation_;
}

std::string CdImageDrive::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

fs::path CdImageDrive::currentImage() const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::expected<CdToc, CdSourceError> CdImageDrive::readToc(const fs::path& cue) {
    auto loaded = openImage(cue);
    if (!loaded) return std::unexpected(loaded.error());
    cdio_destroy(loaded->cdio);
    return std::move(loaded->toc);
}

}  // namespace platform::mci
