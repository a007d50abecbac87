#pragma once
// A real CD drive through libcdio: table of contents, tray and media state, CD-DA reads with
// paranoia (verified overlapping reads, failed sectors skipped after retries), eject and close.

#include "platform/mci/cdaudio_source.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::mci {

class CdDrive final : public CdSource {
public:
    // The drives libcdio finds ("/dev/sr0", ...); empty on a machine without one.
    static std::vector<std::string> drives();

    // Opens a drive; an empty name means libcdio's default drive. Fails when there is none.
    static std::expected<std::unique_ptr<CdDrive>, CdSourceError> open(const std::string& device = {});

    ~CdDrive() override;

    CdMediaState media() override;
    std::expected<CdToc, CdSourceError> toc() override;
    std::expected<void, CdSourceError> readAudio(std::int32_t lba, std::int32_t sectors,
                                                 std::span<std::int16_t> out) override;
    bool canEject() const override { return true; }
    std::expected<void, CdSourceError> openDoor() override;
    std::expected<void, CdSourceError> closeDoor() override;
    std::string description() const override;

private:
    struct Handles;
    explicit CdDrive(std::string device);
    void refreshLocked();
    void closeHandlesLocked();

    mutable std::mutex mutex_;
    std::string device_;
    std::unique_ptr<Handles> handles_;
    std::optional<CdToc> toc_;
    bool doorOpen_ = false;
    std::uint64_t generation_ = 0;
    std::int32_t nextRead_ = -1;  // the sector paranoia reads next without a seek
};

}  // namespace platform::mci
