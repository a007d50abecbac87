#include "synth/app/player.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <fstream>

namespace synth::app {

bool hasExtension(std::string_view path, std::string_view lowerExtension) {
    if (path.size() < lowerExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - lowerExtension.size());
    std::string upper(lowerExtension);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return tail == lowerExtension || tail == upper;
}

std::string replaceExtension(std::string_view path, std::size_t oldLength, std::string_view extension) {
    std::string out(path.substr(0, path.size() - std::min(oldLength, path.size())));
    out += extension;
    return out;
}

Player::Player(PlayerSettings s, std::filesystem::path dataFolder)
    : settings(std::move(s)), dataFolder_(std::move(dataFolder)) {}

Player::~Player() {
    // The streamer closes the device in its destructor; it must go before the device. The windows
    // may be gone already: its shut-down tells them nothing.
    if (streamer_) streamer_->keyTimerStart = streamer_->keyTimerStop = nullptr;
    streamer_.reset();
}

void Player::attach(PlayerUi& ui, std::unique_ptr<WaveDevice> device, std::unique_ptr<SongRenderer> streamRenderer,
                    std::unique_ptr<SongRenderer> writerRenderer) {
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
        titleLine = platform::text::toUtf8(song.title ? "Title : " + *song.title : std::string("Title : None"));
        ui_->redrawViewer();
        ui_->songLoaded(song);
    };
    streamRenderer_->onSongRead = songRead;
    writerRenderer_->onSongRead = songRead;
}

std::string Player::viewerStatusLine() const {
    if (state_ == PlayState::PlayingSong || state_ == PlayState::PlayingConverted || state_ == PlayState::PlayingWave)
        return "File  : " + currentPath;
    return statusLine;
}

int Player::read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        msgbuf.clear();
        return 1;
    }
    std::string text(MessageBuffer::kCapacity, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // The buffer is a C string: it ends at the first NUL.
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    msgbuf.set(text);
    return 0;
}

void Player::setState(PlayState state) {
    state_ = state;
    if (ui_) ui_->playStateChanged(state);
}

void Player::stop() {
    if (state_ == PlayState::Idle) return;
    stopFlag_ = 1;
    // FIXME: state 3 (WAVE files through the wave audio device) and the tidying of converted
    // files come with the rest of the play control.
    setState(PlayState::Idle);
}

bool Player::stopForCommand() {
    stop();
    if (!writing_) return true;
    // The writer clears the stop flag only when control returns to it: waiting for the flag here
    // would wait for ever.
    stopFlag_ = 1;
    return false;
}

void Player::waitForStopped() {
    ui_->pumpUntil([this] { return stopFlag_ == 0 || !streamer_->active(); });
    stopFlag_ = 0;
}

bool Player::playSong(const std::string& songPath) {
    StreamRequest r;
    r.song = songPath;
    r.pattern1 = settings.voicePattern1;
    r.pattern2 = settings.voicePattern2;
    r.rateIndex = settings.playRate;
    r.channels = 2 - settings.playPan;
    r.effect = settings.playEffect;
    r.fadeSpeed = settings.playFadeSpeed;
    r.loops = settings.playLoops;
    if (streamer_->play_start(r) != 0) return false;
    titleLine = platform::text::toUtf8(streamRenderer_->titleLine());
    return true;
}

void Player::playFile(const std::string& path) {
    if (!ui_) return;
    if (!stopForCommand()) return;
    currentPath = path;
    if (path.empty()) {
        ui_->redrawViewer();
        return;
    }
    waitForStopped();

    if (hasExtension(currentPath, "fm")) {
        read_text_file(replaceExtension(currentPath, 2, "doc"));
        state_ = PlayState::Idle;
        if (playSong(currentPath)) setState(PlayState::PlayingSong);
    }
    // FIXME: MML, MIDI, RCP and WAVE files play once their converters and the wave audio device
    // are wired into the play control.
    ui_->redrawViewer();
}

void Player::bufferDone() {
    switch (streamer_->play_refill()) {
    case RefillResult::GoOn: break;
    case RefillResult::Stopped:
        stop();
        stopFlag_ = 0;
        break;
    case RefillResult::Ended:
        // FIXME: the next song of the album by the program mode comes with the play control.
        stop();
        stopFlag_ = 0;
        break;
    }
    ui_->redrawViewer();
}

void Player::convertToWave() {
    if (!ui_) return;
    if (!stopForCommand()) return;
    const auto chosen = ui_->openSongDialog();
    if (!chosen) return;
    currentPath = *chosen;
    if (const auto slash = currentPath.rfind('/'); slash != std::string::npos)
        settings.openFolder = currentPath.substr(0, slash + 1);
    waitForStopped();
    if (!hasExtension(currentPath, "fm")) return;

    WavRequest r;
    r.song = currentPath;
    r.wave = replaceExtension(currentPath, 2, "wav");
    r.pattern1 = settings.voicePattern1;
    r.pattern2 = settings.voicePattern2;
    r.rateIndex = settings.waveRate;
    r.channels = 2 - settings.wavePan;
    r.effect = settings.waveEffect;
    r.fadeSpeed = settings.waveFadeSpeed;
    r.loops = settings.waveLoops;
    r.bits = settings.waveBits;

    statusLine = "Converting : " + currentPath;
    msgbuf.clear();
    titleLine.clear();
    ui_->showViewer();
    setState(PlayState::WritingWave);
    writing_ = true;
    WriterHooks hooks{[this] { ui_->redrawViewer(); }, [this] { ui_->pumpOne(); }};
    const int result = write_wav(r, *writerRenderer_, msgbuf, *ui_, stopFlag_, hooks);
    writing_ = false;
    setState(PlayState::Idle);
    ui_->redrawViewer();
    if (result == 0) ui_->show(BoxIcon::None, "WAV出力終了しました", "OK");
}

}  // namespace synth::app
