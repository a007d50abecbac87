/*
 * Carries out the play control on the window thread: playFile stops what plays and waits for the
 * stop, then play_file picks a route by the path's extension (compile MML, convert MIDI or RCP
 * through convertMidi, or hand WAVE files to the media device) before playSong starts the
 * streamer. Every announced state change goes through setState so the windows hear it. stopFlag_
 * is shared with the streamer and the WAVE writer: stop sets it, and waitForStopped pumps window
 * messages until the output clears it. Files a conversion created are kept in converted_ and
 * removed by tidyConverted when that play stops.
 */
#include "synth/app/player.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "synth/app/main_layout.h"

#include <algorithm>
#include <chrono>

namespace synth::app {

bool hasExtension(std::string_view path, std::string_view lowerExtension) {
    // A path shorter than the extension cannot end with it.
    if (path.size() < lowerExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - lowerExtension.size());
    std::string upper(lowerExtension);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    // Only the all-lower and all-upper forms match: "SONG.FM" matches "fm", "song.Fm" does not.
    return tail == lowerExtension || tail == upper;
}

std::string replaceExtension(std::string_view path, std::size_t oldLength, std::string_view extension) {
    // min keeps an oversized oldLength from underflowing: it then drops the whole path. Example:
    // "song.mml", 3, "doc" gives "song.doc".
    std::string out(path.substr(0, path.size() - std::min(oldLength, path.size())));
    out += extension;
    return out;
}

namespace {

namespace fs = std::filesystem;

bool fileExists(const fs::path& path) {
    std::error_code error;
    // symlink_status with an error code never throws; a failure gives a status that exists()
    // reports as false.
    return fs::exists(fs::symlink_status(path, error));
}

// `path` itself, or the entry of its folder whose name matches it ignoring case.
fs::path foundIgnoringCase(const fs::path& path) {
    // When no entry matches, the path is returned unchanged, so callers always get a path to try.
    return platform::files::findCaseInsensitive(path.parent_path(), path.filename().string()).value_or(path);
}

// The status line naming the voice-definition file, as the windows show a path.
std::string usingLine(const fs::path& cfg) { return "Using : " + platform::text::pathForDisplay(cfg.native()); }

}  // namespace

Player::Player(PlayerSettings s, std::filesystem::path dataFolder)
    : clockMs([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }),
      settings(std::move(s)),
      dataFolder_(std::move(dataFolder)),
      converters_(std::make_unique<InProcessConverters>()) {}

Player::~Player() {
    // The streamer closes the device in its destructor; it must go before the device. The windows
    // may be gone already: its shut-down tells them nothing.
    if (streamer_) streamer_->keyTimerStart = streamer_->keyTimerStop = nullptr;
    streamer_.reset();
}

void Player::attach(PlayerUi& ui, std::unique_ptr<WaveDevice> device, std::unique_ptr<SongRenderer> streamRenderer,
                    std::unique_ptr<SongRenderer> writerRenderer) {
    // The old streamer refers to the device and renderer about to be replaced, so it goes first.
    streamer_.reset();
    ui_ = &ui;
    device_ = std::move(device);
    streamRenderer_ = std::move(streamRenderer);
    writerRenderer_ = std::move(writerRenderer);
    streamer_ = std::make_unique<WaveStreamer>(*device_, *streamRenderer_, ui, stopFlag_, settings.programMode);
    streamer_->keyTimerStart = [this] { ui_->keyTimer(true); };
    streamer_->keyTimerStop = [this] { ui_->keyTimer(false); };
    // Both loading paths show the title and tell the keyboard display before the voices are read.
    const auto songRead = [this](const SongImage& song) {
        // A song without a title still gets a line, "Title : None".
        titleLine = platform::text::toUtf8(song.title ? "Title : " + *song.title : std::string("Title : None"));
        ui_->redrawViewer();
        ui_->songLoaded(song);
    };
    streamRenderer_->onSongRead = songRead;
    writerRenderer_->onSongRead = songRead;
}

std::string Player::viewerStatusLine() const {
    // While something plays, the viewer names playingPath_, which a later pick in the dialog or
    // list does not change.
    if (state_ == PlayState::PlayingSong || state_ == PlayState::PlayingConverted || state_ == PlayState::PlayingWave)
        return "File  : " + platform::text::pathForDisplay(playingPath_);
    return statusLine;
}

std::filesystem::path Player::voiceDefinitionPath() const {
    // moduleMaker 1 selects "kvxgs.cfg"; every other value selects "kvx.cfg".
    const char* name = settings.moduleMaker == 1 ? "kvxgs.cfg" : "kvx.cfg";
    return platform::files::findCaseInsensitive(dataFolder_, name).value_or(dataFolder_ / name);
}

std::optional<std::string> readViewerText(const std::filesystem::path& path) {
    const auto bytes = platform::files::readFileHead(path, MessageBuffer::kCapacity);
    // An unreadable file gives nullopt, which read_text_file turns into 1 with an empty msgbuf.
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // The buffer is a C string: it ends at the first NUL.
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

int Player::read_text_file(const std::filesystem::path& path) {
    const auto text = readViewerText(path);
    if (!text) {
        msgbuf.clear();
        return 1;
    }
    msgbuf.set(*text);
    return 0;
}

void Player::setState(PlayState state) {
    state_ = state;
    // ui_ is null before attach, so the state can change without a window to tell.
    if (ui_) ui_->playStateChanged(state);
}

void Player::stop() {
    if (state_ == PlayState::Idle) return;
    // The flag stays set until the output or mediaNotice clears it; idle() is false meanwhile.
    stopFlag_ = 1;
    if (state_ == PlayState::PlayingWave) {
        // The device's notice finishes the stop.
        if (media_) media_->close();
        return;
    }
    // Files made for a converted song are tidied before the state leaves PlayingConverted, since
    // converted_ names only that play's files.
    if (state_ == PlayState::PlayingConverted) tidyConverted();
    setState(PlayState::Idle);
}

void Player::tidyConverted() {
    std::error_code error;
    // keepFiles 0 removes a song file the conversion created; keepFiles 2 removes the MIDI file
    // instead; any other value removes neither. Errors are ignored.
    if (settings.keepFiles == 0 && !converted_.song.empty()) fs::remove(converted_.song, error);
    if (settings.keepFiles == 2 && !converted_.midi.empty()) fs::remove(converted_.midi, error);
    converted_ = {};
}

void Player::mediaNotice() {
    // A notice of a device already finished with (a stop that gave up waiting) changes nothing.
    if (state_ != PlayState::PlayingWave) return;
    if (media_) media_->close();
    stopFlag_ = 0;
    setState(PlayState::Idle);
}

bool Player::stopForCommand() {
    stop();
    // With no writer running, stop alone ends what was playing and the command goes on.
    if (!writing_) return true;
    // The writer clears the stop flag only when control returns to it: waiting for the flag here
    // would wait for ever.
    stopFlag_ = 1;
    return false;
}

void Player::waitForStopped() {
    ui_->pumpUntil([this] {
        // Done when the streamer has cleared the flag or is not running, and no WAVE file still
        // waits for its notice.
        return (stopFlag_ == 0 || !streamer_->active()) && state_ != PlayState::PlayingWave;
    });
    // A device that never sent its notice: finish the stop here.
    if (state_ == PlayState::PlayingWave) mediaNotice();
    // Cleared in any case, so the next play starts without a pending stop.
    stopFlag_ = 0;
}

bool Player::playSong(const std::string& songPath) {
    StreamRequest r;
    r.song = songPath;
    r.pattern1 = settings.voicePattern1;
    r.pattern2 = settings.voicePattern2;
    r.rateIndex = settings.playRate;
    // playPan 0 gives 2 channels, 1 gives 1.
    r.channels = 2 - settings.playPan;
    r.effect = settings.playEffect;
    r.fadeSpeed = settings.playFadeSpeed;
    r.loops = settings.playLoops;
    if (streamer_->play_start(r) != 0) return false;
    // The title the renderer read replaces the one set by onSongRead.
    titleLine = platform::text::toUtf8(streamRenderer_->titleLine());
    return true;
}

void Player::playFile(const std::string& path) {
    if (!ui_) return;
    if (!stopForCommand()) return;
    currentPath = path;
    playingPath_ = path;
    // An empty path only stops and redraws; nothing starts.
    if (path.empty()) {
        ui_->redrawViewer();
        return;
    }
    waitForStopped();
    play_file();
    ui_->redrawViewer();
}

void Player::readCompanionText() {
    // "a.fm" drops 2 letters and "a.mid" 3, both giving the companion "a.doc".
    const std::size_t extension = hasExtension(currentPath, "fm") ? 2 : 3;
    read_text_file(foundIgnoringCase(replaceExtension(currentPath, extension, "doc")));
}

void Player::play_file() {
    const auto redraw = [this] { ui_->redrawViewer(); };
    const fs::path cfg = voiceDefinitionPath();
    if (hasExtension(currentPath, "mml")) {
        statusLine = usingLine(cfg);
        msgbuf.clear();
        fs::path song;
        const int result = converters_->compileMml(currentPath, cfg, msgbuf, song);
        ui_->redrawViewer();
        if (result != 0) return;
        readCompanionText();
        // Set directly, without telling the windows: they hear only of a start that succeeded.
        state_ = PlayState::Idle;
        if (playSong(song.string())) setState(PlayState::PlayingSong);
    } else if (hasExtension(currentPath, "fm")) {
        readCompanionText();
        state_ = PlayState::Idle;
        if (playSong(currentPath)) setState(PlayState::PlayingSong);
    } else if (hasExtension(currentPath, "mid")) {
        statusLine = usingLine(cfg);
        msgbuf.clear();
        // The wait cursor is turned off inside convertMidi, on success and failure alike.
        ui_->waitCursor(true);
        const auto song = convertMidi(currentPath, true);
        if (!song) return;
        readCompanionText();
        if (playSong(song->string())) setState(PlayState::PlayingConverted);
    } else if (hasExtension(currentPath, "wav")) {
        readCompanionText();
        playWave();
    } else if (hasExtension(currentPath, "rcp")) {
        statusLine = usingLine(cfg);
        msgbuf.clear();
        ui_->waitCursor(true);
        // Checked before converting: a MIDI file that already existed is the user's and is never
        // marked deletable.
        const fs::path expected = midiPathOfRcp(currentPath);
        const bool existed = fileExists(expected);
        fs::path midi;
        if (converters_->rcpToMid(currentPath, msgbuf, redraw, midi) != 0) {
            ui_->waitCursor(false);
            ui_->redrawViewer();
            return;
        }
        // The RCP file itself is never deleted; the MIDI file made from it only when it is new.
        const auto song = convertMidi(midi, !existed && midi == expected);
        if (!song) return;
        readCompanionText();
        if (playSong(song->string())) setState(PlayState::PlayingConverted);
    }
}

std::optional<std::filesystem::path> Player::convertMidi(const std::filesystem::path& midi, bool midiDeletable) {
    // Cleared first, so a failed conversion leaves nothing for tidyConverted to remove.
    converted_ = {};
    const fs::path expected = songPathOfMidi(midi);
    const bool existed = fileExists(expected);
    fs::path song;
    const int result = converters_->midToFm(midi, voiceDefinitionPath(), settings, msgbuf,
                                            [this] { ui_->redrawViewer(); }, song);
    ui_->waitCursor(false);
    ui_->redrawViewer();
    if (result != 0) return std::nullopt;
    // An older song file that the conversion replaced is the user's: it is never deleted.
    if (!existed && song == expected) converted_.song = song;
    if (midiDeletable) converted_.midi = midi;
    return song;
}

void Player::playWave() {
    // The state is set before opening so that a failure passes through PlayingWave and back to
    // Idle, and the windows see both changes.
    setState(PlayState::PlayingWave);
    // With no media device, every WAVE file ends in the "Can't Play!" box.
    bool started = media_ && media_->open(currentPath);
    if (started && !media_->play()) {
        media_->close();
        started = false;
    }
    if (started) return;
    ui_->show(BoxIcon::Error, "Can't Play!", "");
    setState(PlayState::Idle);
}

void Player::bufferDone() {
    switch (streamer_->play_refill()) {
    case RefillResult::GoOn: break;
    case RefillResult::Stopped:
        stop();
        // A stop reported by the output completes here, so waitForStopped's wait ends.
        stopFlag_ = 0;
        break;
    case RefillResult::Ended: next_song(); break;
    }
    ui_->redrawViewer();
}

void Player::next_song() {
    stop();
    // The flag is cleared after stop so the next song's play does not start with a pending stop.
    stopFlag_ = 0;
    // Mode 1 never ends here: the wave output restarts the song itself.
    if (settings.programMode != 2 && settings.programMode != 3) return;
    Album* album = albums.album(albums.currentAlbum);
    if (!album || album->files.empty()) return;
    const int count = static_cast<int>(album->files.size());
    int next = album->currentFile + 1;
    // Mode 2 plays in order and stops after the last file.
    if (settings.programMode == 2 && next >= count) return;
    // Mode 3 picks at random from the clock, possibly the same file again: clockMs 1234567 with 5
    // files gives index 2.
    if (settings.programMode == 3) next = static_cast<int>(clockMs() % count);
    album->currentFile = next;
    ui_->currentFileChanged();
    playFile(album->files[static_cast<std::size_t>(next)]);
}

bool Player::beginConversion(std::string_view pattern) {
    if (!stopForCommand()) return false;
    const auto chosen = ui_->openDialog(pattern);
    if (!chosen) return false;
    currentPath = *chosen;
    // The folder keeps its trailing slash: "/music/a.mid" stores "/music/" for the next dialog.
    if (const auto slash = currentPath.rfind('/'); slash != std::string::npos)
        settings.openFolder = currentPath.substr(0, slash + 1);
    // The wait comes after the dialog, so a cancelled dialog leaves the stop to finish by itself.
    waitForStopped();
    return true;
}

void Player::beginLog(bool withStatus) {
    if (withStatus) statusLine = usingLine(voiceDefinitionPath());
    msgbuf.clear();
    titleLine.clear();
    ui_->showViewer();
}

void Player::convert(int command) {
    if (!ui_) return;
    // Commands 120 and 121 open "*.mml" and "*.mid"; every other command opens "*.rcp".
    const char* pattern = command == cmd::kMmlToFm ? "*.mml" : command == cmd::kMidToFm ? "*.mid" : "*.rcp";
    if (!beginConversion(pattern)) return;
    const fs::path cfg = voiceDefinitionPath();
    const auto redraw = [this] { ui_->redrawViewer(); };
    fs::path written;
    int result = 1;
    switch (command) {
    case cmd::kMmlToFm:
        // The dialog pattern does not guarantee the extension, so a file chosen without it ends
        // the command quietly.
        if (!hasExtension(currentPath, "mml")) return;
        beginLog(true);
        result = converters_->compileMml(currentPath, cfg, msgbuf, written);
        break;
    case cmd::kMidToFm:
        beginLog(true);
        ui_->waitCursor(true);
        result = converters_->midToFm(currentPath, cfg, settings, msgbuf, redraw, written);
        ui_->waitCursor(false);
        break;
    case cmd::kRcpToMid:
        beginLog(false);
        ui_->waitCursor(true);
        result = converters_->rcpToMid(currentPath, msgbuf, redraw, written);
        ui_->waitCursor(false);
        break;
    case cmd::kRcpToFm:
        beginLog(false);
        result = converters_->rcpToMid(currentPath, msgbuf, redraw, written);
        if (result != 0) break;
        statusLine = usingLine(cfg);
        // The MIDI file just written becomes the current path and the input of the second step.
        currentPath = written.string();
        result = converters_->midToFm(fs::path(currentPath), cfg, settings, msgbuf, redraw, written);
        break;
    default: return;
    }
    ui_->redrawViewer();
    // Failures leave their text in msgbuf for the viewer; only success shows a box.
    if (result == 0) ui_->show(BoxIcon::None, "変換が終了しました", "OK");
}

void Player::convertToWave() {
    if (!ui_) return;
    if (!beginConversion("*.fm")) return;
    if (!hasExtension(currentPath, "fm")) return;

    WavRequest r;
    r.song = currentPath;
    // "song.fm" is written to "song.wav" beside it.
    r.wave = replaceExtension(currentPath, 2, "wav");
    r.pattern1 = settings.voicePattern1;
    r.pattern2 = settings.voicePattern2;
    r.rateIndex = settings.waveRate;
    r.channels = 2 - settings.wavePan;
    r.effect = settings.waveEffect;
    r.fadeSpeed = settings.waveFadeSpeed;
    r.loops = settings.waveLoops;
    r.bits = settings.waveBits;

    statusLine = "Converting : " + platform::text::pathForDisplay(currentPath);
    msgbuf.clear();
    titleLine.clear();
    ui_->showViewer();
    setState(PlayState::WritingWave);
    // writing_ stays true while write_wav pumps window messages, so a command arriving then only
    // sets the stop flag and returns.
    writing_ = true;
    WriterHooks hooks{[this] { ui_->redrawViewer(); }, [this] { ui_->pumpOne(); }};
    const int result = write_wav(r, *writerRenderer_, msgbuf, *ui_, stopFlag_, hooks);
    writing_ = false;
    setState(PlayState::Idle);
    ui_->redrawViewer();
    if (result == 0) ui_->show(BoxIcon::None, "WAV出力終了しました", "OK");
}

}  // namespace synth::app
