/*
 * Drives a MIDI jukebox. Play builds an order of lines from the list files, the programme band's
 * list, picked artists, a folder, or one chosen file, and an index walks through it. Each entry
 * may first play a reset file: resetPending_ records that the next end notice belongs to it, so
 * the same entry then starts its song. Back, Next and selection store jumpTarget_ and stop the
 * player, and the end notice picks the entry. The nesting Busy guard makes keys and notices be
 * ignored while an order is built or a notice is handled.
 */
#include "jukebox/playback.h"

#include "jukebox/file_names.h"
#include "jukebox/folder_listing.h"
#include "jukebox/list_line.h"
#include "jukebox/song_list.h"
#include "jukebox/text_util.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <ctime>
#include <system_error>

namespace jukebox {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    // The error_code overload makes a path that cannot be examined count as no file instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The file a list path (CP932) names: its folders as nativePath reaches them, its name found
// without regard to case by the bytes the list keeps, which a UTF-8 form of it would misread.
std::optional<fs::path> resolveFile(std::string_view listPath, platform::files::CaselessLookup* lookup) {
    // '/' is never the second byte of a CP932 character.
    const std::size_t slash = listPath.rfind('/');
    // The name is the bytes after the last '/', or the whole path when there is none; a path
    // ending in '/' has an empty name and finds nothing.
    const std::string name(slash == std::string_view::npos ? listPath : listPath.substr(slash + 1));
    if (name.empty()) return std::nullopt;
    const fs::path folder = slash == std::string_view::npos ? fs::path() : nativePath(listPath.substr(0, slash + 1));
    // The exact name is tried first, so the case-insensitive search runs only when it is absent.
    if (fs::path own = folder / name; isFile(own)) return own;
    const fs::path lookIn = folder.empty() ? fs::path(".") : folder;
    // A caller's lookup is used when given; the entry methods reset entryLookup_ and pass it for
    // the song and its companion files alike. Without one, findCaseInsensitive searches once. A
    // path with no folder is searched in ".".
    auto found = lookup ? lookup->find(lookIn, name) : platform::files::findCaseInsensitive(lookIn, name);
    // The match must itself be a regular file, so a folder whose name matches is refused.
    if (found && isFile(*found)) return found;
    return std::nullopt;
}

}  // namespace

std::string missingMidiFileMessage(std::string_view cp932Path) {
    return fileMessage("ＭＩＤＩファイル", pathShown(cp932Path), "がありません");
}

std::string openErrorMessage(OpenError error, std::string_view cp932Path) {
    const std::string path = pathShown(cp932Path);
    switch (error) {
    // NotFound gives the same text as a missing list entry.
    case OpenError::NotFound: return missingMidiFileMessage(cp932Path);
    case OpenError::Unreadable: return fileMessage("ＭＩＤＩファイル", path, "を読み込めません");
    case OpenError::NotPlayable: return fileMessage("ＭＩＤＩファイル", path, "は再生できない形式です");
    // Device errors fall through to the general MCI message, as does any value the switch does not
    // name.
    case OpenError::Device: break;
    }
    return std::string(kMciErrorMessage);
}

std::string listReadErrorMessage(const fs::path& file, platform::files::FileError::Kind kind) {
    // Only NotFound says the file is absent; every other kind is reported as unreadable.
    return fileMessage("リストファイル", platform::text::pathForDisplay(file.native()),
                       kind == platform::files::FileError::Kind::NotFound ? "がありません" : "を読み込めません");
}

std::string_view resetFileName(int sendrst) {
    // SENDRST 1, 2 and 3 each name a reset file; any other value gives an empty name, which
    // SendResetFile takes as "send no reset file".
    switch (sendrst) {
    case 1: return "TONEK_GM.MID";
    case 2: return "TONEK_GS.MID";
    case 3: return "TONEK_88.MID";
    default: return {};
    }
}

std::optional<fs::path> findSongFile(std::string_view listPath, platform::files::CaselessLookup* lookup) {
    return resolveFile(listPath, lookup);
}

bool IsSmfFile(const fs::path& path) {
    // Only the first four bytes are read; a shorter or unreadable file fails, and the rest must
    // match the Standard MIDI File header tag "MThd".
    const auto head = platform::files::readFileHead(path, 4);
    return head && std::string_view(reinterpret_cast<const char*>(head->data()), head->size()) == "MThd";
}

