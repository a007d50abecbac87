#pragma once
// A disc in memory for tests: any table of contents, samples from a function (by default a
// pattern that encodes the absolute sample frame, so a test can tell exactly which frames were
// played), a door, and insert and remove.

#include "platform/mci/cdaudio_source.h"

#include <functional>
#include <mutex>
#include <optional>

namespace platform::mci {

class CdMemoryDisc final : public CdSource {
public:
    // Sample of one channel (0 left, 1 right) at an absolute sample frame (lba * 588 + i).
    using SampleFunction = std::function<std::int16_t(std::int64_t frame, int channel)>;

    // The pattern: left = the low 16 bits of the frame number, right = the next 16 bits
    // xor 0x5A5A.
    static std::int16_t patternSample(std::int64_t frame, int channel);
    // The frame a pattern sample pair stands for.
    static std::int64_t patternFrame(std::int16_t left, std::int16_t right);

    // A disc of audio tracks with the given lengths in frames, the first starting at LBA 0.
    static CdToc audioToc(const std::vector<std::int32_t>& trackFrames);

    explicit CdMemoryDisc(std::optional<CdToc> toc, SampleFunction samples = patternSample);

    CdMediaState media() override;
    std::expected<CdToc, CdSourceError> toc() override;
    std::expected<void, CdSourceError> readAudio(std::int32_t lba, std::int32_t sectors,
                                                 std::span<std::int16_t> out) override;
    bool canEject() const override { return canEject_; }
    std::expected<void, CdSourceError> openDoor() override;
    std::expected<void, CdSourceError> closeDoor() override;
    std::string description() const override { return "disc in memory"; }

    // Test controls.
    void insert(CdToc toc);   // replaces the disc (also with the door closed: a disc change)
    void remove();            // an empty tray
    void setCanEject(bool can) { canEject_ = can; }
    int readCalls() const;

private:
    mutable std::mutex mutex_;
    std::optional<CdToc> toc_;
    SampleFunction samples_;
    bool doorOpen_ = false;
    bool canEject_ = true;
    std::uint64_t generation_ = 1;
    int readCalls_ = 0;
};

}  // namespace platform::mci
