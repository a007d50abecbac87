#pragma once
// A virtual CD drive that plays cue/bin images through libcdio, for tests and for users
// without a drive. It has a door: opening it takes the disc out; closing it puts in the next
// image of the list (the same one again when the list has one), which is how discs are
// swapped. Optionally the door closes by itself some time after it was opened, standing in
// for the user who pushes the tray back.
//
// A cue sheet names one BINARY file of raw little-endian sectors (libcdio reads no more than
// one, and only under the cue sheet's own name: another name is shown to it through a private
// folder of links). A bad image (missing, unreadable, not a cue sheet, several or no FILE
// lines, tracks or indexes out of order, a bin file that is missing or too short, an
// impossible table of contents) leaves the drive empty ("not ready"); lastError() says why,
// and it is printed once on stderr.

#include "platform/mci/cdaudio_source.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::mci {

class CdImageDrive final : public CdSource {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::vector<std::filesystem::path> images;   // cue files, in the order they are inserted
        std::chrono::milliseconds autoCloseDoor{0};   // 0: the door stays open until closed
        std::function<Clock::time_point()> now;       // for autoCloseDoor; default: steady clock
    };

    explicit CdImageDrive(Options options);
    ~CdImageDrive() override;

    CdMediaState media() override;
    std::expected<CdToc, CdSourceError> toc() override;
    std::expected<void, CdSourceError> readAudio(std::int32_t lba, std::int32_t sectors,
                                                 std::span<std::int16_t> out) override;
    bool canEject() const override { return true; }
    std::expected<void, CdSourceError> openDoor() override;
    std::expected<void, CdSourceError> closeDoor() override;
    std::string description() const override;

    // Swaps the disc now, whatever the door does (a closed door reads it at once; a play in
    // progress is not stopped by it and reads the new disc). A bad image leaves the drive empty
    // and is returned as the error.
    std::expected<void, CdSourceError> insert(const std::filesystem::path& cue);
    // Empties the drive.
    void removeDisc();
    // Why the drive is empty; empty text when a disc is loaded or none was asked for.
    std::string lastError() const;
    // The image in the drive, empty when none.
    std::filesystem::path currentImage() const;

    // Reads a cue/bin image's table of contents without a drive.
    static std::expected<CdToc, CdSourceError> readToc(const std::filesystem::path& cue);

private:
    struct Disc;
    void loadLocked(const std::filesystem::path& cue);
    void settleDoorLocked();
    void closeDoorLocked();

    mutable std::mutex mutex_;
    Options options_;
    std::size_t nextImage_ = 0;
    std::unique_ptr<Disc> disc_;
    std::filesystem::path image_;
    std::string lastError_;
    bool doorOpen_ = false;
    Clock::time_point openedAt_{};
    std::uint64_t generation_ = 0;
};

}  // namespace platform::mci
