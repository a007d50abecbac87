/*
 * Plays a range of absolute sample frames from a CdSource through an audio output stream. open
 * chooses thread or inline feeding from the resolved output target, builds the player, and opens a
 * stream whose pull callback is pull and whose progress callback is checkFinished. fill is the
 * producer: it reads chunks of sectors, with data sectors as zeros, into a power-of-two ring and
 * advances written_. pull is the consumer: it copies from read_, applies the gain, records silence
 * gaps when the ring runs dry, and advances delivered_. heardFrames turns the stream's played
 * count into run frames by subtracting those gaps, and checkFinished declares the outcome once.
 * start resets the run state while the output and feeder are stopped, and halt stops both and
 * fixes lastReached_.
 */
#include "platform/mci/cdaudio_player.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::mci {

namespace {

constexpr audio::PcmFormat kCdFormat{kCdSampleRate, 2, 16};
// chunk_ is sized from this (8 * 588 = 4704 frames), and fill only starts a read when the ring has
// a whole chunk free.
constexpr int kChunkSectors = 8;                      // one read: 8 sectors, 107 ms
// Both ring sizes must stay powers of two, because pull and fill turn counters into indexes by
// masking with ringFrames_ - 1.
constexpr std::size_t kThreadRingFrames = 1u << 17;   // 2.97 s against slow drive reads
// Inline fill stops once it holds the pull size but reads whole chunks, so it may hold up to pull
// - 1 + 4704 frames; 4096 + 4704 = 8800 fits in 16384.
constexpr std::size_t kInlineRingFrames = 1u << 14;   // a pull of 4096 frames plus a chunk
// The feeder tops up the ring and checks for the end this often, or wakes at once when halt sets
// feederStop_.
constexpr auto kFeederPeriod = std::chrono::milliseconds(10);

// Null and WaveFile targets count as real time only when paced so; every other kind gets a feeder
// thread. Unpaced targets are fed inline, so each pull reads exactly what it consumes.
bool realTimeTarget(const audio::OutputTarget& t) {
    switch (t.kind) {
    case audio::OutputTarget::Kind::Null:
    case audio::OutputTarget::Kind::WaveFile:
        return t.pacing == audio::Pacing::RealTime;
    default:
        return true;
    }
}

}  // namespace

std::expected<std::unique_ptr<CdPlayer>, std::string> CdPlayer::open(std::shared_ptr<CdSource> source,
                                                                       Options options) {
    const auto target = audio::effectiveTarget(options.output);
    const Feeding feeding = realTimeTarget(target) ? Feeding::Thread : Feeding::Inline;
    auto player = std::unique_ptr<CdPlayer>(new CdPlayer(std::move(source), std::move(options), feeding));
    // The stream callbacks capture this raw pointer; the destructor halts and closes the stream
    // before the player's members go.
    CdPlayer* p = player.get();
    audio::StreamOptions streamOptions;
    // pull returns fewer frames than asked only when the run is complete, and with this setting
    // that short count ends the stream.
    streamOptions.end = audio::StreamEnd::FinishOnShortPull;
    streamOptions.onProgress = [p] { p->checkFinished(); };
    auto stream = audio::openOutputStream(target, kCdFormat, [p](std::span<std::uint8_t> out) { return p->pull(out); },
                                          std::move(streamOptions));
    // If the stream cannot be opened, the player is destroyed here; stream_ is still empty, so the
    // destructor skips close, and halt returns early because nothing is active.
    if (!stream) return std::unexpected(stream.error().message);
    player->stream_ = std::move(*stream);
    return player;
}

CdPlayer::CdPlayer(std::shared_ptr<CdSource> source, Options options, Feeding feeding)
    : source_(std::move(source)), options_(std::move(options)), feeding_(feeding) {
    // A default gain lets pull call apply without a null check.
    if (!options_.gain) options_.gain = std::make_shared<CdGain>();
    ringFrames_ = feeding_ == Feeding::Thread ? kThreadRingFrames : kInlineRingFrames;
    ring_.assign(ringFrames_ * 2, 0);
    chunk_.assign(static_cast<std::size_t>(kChunkSectors) * kCdSampleFramesPerSector * 2, 0);
}

CdPlayer::~CdPlayer() {
    halt();
    if (stream_) (void)stream_->close();
}

