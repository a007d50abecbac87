/*
 * Plays one WAVE sound at a time. play() reads the whole file and wraps it in a shared Playing.
 * Its pull copies whole frames and returns a short count at the end, which ends the stream because
 * it is opened with FinishOnShortPull. Impl keeps the current stream and Playing under one mutex;
 * play, stop and the destructor each stop and close the previous stream first. Sync mode waits
 * outside the lock, so stop() or another play on another thread can end the wait.
 */
#include "platform/audio/sound_player.h"

#include "platform/audio/wave_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::audio {
namespace {

// What the device thread reads: immutable samples and a position only it moves.
struct Playing {
    WaveSound sound;
    std::size_t position = 0;  // bytes

    std::size_t pull(std::span<std::uint8_t> out) {
        const std::size_t frameBytes = static_cast<std::size_t>(sound.format.bytesPerFrame());
        // Rounds down to whole frames: 1000 bytes asked, 600 left and 4-byte frames copy 600 bytes
        // and return 150; at the end it returns 0.
        const std::size_t n = std::min(out.size(), sound.samples.size() - position) / frameBytes * frameBytes;
        if (n > 0) std::memcpy(out.data(), sound.samples.data() + position, n);
        position += n;
        return n / frameBytes;
    }
};

}  // namespace

struct SoundPlayer::Impl {
    mutable std::mutex mutex;
    OutputTarget target;
    std::shared_ptr<OutputStream> stream;  // shared with a Sync play that waits on it
    std::shared_ptr<Playing> playing;

    void stopLocked() {
        // The stream is stopped before it is closed, and both pointers are dropped even without a
        // stream.
        if (stream) {
            stream->stop();
            (void)stream->close();
        }
        stream.reset();
        playing.reset();
    }
};

SoundPlayer::SoundPlayer(OutputTarget target) : impl_(std::make_unique<Impl>()) { impl_->target = std::move(target); }

SoundPlayer::~SoundPlayer() { stop(); }

void SoundPlayer::setTarget(OutputTarget target) {
    std::lock_guard lock(impl_->mutex);
    impl_->target = std::move(target);
}

void SoundPlayer::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stopLocked();
}

bool SoundPlayer::isPlaying() const {
    std::lock_guard lock(impl_->mutex);
    // A finished Async sound stays held until the next play or stop, but reads as not playing.
    return impl_->stream && !impl_->stream->finished();
}

std::expected<void, AudioError> SoundPlayer::play(const std::filesystem::path& file, PlayMode mode) {
    std::shared_ptr<OutputStream> stream;
    {
        std::lock_guard lock(impl_->mutex);
        // The previous sound stops before the file is read, so a bad file still stops it.
        impl_->stopLocked();
        if (file.empty()) return {};
        auto sound = readWaveFile(file);
        if (!sound) {
            // Read failures stay Io; any other parse failure is BadFile.
            const auto kind = sound.error().kind == WaveError::Kind::Io ? AudioError::Kind::Io : AudioError::Kind::BadFile;
            return std::unexpected(AudioError{kind, sound.error().message});
        }
        auto playing = std::make_shared<Playing>();
        playing->sound = std::move(*sound);
        StreamOptions options;
        options.end = StreamEnd::FinishOnShortPull;
        auto opened = openOutputStream(impl_->target, playing->sound.format,
                                       [playing](std::span<std::uint8_t> out) { return playing->pull(out); },
                                       std::move(options));
        if (!opened) return std::unexpected(opened.error());
        stream = std::shared_ptr<OutputStream>(std::move(*opened));
        // If start fails the stream is closed and impl_ stays empty, since stopLocked already ran.
        if (auto started = stream->start(); !started) {
            (void)stream->close();
            return std::unexpected(started.error());
        }
        impl_->stream = stream;
        impl_->playing = std::move(playing);
    }
    if (mode == PlayMode::Sync) {
        // Returns early when stop() or another play ended this sound.
        while (!stream->waitFinished(std::chrono::milliseconds(100))) {
            std::lock_guard lock(impl_->mutex);
            if (impl_->stream != stream) return {};
        }
        std::lock_guard lock(impl_->mutex);
        // Cleans up only if this stream is still the current one; a newer play may have replaced
        // it.
        if (impl_->stream == stream) impl_->stopLocked();
    }
    return {};
}

SoundPlayer& systemSoundPlayer() {
    // Built on first call; the language runs that initialisation once, even with concurrent
    // callers.
    static SoundPlayer player;
    return player;
}

}  // namespace platform::audio
