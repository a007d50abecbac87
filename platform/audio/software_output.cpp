#include "platform/audio/software_output.h"

#include "platform/audio/wave_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::audio::detail {
namespace {

class NullSink final : public Sink {
public:
    void consume(std::span<const std::uint8_t>) override {}
    std::expected<void, AudioError> finish() override { return {}; }
    std::string name() const override { return "Null output"; }
};

// Writes to a temporary file beside the target and renames it over the target at finish(),
// so the target is either the old file or a complete new one. Every write is checked.
class WaveFileSink final : public Sink {
public:
    WaveFileSink(std::filesystem::path target, std::filesystem::path temp, int fd, const PcmFormat& format)
        : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), format_(format) {}
    ~WaveFileSink() override {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temp_.c_str());
        }
    }

    void consume(std::span<const std::uint8_t> frames) override {
        if (!error_.empty() || frames.empty()) return;
        // The data size field is 32 bits; stop before it would overflow.
        if (dataBytes_ + frames.size() > std::uint64_t{0xFFFFFFFF} - 44) {
            error_ = "WAVE file would exceed 4 GiB";
            return;
        }
        if (!writeAll(frames.data(), frames.size())) return;
        dataBytes_ += frames.size();
    }

    std::expected<void, AudioError> finish() override {
        if (fd_ < 0) return std::unexpected(AudioError{AudioError::Kind::Io, "WAVE file already finished"});
        if (error_.empty()) {
            const auto header = waveHeaderFor();
            if (::lseek(fd_, 0, SEEK_SET) != 0) setErrno("seek");
            else writeAll(header.data(), header.size());
        }
        if (error_.empty() && ::fsync(fd_) != 0) setErrno("flush");
        if (::close(fd_) != 0 && error_.empty()) setErrno("close");
        fd_ = -1;
        if (error_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) setErrno("rename to " + target_.string());
        if (!error_.empty()) {
            ::unlink(temp_.c_str());
            return std::unexpected(AudioError{AudioError::Kind::Io, error_});
        }
        return {};
    }

    std::string name() const override { return "WAVE file " + target_.string(); }

    // Room for the header; finish() writes it with the real sizes.
    bool reserveHeader() {
        const std::array<std::uint8_t, 44> placeholder{};
        return writeAll(placeholder.data(), placeholder.size());
    }
    const std::string& error() const { return error_; }

private:
    std::array<std::uint8_t, 44> waveHeaderFor() const {
        return waveHeader(format_, static_cast<std::uint32_t>(dataBytes_));
    }

    bool writeAll(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                setErrno("write");
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }
    void setErrno(const std::string& what) {
        if (error_.empty()) error_ = what + " " + temp_.string() + ": " + std::strerror(errno);
    }

    std::filesystem::path target_, temp_;
    int fd_;
    PcmFormat format_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<Sink> makeNullSink() { return std::make_unique<NullSink>(); }

std::expected<std::unique_ptr<Sink>, AudioError> makeWaveFileSink(const std::filesystem::path& path,
                                                                   const PcmFormat& format) {
    if (path.empty()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no WAVE output path"});
    std::string hidden(".");
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string temp = path.parent_path().empty() ? hidden : (path.parent_path() / hidden).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return std::unexpected(
            AudioError{AudioError::Kind::Io, "cannot create a file beside " + path.string() + ": " + std::strerror(errno)});
    // mkstemp makes the file private; give it the mode of the file it replaces, or the mode a
    // new file would get (0666 less the umask, read without changing it).
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else if (std::ifstream status("/proc/self/status"); status) {
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("Umask:")) mode = 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    (void)::fchmod(fd, mode);
    auto sink = std::make_unique<WaveFileSink>(path, temp, fd, format);
    if (!sink->reserveHeader()) return std::unexpected(AudioError{AudioError::Kind::Io, sink->error()});
    return sink;
}

SoftwareOutput::SoftwareOutput(std::unique_ptr<Sink> sink, const PcmFormat& format, PullCallback pull,
                               StreamOptions options, Pacing pacing, std::shared_ptr<ManualClock> clock)
    : sink_(std::move(sink)), format_(format), pull_(std::move(pull)), options_(std::move(options)),
      buffer_(kSliceFrames * static_cast<std::size_t>(format.bytesPerFrame())),
      pacer_(format.sampleRate, pacing, std::move(clock), [this] { run(); },
             [this](std::size_t frames) { return step(frames); }) {}

SoftwareOutput::~SoftwareOutput() { (void)close(); }

std::string SoftwareOutput::deviceName() const { return sink_ ? sink_->name() : std::string("closed"); }

std::expected<void, AudioError> SoftwareOutput::start() {
    if (closed_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
    stop();
    played_.store(0, std::memory_order_release);
    finished_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(finishMutex_);
        waitAborted_ = false;
    }
    pacer_.start();
    return {};
}

void SoftwareOutput::stop() {
    pacer_.stop();
    {
        std::lock_guard lock(finishMutex_);
        waitAborted_ = true;
    }
    finishWake_.notify_all();
}

std::expected<void, AudioError> SoftwareOutput::close() {
    if (closed_) return {};
    stop();
    pacer_.detach();
    closed_ = true;
    return sink_->finish();
}

bool SoftwareOutput::waitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(finishMutex_);
    finishWake_.wait_for(lock, timeout, [&] { return finished_.load() || waitAborted_; });
    return finished_.load();
}

void SoftwareOutput::markFinished() {
    {
        std::lock_guard lock(finishMutex_);
        finished_.store(true, std::memory_order_release);
    }
    finishWake_.notify_all();
}

std::size_t SoftwareOutput::pumpSlice(std::size_t frames, bool* shortPull, bool* ended) {
    const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
    std::span<std::uint8_t> out(buffer_.data(), frames * frameBytes);
    std::size_t got = pull_ ? pull_(out) : 0;
    got = std::min(got, frames);
    sink_->consume(out.first(got * frameBytes));
    *shortPull = got < frames;
    *ended = *shortPull && options_.end == StreamEnd::FinishOnShortPull;
    return *ended ? got : frames;  // padding counts as played time, except after the end
}

// Manual pacing: one slice per call, played at once.
bool SoftwareOutput::step(std::size_t frames) {
    bool shortPull = false, ended = false;
    played_.fetch_add(pumpSlice(frames, &shortPull, &ended), std::memory_order_acq_rel);
    if (options_.onProgress) options_.onProgress();
    if (ended) markFinished();
    return !ended;
}

void SoftwareOutput::run() {
    // Slices of about 10 ms in real time: the pull runs one slice ahead of the clock, as a
    // sound card's buffer would.
    const std::size_t slice = pacer_.realTimeSlice();
    std::uint64_t pulled = 0;
    while (pacer_.running()) {
        bool shortPull = false, ended = false;
        const std::size_t frames = pumpSlice(slice, &shortPull, &ended);
        pulled += frames;
        if (pacer_.pacing() == Pacing::RealTime) {
            // The slice counts as played once its time has come.
            if (!pacer_.waitForFrame(pulled)) return;
        } else if (shortPull && !ended) {
            if (!pacer_.rest()) return;
        }
        played_.fetch_add(frames, std::memory_order_acq_rel);
        if (options_.onProgress) options_.onProgress();
        if (ended) {
            markFinished();
            return;
        }
    }
}

}  // namespace platform::audio::detail
