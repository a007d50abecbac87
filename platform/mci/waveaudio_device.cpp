/*
 * Plays one WAVE sound decoded into memory through an output stream and answers each armed play at
 * most once. open decodes the file and opens a stream whose pull callback copies frames from
 * baseFrame_ on. play, pause, stop and close move between states, and halt fixes the position into
 * baseFrame_. checkEnd runs from both the stream's progress reports and the endCheck timer, and
 * resolve sends the armed result under notifyMutex_.
 */
#include "platform/mci/waveaudio_device.h"

#include "platform/audio/wave_decode.h"
#include "platform/timer/thread_timer.h"

#include <algorithm>
#include <cstring>

namespace platform::mci {

WaveAudioDevice::WaveAudioDevice(audio::OutputTarget output, std::shared_ptr<timer::PeriodicTimer> endCheck)
    : output_(std::move(output)), endCheck_(endCheck ? std::move(endCheck) : std::make_shared<timer::ThreadTimer>()) {}

WaveAudioDevice::~WaveAudioDevice() { close(); }

void WaveAudioDevice::setNotifyTarget(NotifyTarget target, DeviceId id) {
    std::lock_guard lock(notifyMutex_);
    target_ = std::move(target);
    id_ = id;
}

MciError WaveAudioDevice::fail(MciError error, std::string text) {
    errorText_ = std::move(text);
    return error;
}

// Takes the target under the lock and notifies outside it; a disarmed play returns at once.
void WaveAudioDevice::resolve(std::uint32_t result) {
    NotifyTarget target;
    DeviceId id = 0;
    {
        std::lock_guard lock(notifyMutex_);
        if (!armed_) return;
        armed_ = false;
        target = target_;
        id = id_;
    }
    if (target) target->notify({id, result});
}

MciError WaveAudioDevice::open(const std::filesystem::path& file) {
    close();
    auto sound = audio::decodeWaveFile(file);
    if (!sound) {
        using K = audio::WaveError::Kind;
        // Read failures become file-not-found, unsupported encodings unsuitable-outputs, and any
        // other decode error an invalid file.
        const MciError error = sound.error().kind == K::Io ? kWaveFileNotFound
                               : sound.error().kind == K::Unsupported ? kWaveOutputsUnsuitable
                                                                      : kWaveInvalidFile;
        return fail(error, sound.error().message);
    }
    format_ = sound->format;
    samples_ = std::move(sound->samples);
    totalFrames_ = samples_.size() / static_cast<std::size_t>(format_.bytesPerFrame());
    audio::StreamOptions options;
    // A pull that returns fewer frames than asked ends the stream, and each progress report runs
    // checkEnd.
    options.end = audio::StreamEnd::FinishOnShortPull;
    options.onProgress = [this] { checkEnd(); };
    auto stream = audio::openOutputStream(output_, format_, [this](std::span<std::uint8_t> out) { return pull(out); },
                                          std::move(options));
    if (!stream) {
        samples_.clear();
        return fail(MCIERR_CANNOT_LOAD_DRIVER, stream.error().message);
    }
    stream_ = std::move(*stream);
    baseFrame_ = 0;
    pulled_ = 0;
    state_ = State::Stopped;
    errorText_.clear();
    return 0;
}

std::size_t WaveAudioDevice::pull(std::span<std::uint8_t> out) {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    // The read point is where the run began plus what it has pulled; the inner min keeps the
    // remainder at zero at the end.
    const std::size_t at = baseFrame_ + pulled_.load(std::memory_order_relaxed);
    const std::size_t frames = std::min(out.size() / frameBytes, totalFrames_ - std::min(at, totalFrames_));
    std::memcpy(out.data(), samples_.data() + at * frameBytes, frames * frameBytes);
    pulled_.fetch_add(frames, std::memory_order_release);
    // Example: with 20000 frames, a read point of 19000 and room for 4096 frames, 1000 are copied
    // and the short pull marks the last one.
    if (frames < out.size() / frameBytes) lastPulled_.store(true, std::memory_order_release);
    return frames;
}

void WaveAudioDevice::checkEnd() {
    if (state_.load() != State::Playing || !lastPulled_.load(std::memory_order_acquire) || !stream_) return;
    // Ends once the stream has finished or has played every pulled frame; ended_ lets only one
    // caller resolve.
    if (!stream_->finished() && stream_->framesPlayed() < pulled_.load(std::memory_order_acquire)) return;
    if (ended_.exchange(true)) return;
    resolve(MCI_NOTIFY_SUCCESSFUL);
}

std::size_t WaveAudioDevice::positionFrames() const {
    if (state_.load() == State::Playing && stream_) {
        // Capped by pulled_ so the position never runs ahead of the samples handed out.
        const std::size_t played = std::min<std::uint64_t>(stream_->framesPlayed(), pulled_.load());
        return std::min(totalFrames_, baseFrame_ + played);
    }
    return baseFrame_;
}

void WaveAudioDevice::halt() {
    endCheck_->stop();
    // An ended play counts as its full length. The position is read before the stream stops, and
    // pulled_ is reset so the next run counts from the new baseFrame_.
    const std::size_t at = ended_.load() ? totalFrames_ : positionFrames();
    if (stream_) stream_->stop();
    baseFrame_ = at;
    pulled_ = 0;
}

MciError WaveAudioDevice::play(bool notify) {
    if (!isOpen()) return fail(MCIERR_INVALID_DEVICE_ID, "the device is not open");
    // A play during a running play goes on from where it is: the old notification is superseded
    // and the new one is armed.
    if (state_.load() == State::Playing && !ended_.load()) {
        resolve(MCI_NOTIFY_SUPERSEDED);
        std::lock_guard lock(notifyMutex_);
        armed_ = notify;
        return 0;
    }
    halt();
    resolve(MCI_NOTIFY_SUPERSEDED);
    if (baseFrame_ >= totalFrames_) baseFrame_ = 0;
    lastPulled_ = false;
    ended_ = false;
    {
        std::lock_guard lock(notifyMutex_);
        // Armed and set Playing before the stream starts, so a report from the output thread can
        // already end the play.
        armed_ = notify;
    }
    state_ = State::Playing;
    if (auto started = stream_->start(); !started) {
        state_ = State::Stopped;
        return fail(MCIERR_HARDWARE, started.error().message);
    }
    // The 10 ms timer finds the end on outputs that give no progress reports.
    endCheck_->start(10, [this](const timer::Tick&) { checkEnd(); });
    return 0;
}

MciError WaveAudioDevice::pause() {
    if (!isOpen()) return fail(MCIERR_INVALID_DEVICE_ID, "the device is not open");
    if (mode() != MCI_MODE_PLAY) return 0;
    halt();
    state_ = State::Paused;
    resolve(MCI_NOTIFY_ABORTED);
    return 0;
}

MciError WaveAudioDevice::resume(bool notify) {
    if (!isOpen()) return fail(MCIERR_INVALID_DEVICE_ID, "the device is not open");
    if (state_.load() != State::Paused) return 0;
    return play(notify);
}

MciError WaveAudioDevice::stop() {
    if (!isOpen()) return fail(MCIERR_INVALID_DEVICE_ID, "the device is not open");
    // An ended play is still Playing, so halt moves the position to the end.
    if (state_.load() == State::Playing || state_.load() == State::Paused) halt();
    state_ = State::Stopped;
    resolve(MCI_NOTIFY_ABORTED);
    return 0;
}

MciError WaveAudioDevice::seekToStart() {
    if (!isOpen()) return fail(MCIERR_INVALID_DEVICE_ID, "the device is not open");
    stop();
    baseFrame_ = 0;
    return 0;
}

MciError WaveAudioDevice::close() {
    if (!isOpen()) return 0;
    halt();
    // Aborts the armed play before the stream closes; once closed, lengthMs and positionMs return
    // 0 through isOpen.
    resolve(MCI_NOTIFY_ABORTED);
    if (stream_) (void)stream_->close();
    stream_.reset();
    state_ = State::Closed;
    samples_.clear();
    totalFrames_ = 0;
    baseFrame_ = 0;
    return 0;
}

std::uint32_t WaveAudioDevice::mode() const {
    switch (state_.load()) {
        case State::Closed: return MCI_MODE_NOT_READY;
        // A play that reached its end stays Playing inside but shows as stopped.
        case State::Playing: return ended_.load() ? MCI_MODE_STOP : MCI_MODE_PLAY;
        case State::Paused: return MCI_MODE_PAUSE;
        case State::Stopped: break;
    }
    return MCI_MODE_STOP;
}

std::uint32_t WaveAudioDevice::lengthMs() const {
    if (!isOpen() || format_.sampleRate <= 0) return 0;
    // Example: 20000 frames at 8000 Hz give 2500 ms; the 64-bit product keeps long sounds from
    // overflowing.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(totalFrames_) * 1000 / static_cast<std::uint64_t>(format_.sampleRate));
}

std::uint32_t WaveAudioDevice::positionMs() const {
    if (!isOpen() || format_.sampleRate <= 0) return 0;
    const std::size_t at = ended_.load() && state_.load() == State::Playing ? totalFrames_ : positionFrames();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(at) * 1000 / static_cast<std::uint64_t>(format_.sampleRate));
}

}  // namespace platform::mci