std::string songPathShown(std::string_view listPath) {
    const auto file = findSongFile(listPath);
    // A song that cannot be found is shown by its list text instead of a resolved path.
    return file ? platform::text::pathForDisplay(file->native()) : pathShown(listPath);
}

std::optional<fs::path> companionFile(std::string_view listPath, std::string_view extension,
                                      platform::files::CaselessLookup* lookup) {
    // Only the file name's own extension goes: a dot in a folder name is part of the folder. A
    // '.' is never the second byte of a CP932 character.
    fs::path candidate{std::string(listPath)};
    // Only the last component's extension is replaced, e.g. "A.B/SONG.MID" with ".TXT" gives
    // "A.B/SONG.TXT"; a name without an extension gets it appended.
    candidate.replace_extension(std::string(extension));
    return resolveFile(candidate.native(), lookup);
}

std::optional<fs::path> orderLineCompanion(std::string_view orderLine, std::string_view extension) {
    const std::string_view path = viewListLine(orderLine).path;
    // The line's path field is used; a line with no path field, such as a folder-mode path, is
    // taken whole.
    return companionFile(path.empty() ? orderLine : path, extension);
}

// Marks a stretch of work during which keys and notices are ignored; nests.
class Playback::Busy {
public:
    // The previous flag is kept and restored by the destructor, so an inner guard ending does not
    // clear an outer one.
    explicit Busy(Playback& p) : p_(p), was_(p.busy_) { p_.busy_ = true; }
    ~Busy() { p_.busy_ = was_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Playback& p_;
    bool was_;
};

Playback::Playback(PlaybackContext context) : c_(std::move(context)) {
    // Defaults when the context supplies none: the hour comes from local time through localtime_r,
    // and random sources are seeded from the clock.
    if (!c_.currentHour)
        c_.currentHour = [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local.tm_hour;
        };
    if (!c_.newRandom)
        c_.newRandom = [] { return std::make_unique<SeededRandom>(SeededRandom::fromClock()); };
    // This source serves until the first Play, which replaces it with a new one.
    random_ = c_.newRandom();
}

void Playback::ShowStatus(std::string_view cp932, StatusKind kind) { c_.view.showStatus(statusText(cp932), kind); }

void Playback::notice(std::string_view utf8) { c_.view.showStatus(std::string(utf8), StatusKind::Notice); }

void Playback::resetVolume() {
    // The reset needs AUTOVOL 1 and a volume control that was found.
    if (c_.settings.AUTOVOL == 1 && c_.volume && c_.volume->found()) c_.volume->resetToReference();
}

int Playback::currentBand() const {
    return CurrentBandList(c_.settings.TIMBAND, c_.settings.PROGRM, c_.currentHour());
}

bool Playback::modeChangeAllowed() {
    // A mode change is allowed only while no file is open or the open one is stopped.
    return !c_.player.isOpen() || c_.player.mode() == PlayerMode::Stopped;
}

// ---- transport keys ----

void Playback::PlaySpeedButtonClick() {
    if (!busy_) play();
}

void Playback::PauseSpeedButtonClick() {
    if (!busy_) pause();
}

void Playback::StopSpeedButtonClick() {
    if (!busy_) stop();
}

void Playback::BackSpeedButtonClick() {
    // Back works only while a song plays and the index is past the first entry. The stop makes the
    // end notice play the target.
    if (busy_ || c_.player.mode() != PlayerMode::Playing || playIndex_ <= 0) return;
    jumpTarget_ = playIndex_ - 1;
    c_.player.stop();  // the end notice plays the target
}

void Playback::NextSpeedButtonClick() {
    if (!busy_) next();
}

void Playback::next() {
    // Next works only while playing and before the last entry.
    if (c_.player.mode() != PlayerMode::Playing || playIndex_ >= count() - 1) return;
    jumpTarget_ = playIndex_ + 1;
    c_.player.stop();
}

void Playback::SelectEntry(int index) {
    if (busy_ || order_.empty()) return;
    // The index is clamped into the order, e.g. 9 in a five-entry order becomes 4.
    index = std::clamp(index, 0, count() - 1);
    switch (c_.player.mode()) {
    case PlayerMode::Playing:
        jumpTarget_ = index;
        c_.player.stop();
        break;
    case PlayerMode::Paused:
        // The paused song is not stopped; the end notice ignores ends while paused_ is set, so the
        // target is taken when a song ends after resuming.
        jumpTarget_ = index;  // follows the paused song
        break;
    default:
        // When nothing plays, only the index moves.
        playIndex_ = index;
        break;
    }
}

void Playback::play() {
    // Play does nothing while playing and resumes when paused. Otherwise it starts over under
    // Busy: index 0, a fresh random source and an empty order rebuilt for PLAYMOD.
    const PlayerMode mode = c_.player.mode();
    if (mode == PlayerMode::Playing) return;
    if (mode == PlayerMode::Paused) {
        pause();  // resumes
        return;
    }
    Busy busy(*this);
    playIndex_ = 0;
    resetPending_ = false;
    jumpTarget_.reset();
    random_ = c_.newRandom();
    order_.clear();

    bool started = false;
    switch (c_.settings.PLAYMOD) {
    case 0:
    case 1:
    case 2:
        // The entry is tried only if the lists were read.
        started = buildPlayOrder(c_.settings.PLAYMOD) && PlayListEntry(false);
        break;
    case 3:
        // Programme mode plays the list of the band holding the current hour; the end notice
        // compares this number to detect a band change.
        orderListNo_ = currentBand();
        started = buildPlayOrder(orderListNo_) && PlayListEntry(false);
        break;
    case 4:
        if (c_.dialogs) {
            // If the dialog is absent or gives nothing, order_ stays empty, PlayListEntry returns
            // false and nothing starts.
            if (auto order = c_.dialogs->pickArtists()) setOrder(std::move(*order));
        }
        started = PlayListEntry(true);
        break;
    default:
        // Mode 5 and any PLAYMOD above it take the folder path.
        prepareEasyList();
        started = PlayEasyEntry();
        break;
    }
    // A failed start leaves the labels and the play-list window as they were.
    if (!started) return;

    c_.view.setPlayLabel(LabelColour::Lime);
    c_.view.setPauseLabel(LabelColour::Teal);
    paused_ = false;
    single_ = false;
    if (c_.playList) {
        // The window is placed only when both saved coordinates are known.
        if (c_.positions.VIWHPOS != kNoPosition && c_.positions.VIWVPOS != kNoPosition)
            c_.playList->place(c_.positions.VIWHPOS, c_.positions.VIWVPOS, c_.positions.VIWSIZE);
        if (c_.settings.INTLOCK == 1) c_.playList->showWindow();
    }
}

void Playback::pause() {
    // Pause toggles: playing pauses, paused resumes, any other mode is ignored.
    switch (c_.player.mode()) {
    case PlayerMode::Playing:
        c_.view.setPauseLabel(LabelColour::Yellow);
        c_.player.pause();
        paused_ = true;
        break;
    case PlayerMode::Paused:
        c_.view.setPauseLabel(LabelColour::Teal);
        c_.player.resume();
        paused_ = false;
        break;
    default:
        break;
    }
}

void Playback::stop() {
    const PlayerMode mode = c_.player.mode();
    // Volume is reset only when a song was under way.
    if (mode == PlayerMode::Playing || mode == PlayerMode::Paused) resetVolume();
    // Closed in any mode: a notice of an earlier stop (Next, Back) still on its way must not
    // start another song after Stop.
    if (c_.player.isOpen()) {
        c_.player.stop();
        c_.player.close();
    }
    c_.view.setPlayLabel(LabelColour::Teal);
    c_.view.setPauseLabel(LabelColour::Teal);
    c_.view.clearStatus();
    paused_ = false;
    single_ = false;
    jumpTarget_.reset();
    c_.introTimer.setEnabled(false);
    c_.openTimer.setEnabled(false);
    if (c_.playList) c_.playList->hideAndClear();
}

// ---- building the order ----

void Playback::setOrder(PlayOrder order) {
    // Order lines keep their list bytes for file lookup; only the window's copies go through
    // toUtf8.
    order_ = std::move(order.lines);
    if (c_.playList) {
        std::vector<std::string> lines;
        lines.reserve(order.display.size());
        for (const std::string& line : order.display) lines.push_back(platform::text::toUtf8(line));
        c_.playList->setLines(lines);
    }
}

bool Playback::buildPlayOrder(int n) {
    // The notice is shown and messages run before the lists are read, so it can appear first.
    notice(kPreparingNotice);
    c_.view.letMessagesRun();
    ListText lists[2];
    for (int list = 0; list < 2; ++list) {
        // Only the lists the pool needs are read: n = 0 reads list 0, n = 1 reads list 1, n = 2
        // reads both.
        if (n != 2 && n != list) continue;
        const fs::path& folder = list == 0 ? c_.folders.ListFileFolder0 : c_.folders.ListFileFolder1;
        const fs::path file = fileIn(folder, listFileName(list));
        auto lines = readListFile(file);
        if (!lines) {
            c_.view.errorBox(listReadErrorMessage(file, lines.error().kind));
            // A list that cannot be read stops Play with order_ left empty.
            return false;
        }
        lists[list] = std::move(*lines);
    }
    PlayOrder order = BuildPlayOrder(n, lists[0], lists[1], c_.settings.RNDMODE, *random_);
    // Bad lines are reported before the order is moved into setOrder.
    reportBadLines(lists, order.skippedLines);
    setOrder(std::move(order));
    orderListNo_ = n;
    c_.view.letMessagesRun();
    return true;
}

void Playback::reportBadLines(const ListText (&lists)[2], const std::array<BadLines, 2>& bad) {
    // The lines stay in the list file; its bad-line file shows the user which they are. Play
    // finds them again each time: they are recorded and reported when the list's text is new,
    // and the report never waits for the user, so neither Play nor auto start stops at it.
    for (int list = 0; list < 2; ++list) {
        if (bad[list].empty()) continue;
        // A hash of the list's bytes records which text was reported. Playing the same text again
        // reports nothing, while any edit that leaves bad lines reports again.
        const std::size_t text = std::hash<std::string_view>{}(lists[list].bytes());
        if (reportedBadLines_[static_cast<std::size_t>(list)] == text) continue;
        reportedBadLines_[static_cast<std::size_t>(list)] = text;
        const fs::path file = fileIn(c_.folders.ProgramFolder, badLineFileName(list));
        c_.view.report(recordBadLines(file, lists[list], bad[list]) ? badLinesRecordedMessage(list)
                                                                     : badLinesNotRecordedMessage(list));
    }
}

void Playback::prepareEasyList() {
    // A configured EASYDIR wins; otherwise the folder dialog is asked, and an empty choice
    // cancels.
    std::string folder = c_.settings.EASYDIR;
    if (folder.empty() && c_.dialogs) {
        if (auto chosen = c_.dialogs->chooseFolder(); chosen && !chosen->empty()) folder = withFinalSlash(*chosen);
    }
    if (folder.empty()) {
        notice(kPlayCancelledNotice);
        return;
    }
    notice(kPreparingNotice);
    c_.view.letMessagesRun();
    auto entries = listFolder(folder);
    // A folder that cannot be listed is handled as one with no entries.
    EasyList easy = PrepareEasyList(folder, entries ? *entries : std::vector<std::string>{}, c_.settings.RNDMODE, *random_);
    if (easy.status == EasyList::Status::NoFiles) notice(kNoFilesNotice);
    // The order is set even when empty; PlayEasyEntry then finds no entry and Play does not start.
    setOrder(std::move(easy.order));
    c_.view.letMessagesRun();
}

// ---- one entry ----

void Playback::afterEntryStarted(std::string_view caption) {
    c_.view.showModeLabel();
    if (c_.playList) {
        c_.playList->setCaption(std::string(caption));
        c_.playList->setCurrent(playIndex_);
    }
}

bool Playback::PlayListEntry(bool artists) {
    if (artists) c_.view.letMessagesRun();
    // With CYCMODE 1 an index past the end wraps to 0; otherwise it returns false, which the end
    // notice turns into a stop.
    if (c_.settings.CYCMODE == 1 && playIndex_ >= count()) playIndex_ = 0;
    if (playIndex_ >= count()) return false;
    const PlayListLine line = splitListLine(order_[static_cast<std::size_t>(playIndex_)]);
    // A fresh lookup per entry is shared by the song and its companion-file searches.
    entryLookup_ = {};
    if (!findSongFile(line.path, &entryLookup_)) {
        ShowStatus(line.name, StatusKind::Error);
        c_.view.message(missingMidiFileMessage(line.path));
        return false;
    }
    // StartSong may only have started the reset file, with resetPending_ set.
    if (!StartSong(line.path, line.vol)) {
        ShowStatus(line.name, StatusKind::Error);
        return false;
    }
    // While a reset file plays, its "No." notice stays and the title waits for the song.
    if (!resetPending_) ShowStatus(line.name, StatusKind::Title);
    afterEntryStarted(viewCaption(c_.settings.PLAYMOD, orderListNo_, c_.settings.RNDMODE, c_.settings.CYCMODE, order_.size()));
    return true;
}

bool Playback::PlayEasyEntry() {
    if (c_.settings.CYCMODE == 1 && playIndex_ >= count()) playIndex_ = 0;
    if (playIndex_ >= count()) return false;
    const std::string path = order_[static_cast<std::size_t>(playIndex_)];
    const std::string name = fileNameOf(path);
    entryLookup_ = {};
    if (!findSongFile(path, &entryLookup_)) {
        ShowStatus(name, StatusKind::Error);
        c_.view.message(missingMidiFileMessage(path));
        return false;
    }
    if (!StartSong(path, "0")) {
        ShowStatus(name, StatusKind::Error);
        return false;
    }
    // The 1-based number is appended, e.g. index 2 shows " /No.3".
    if (!resetPending_) ShowStatus(name + " /No." + std::to_string(playIndex_ + 1), StatusKind::Title);
    afterEntryStarted(viewCaption(5, orderListNo_, c_.settings.RNDMODE, c_.settings.CYCMODE, order_.size()));
    return true;
}

void Playback::playSingleFile(std::string path) {
    if (busy_) return;
    Busy busy(*this);
    // stop closes any open player and clears single_ and jumpTarget_ before the one-path order
    // replaces the old order.
    stop();
    order_.assign(1, std::move(path));
    resetPending_ = false;
    playIndex_ = 0;
    PlaySingleFile();
}

void Playback::PlaySingleFile() {
    if (order_.empty()) return;
    // Clamping keeps the index inside the one-entry order.
    const std::string path = order_[static_cast<std::size_t>(std::clamp(playIndex_, 0, count() - 1))];
    const std::string name = fileNameOf(path);
    entryLookup_ = {};
    if (!findSongFile(path, &entryLookup_)) {
        ShowStatus(name, StatusKind::Error);
        c_.view.message(std::string(kSingleFileMissingMessage));
        return;
    }
    c_.view.setPlayLabel(LabelColour::Lime);
    // single_ makes the end notice stop, or start the file after its reset file, instead of
    // advancing.
    single_ = true;
    c_.view.letMessagesRun();
    if (StartSong(path, "0")) {
        if (c_.playList) {
            c_.playList->setCaption(std::string(kSinglePlayCaption));
            c_.playList->setLines({songPathShown(path)});
        }
        if (!resetPending_) ShowStatus(name, StatusKind::Title);
    } else {
        ShowStatus(name, StatusKind::Error);
    }
}

bool Playback::StartSong(const std::string& path, std::string_view vol) {
    // Two passes per entry. The first sends the reset file and, if one is playing, returns true at
    // once. The end notice calls again with resetPending_ set, which is cleared and the song
    // proper starts.
    if (resetPending_) {
        resetPending_ = false;  // the reset file has just ended
    } else {
        if (!SendResetFile()) return false;
        if (resetPending_) return true;  // the song starts when the reset file's end is notified
    }
    if (c_.settings.AUTOVOL == 1 && c_.volume && c_.volume->found()) c_.volume->applySongOffset(vol);

    // The found file is preferred; a path not found falls back to its nativePath form, which the
    // header check then tests.
    const fs::path file = findSongFile(path, &entryLookup_).value_or(nativePath(path));
    if (!IsSmfFile(file)) {
        c_.view.message(std::string(kNotPlayableMessage));
        return false;
    }
    c_.player.setFileName(file);
    // Notification is switched on only after a successful open, just before play.
    c_.player.setNotify(false);
    if (auto opened = c_.player.open(); !opened) {
        c_.view.errorBox(openErrorMessage(opened.error(), path));
        return false;
    }
    c_.player.setNotify(true);
    c_.player.play();
    if (c_.player.error() != 0) {
        StopOnMciError();
        return false;
    }
    // The interval is in milliseconds, e.g. 10 intro seconds give 10000.
    c_.introTimer.setInterval(introSeconds_ * 1000);
    // The document keys follow whether a .TXT or .DOC file with the song's name exists.
    if (c_.playList)
        c_.playList->enableDocumentKeys(companionFile(path, ".TXT", &entryLookup_).has_value(),
                                        companionFile(path, ".DOC", &entryLookup_).has_value());
    return true;
}

bool Playback::SendResetFile() {
    const std::string_view name = resetFileName(c_.settings.SENDRST);
    // Returns false only when the player reports an error after play; no configured name, a
    // missing file or a failed open all go on without a reset file.
    if (name.empty()) {
        resetPending_ = false;
        return true;
    }
    // A reset file that is missing or cannot be opened is left out: the song plays without it.
    auto file = platform::files::findCaseInsensitive(c_.resetFolder, name);
    if (!file) {
        resetPending_ = false;
        return true;
    }
    c_.player.setFileName(*file);
    c_.player.setNotify(false);
    if (!c_.player.open()) {
        resetPending_ = false;
        return true;
    }
    c_.player.setNotify(true);
    c_.player.play();
    if (c_.player.error() != 0) {
        StopOnMciError();
        resetPending_ = false;
        return false;
    }
    // The notice numbers the entry from 1 while its reset file plays.
    notice(".. No." + std::to_string(playIndex_ + 1));
    // Messages are run for the first entry only.
    if (playIndex_ == 0) c_.view.letMessagesRun();
    resetPending_ = true;
    return true;
}

void Playback::StopOnMciError() {
    // Closes the player and clears the play state and timers, then shows the MCI message.
    c_.player.stop();
    c_.player.close();
    c_.view.setPlayLabel(LabelColour::Teal);
    c_.view.setPauseLabel(LabelColour::Teal);
    paused_ = false;
    single_ = false;
    jumpTarget_.reset();
    c_.introTimer.setEnabled(false);
    c_.openTimer.setEnabled(false);
    if (c_.playList) c_.playList->hideAndClear();
    c_.view.message(std::string(kMciErrorMessage));
}

// ---- notices and timers ----

void Playback::MediaPlayer1Notify() {
    if (busy_) return;
    const PlayerMode mode = c_.player.mode();
    // Only ends are handled: a player still playing, or paused by the user (paused_), is left
    // alone.
    if ((mode != PlayerMode::Stopped && mode != PlayerMode::Paused) || paused_) return;
    Busy busy(*this);
    c_.player.close();
    // In single-file mode a pending reset file means the chosen file starts now; any other end
    // stops.
    if (single_) {
        jumpTarget_.reset();
        if (resetPending_) PlaySingleFile();  // the reset file ended: now the chosen file
        else stop();
        return;
    }
    resetVolume();
    // PLAYMOD values above 5 have no continuation, so playback stops.
    if (c_.settings.PLAYMOD > 5) {
        stop();
        return;
    }
    if (jumpTarget_) {
        // Back, Next or SEL: the entry asked for, from its own reset file.
        playIndex_ = std::clamp(*jumpTarget_, 0, std::max(count() - 1, 0));
        jumpTarget_.reset();
        resetPending_ = false;
    } else if (!resetPending_) {
        ++playIndex_;  // after a reset file the same entry plays now
    }
    switch (c_.settings.PLAYMOD) {
    case 3:
        // The band is checked at every song end: if the hour now falls in another band, Play
        // rebuilds the order for it.
        if (currentBand() != orderListNo_) {
            stop();
            play();  // a new order for the new band, from its first song
        } else if (!PlayListEntry(false)) {
            stop();
        }
        break;
    case 4:
        if (!PlayListEntry(true)) stop();
        break;
    case 5:
        if (!PlayEasyEntry()) stop();
        break;
    default:
        if (!PlayListEntry(false)) stop();
        break;
    }
}

void Playback::IntroTimerTimer() {
    // Intro mode: when the interval runs out, the next entry starts, and after the last entry
    // playback stops with a notice.
    if (busy_) return;
    if (playIndex_ < count() - 1) {
        // The zero interval silences the timer until StartSong sets it again.
        c_.introTimer.setInterval(0);  // silent until the next song start sets it again
        next();
    } else {
        stop();
        notice(kIntroPlayEndNotice);
    }
}

void Playback::OpenTimerTimer() {
    // The timer fires once, then acts as the Play key, so it does nothing while busy.
    c_.openTimer.setEnabled(false);
    PlaySpeedButtonClick();
}

}  // namespace jukebox