std::string CdPlayer::outputName() const { return stream_ ? stream_->deviceName() : std::string(); }

// halt comes first so that every counter below is reset while neither the output nor the feeder
// touches them. When toFrame <= fromFrame, total_ and end_ are 0, pull returns 0 at once, and
// checkFinished reports Finished.
bool CdPlayer::start(std::int64_t fromFrame, std::int64_t toFrame, const CdToc& toc, std::uint64_t session) {
    halt();
    first_ = fromFrame;
    total_ = std::max<std::int64_t>(0, toFrame - fromFrame);
    session_ = session;
    toc_ = toc;
    written_.store(0);
    read_.store(0);
    fed_ = 0;
    end_.store(total_);
    failed_.store(false);
    outIndex_ = 0;
    delivered_.store(0);
    gapCount_.store(0);
    outcome_.store(0);
    // If the output then fails to start, active_ stays false, so halt and positionFrame report
    // first_.
    lastReached_ = first_;
    if (feeding_ == Feeding::Thread) {
        // A head start of one read, so that the first pulls find sound.
        fill(static_cast<std::size_t>(kChunkSectors) * kCdSampleFramesPerSector);
        {
            std::lock_guard lock(feederMutex_);
            feederStop_ = false;
        }
        feeder_ = std::thread([this] { feederLoop(); });
    }
    // On failure the feeder started above is stopped and joined before returning, and active_
    // stays false.
    if (!stream_->start()) {
        if (feeder_.joinable()) {
            {
                std::lock_guard lock(feederMutex_);
                feederStop_ = true;
            }
            feederWake_.notify_all();
            feeder_.join();
        }
        return false;
    }
    active_ = true;
    return true;
}

std::int64_t CdPlayer::halt() {
    if (!active_) return lastReached_;
    // Taking the smaller of the counts read before and after stop keeps a count that changes
    // across stop from moving the position past either reading.
    const std::uint64_t before = stream_->framesPlayed();
    stream_->stop();
    const std::uint64_t after = stream_->framesPlayed();
    if (feeder_.joinable()) {
        {
            std::lock_guard lock(feederMutex_);
            feederStop_ = true;
        }
        feederWake_.notify_all();
        feeder_.join();
    }
    active_ = false;
    // What a finished run reached stays exact; otherwise what was heard when it stopped.
    if (outcome() == CdRunOutcome::None) checkFinished();
    // For example, with first_ = 58800 and end_ = 4704 after a finished run, lastReached_ is
    // 63504.
    lastReached_ = outcome() != CdRunOutcome::None ? first_ + end_.load()
                                                   : first_ + heardFrames(std::min(before, after));
    return lastReached_;
}

std::int64_t CdPlayer::positionFrame() const {
    if (!active_) return lastReached_;
    if (outcome() != CdRunOutcome::None) return first_ + end_.load();
    return first_ + heardFrames(stream_->framesPlayed());
}

// Gaps are stored in order of stream index, so the sum stops at the first gap starting at or after
// played. With gaps {1000, 200} and {5000, 300}: played 1100 gives 100 frames of silence and 1000
// heard; played 6000 gives 500 of silence and 5500 heard. The result is clamped to delivered_, so
// it never exceeds the frames handed out.
std::int64_t CdPlayer::heardFrames(std::uint64_t played) const {
    std::uint64_t silence = 0;
    // This acquire pairs with the release in recordGap, so the gap fields of every counted gap are
    // visible.
    const std::size_t count = std::min(gapCount_.load(std::memory_order_acquire), kMaxGaps);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t s = gaps_[i].start.load(std::memory_order_relaxed);
        const std::uint64_t n = gaps_[i].length.load(std::memory_order_relaxed);
        if (s >= played) break;
        silence += std::min(n, played - s);
    }
    const auto heard = static_cast<std::int64_t>(played - std::min(played, silence));
    return std::clamp<std::int64_t>(heard, 0, delivered_.load(std::memory_order_acquire));
}

// The end is declared when end_ is final, every frame up to end_ has been delivered, and either
// all of them were heard or the stream reports it has finished. The compare-exchange lets only one
// caller, on any thread, call onFinish.
void CdPlayer::checkFinished() {
    if (outcome_.load(std::memory_order_acquire) != 0) return;
    const bool failed = failed_.load(std::memory_order_acquire);
    const std::int64_t end = end_.load(std::memory_order_acquire);
    // fill stores end_ before failed_, so a caller that sees the shortened end without the flag
    // waits instead of reporting Finished.
    if (!failed && end != total_) return;
    if (delivered_.load(std::memory_order_acquire) < end) return;
    if (heardFrames(stream_->framesPlayed()) < end && !stream_->finished()) return;
    const int result = static_cast<int>(failed ? CdRunOutcome::Failed : CdRunOutcome::Finished);
    int expected = 0;
    if (outcome_.compare_exchange_strong(expected, result, std::memory_order_acq_rel) && options_.onFinish)
        options_.onFinish(session_, static_cast<CdRunOutcome>(result));
}

// Only the output's thread writes gaps. A gap that starts where the last one ends is merged:
// {1000, 200} followed by a gap at 1200 of length 100 becomes {1000, 300}.
void CdPlayer::recordGap(std::uint64_t start, std::uint64_t length) {
    const std::size_t count = gapCount_.load(std::memory_order_relaxed);
    if (count > 0) {
        Gap& last = gaps_[count - 1];
        const std::uint64_t s = last.start.load(std::memory_order_relaxed);
        const std::uint64_t n = last.length.load(std::memory_order_relaxed);
        // Adjacent silence, or no room left: lengthen the last gap (the position may then be
        // off by the frames between the two gaps, after 64 separate underruns in one run).
        if (s + n == start || count == kMaxGaps) {
            // When the table is full, this stretches the last gap over the audible frames up to
            // the new gap, counting them as silence.
            last.length.store(start + length - s, std::memory_order_release);
            return;
        }
    }
    gaps_[count].start.store(start, std::memory_order_relaxed);
    gaps_[count].length.store(length, std::memory_order_relaxed);
    // The release publishes the two relaxed stores above to the acquire load in heardFrames.
    gapCount_.store(count + 1, std::memory_order_release);
}

// The output's thread: no locks, no allocation (inline feeding aside, which only outputs that
// are not real time use).
std::size_t CdPlayer::pull(std::span<std::uint8_t> out) {
    // A frame is 4 bytes: two 16-bit channels.
    const std::size_t frames = out.size() / 4;
    if (feeding_ == Feeding::Inline) fill(frames);
    const std::int64_t delivered = delivered_.load(std::memory_order_relaxed);
    const auto remaining = static_cast<std::uint64_t>(std::max<std::int64_t>(0, end_.load(std::memory_order_acquire) - delivered));
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    // take is the smallest of the frames asked for, the frames left in the run and the frames the
    // ring holds.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>({frames, remaining, w - r}));

    auto* dst = reinterpret_cast<std::int16_t*>(out.data());
    // A read that wraps past the ring's end is split into two copies; the second has length 0 when
    // there is no wrap.
    const std::size_t at = static_cast<std::size_t>(r) & (ringFrames_ - 1);
    const std::size_t first = std::min(take, ringFrames_ - at);
    std::memcpy(dst, ring_.data() + at * 2, first * 4);
    std::memcpy(dst + first * 2, ring_.data(), (take - first) * 4);
    // read_ is published only after the copy, because fill may overwrite these slots as soon as it
    // sees the new value.
    read_.store(r + take, std::memory_order_release);
    // The gain and byte swap act on the copy in out, so the bytes handed out are little-endian on
    // every host.
    options_.gain->apply(dst, take);
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < take * 2; ++i)
            dst[i] = static_cast<std::int16_t>(std::byteswap(static_cast<std::uint16_t>(dst[i])));
    }
    delivered_.store(delivered + static_cast<std::int64_t>(take), std::memory_order_release);

    // This is also taken with remaining == 0 after a failed read, which returns 0 and ends the
    // stream. When take equals both remaining and frames, the count is full and the next pull
    // returns 0.
    if (take == remaining) {  // the run is complete: a short count ends the stream
        outIndex_ += take;
        return take;
    }
    // The gap is placed at the stream index where the silence starts, outIndex_ + take, so
    // heardFrames can subtract it.
    if (take < frames) {      // the ring ran dry: silence, and the position does not count it
        std::memset(dst + take * 2, 0, (frames - take) * 4);
        recordGap(outIndex_ + take, frames - take);
    }
    outIndex_ += frames;
    return frames;
}

// Reads sectors into the ring until it holds `wantFrames` or is full, or the run is read.
void CdPlayer::fill(std::size_t wantFrames) {
    constexpr std::int64_t spf = kCdSampleFramesPerSector;
    const std::size_t chunkFrames = static_cast<std::size_t>(kChunkSectors) * kCdSampleFramesPerSector;
    // The loop also ends once the whole run is read or a read has failed.
    while (!failed_.load(std::memory_order_relaxed) && fed_ < end_.load(std::memory_order_relaxed)) {
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::uint64_t held = w - read_.load(std::memory_order_acquire);
        // Each read may write up to a whole chunk, so reading stops when less than a chunk is
        // free.
        if (held >= wantFrames || ringFrames_ - held < chunkFrames) return;

        const std::int64_t frame = first_ + fed_;
        // Frame 600 gives lba 1 and skip 12; the first 12 frames of that sector are read but not
        // kept.
        const auto lba = static_cast<std::int32_t>(frame / spf);
        const std::int64_t skip = frame % spf;
        const std::int64_t left = total_ - fed_;
        // The sector count rounds skip + left up to whole sectors, at most 8: skip 12 and left
        // 1000 give (12 + 1000 + 587) / 588 = 2.
        std::int32_t sectors = static_cast<std::int32_t>(std::min<std::int64_t>(kChunkSectors, (skip + left + spf - 1) / spf));
        // At or past the lead-out this is 0 or less, and the read counts as failed.
        sectors = std::min(sectors, toc_.leadout() - lba);
        // One kind of sector per read: audio is read, data plays as silence.
        const bool data = toc_.isDataAt(lba);
        // The read is cut at the first sector of the other kind, so one read is either all audio
        // or all data.
        for (std::int32_t i = 1; i < sectors; ++i)
            if (toc_.isDataAt(lba + i) != data) {
                sectors = i;
                break;
            }
        bool failed = sectors <= 0;
        // A configured failReadAt sector inside an audio read: at the first sector the read fails;
        // further in, the read stops just before it, so the next read starts there and fails.
        const std::int32_t failAt = options_.faults ? options_.faults->failReadAt.load() : -1;
        if (!failed && !data && failAt >= lba && failAt < lba + sectors) {
            if (failAt == lba) failed = true;
            else sectors = failAt - lba;
        }
        std::span<std::int16_t> buffer(chunk_.data(), static_cast<std::size_t>(std::max(sectors, 0)) * spf * 2);
        if (!failed) {
            if (data) std::fill(buffer.begin(), buffer.end(), std::int16_t{0});
            else failed = !source_->readAudio(lba, sectors, buffer);
        }
        if (failed) {
            // end_ becomes the frames fed so far, so what is already in the ring still plays; it
            // is stored before failed_, as checkFinished relies on.
            end_.store(fed_, std::memory_order_release);
            failed_.store(true, std::memory_order_release);
            return;
        }
        // Continuing the example: 2 * 588 - 12 = 1164 frames are read, but only left = 1000 are
        // kept.
        const std::size_t frames = static_cast<std::size_t>(std::min<std::int64_t>(sectors * spf - skip, left));
        const std::int16_t* src = buffer.data() + skip * 2;
        const std::size_t at = static_cast<std::size_t>(w) & (ringFrames_ - 1);
        const std::size_t firstPart = std::min(frames, ringFrames_ - at);
        std::memcpy(ring_.data() + at * 2, src, firstPart * 4);
        std::memcpy(ring_.data(), src + firstPart * 2, (frames - firstPart) * 4);
        fed_ += static_cast<std::int64_t>(frames);
        // The release publishes the copied samples before pull can see the new count.
        written_.store(w + frames, std::memory_order_release);
    }
}

// The mutex guards only feederStop_; fill and checkFinished run unlocked. The loop returns by
// itself once an outcome is set, and halt still joins the thread.
void CdPlayer::feederLoop() {
    std::unique_lock lock(feederMutex_);
    while (!feederStop_) {
        lock.unlock();
        fill(ringFrames_);
        checkFinished();
        lock.lock();
        if (outcome_.load(std::memory_order_acquire) != 0) return;  // the stream ends by itself
        feederWake_.wait_for(lock, kFeederPeriod, [&] { return feederStop_; });
    }
}

}  // namespace platform::mci
