#include "platform/mci/cdaudio_image_drive.h"

#include "platform/mci/cdaudio_libcdio.h"

#include <cdio/cdio.h>

#include <bit>
#include <cstdio>
#include <system_error>

namespace platform::mci {

namespace fs = std::filesystem;

namespace {

// Cue sheets are a few kilobytes; anything much larger is not one.
constexpr std::uintmax_t kMaxCueBytes = 1u << 20;

struct Loaded {
    CdIo_t* cdio = nullptr;
    CdToc toc;
};

std::expected<Loaded, CdSourceError> openImage(const fs::path& cue) {
    const std::string name = cue.string();
    std::error_code ec;
    const auto status = fs::status(cue, ec);
    if (ec || !fs::exists(status)) return std::unexpected(CdSourceError{"disc image " + name + ": no such file"});
    if (!fs::is_regular_file(status)) return std::unexpected(CdSourceError{"disc image " + name + ": not a file"});
    const auto size = fs::file_size(cue, ec);
    if (ec) return std::unexpected(CdSourceError{"disc image " + name + ": " + ec.message()});
    if (size > kMaxCueBytes)
        return std::unexpected(CdSourceError{"disc image " + name + ": too large for a cue sheet"});
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fclose(f);
    } else {
        return std::unexpected(CdSourceError{"disc image " + name + ": cannot be read"});
    }

    detail::CdioLogCapture log;
    CdIo_t* cdio = cdio_open_cue(name.c_str());
    if (!cdio)
        return std::unexpected(CdSourceError{
            detail::withLog("disc image " + name + ": not a cue sheet libcdio can read, or its bin file is missing", log)});
    auto toc = detail::tocFromCdio(cdio);
    if (!toc) {
        cdio_destroy(cdio);
        return std::unexpected(CdSourceError{detail::withLog("disc image " + name + ": " + toc.error(), log)});
    }
    return Loaded{cdio, std::move(*toc)};
}

}  // namespace

struct CdImageDrive::Disc {
    CdIo_t* cdio = nullptr;
    CdToc toc;
    ~Disc() {
        if (cdio) cdio_destroy(cdio);
    }
};

CdImageDrive::CdImageDrive(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return Clock::now(); };
    std::lock_guard lock(mutex_);
    if (!options_.images.empty()) {
        loadLocked(options_.images.front());
        nextImage_ = 1 % options_.images.size();
    }
}

CdImageDrive::~CdImageDrive() = default;

void CdImageDrive::loadLocked(const fs::path& cue) {
    disc_.reset();
    image_.clear();
    ++generation_;
    auto loaded = openImage(cue);
    if (!loaded) {
        lastError_ = loaded.error().message;
        std::fprintf(stderr, "cdaudio: %s\n", lastError_.c_str());
        return;
    }
    disc_ = std::make_unique<Disc>();
    disc_->cdio = loaded->cdio;
    disc_->toc = std::move(loaded->toc);
    image_ = cue;
    lastError_.clear();
}

void CdImageDrive::closeDoorLocked() {
    if (!doorOpen_) return;
    doorOpen_ = false;
    // The disc taken out when the door opened is replaced by the next image of the list,
    // unless one was inserted while the door stood open.
    if (!disc_ && !options_.images.empty()) {
        loadLocked(options_.images[nextImage_]);
        nextImage_ = (nextImage_ + 1) % options_.images.size();
    } else {
        ++generation_;
    }
}

void CdImageDrive::settleDoorLocked() {
    if (doorOpen_ && options_.autoCloseDoor.count() > 0 && options_.now() - openedAt_ >= options_.autoCloseDoor)
        closeDoorLocked();
}

CdMediaState CdImageDrive::media() {
    std::lock_guard lock(mutex_);
    settleDoorLocked();
    return {doorOpen_, !doorOpen_ && disc_ != nullptr, generation_};
}

std::expected<CdToc, CdSourceError> CdImageDrive::toc() {
    std::lock_guard lock(mutex_);
    if (doorOpen_ || !disc_) return std::unexpected(CdSourceError{"no disc"});
    return disc_->toc;
}

std::expected<void, CdSourceError> CdImageDrive::readAudio(std::int32_t lba, std::int32_t sectors,
                                                           std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    if (doorOpen_ || !disc_) return std::unexpected(CdSourceError{"no disc"});
    if (sectors <= 0 || lba < 0 || lba + sectors > disc_->toc.leadout() ||
        out.size() != static_cast<std::size_t>(sectors) * kCdSampleFramesPerSector * 2)
        return std::unexpected(CdSourceError{"read beyond the disc"});
    detail::CdioLogCapture log;
    if (cdio_read_audio_sectors(disc_->cdio, out.data(), lba, static_cast<std::uint32_t>(sectors)) !=
        DRIVER_OP_SUCCESS)
        return std::unexpected(CdSourceError{detail::withLog(
            "cannot read sectors " + std::to_string(lba) + ".." + std::to_string(lba + sectors - 1), log)});
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& s : out) s = static_cast<std::int16_t>(std::byteswap(static_cast<std::uint16_t>(s)));
    }
    return {};
}

std::expected<void, CdSourceError> CdImageDrive::openDoor() {
    std::lock_guard lock(mutex_);
    if (!doorOpen_) {
        doorOpen_ = true;
        openedAt_ = options_.now();
        disc_.reset();
        image_.clear();
        ++generation_;
    }
    return {};
}

std::expected<void, CdSourceError> CdImageDrive::closeDoor() {
    std::lock_guard lock(mutex_);
    closeDoorLocked();
    return {};
}

std::string CdImageDrive::description() const {
    std::lock_guard lock(mutex_);
    return image_.empty() ? std::string("disc image drive (empty)") : "disc image " + image_.string();
}

std::expected<void, CdSourceError> CdImageDrive::insert(const fs::path& cue) {
    std::lock_guard lock(mutex_);
    loadLocked(cue);
    if (!disc_) return std::unexpected(CdSourceError{lastError_});
    return {};
}

void CdImageDrive::removeDisc() {
    std::lock_guard lock(mutex_);
    disc_.reset();
    image_.clear();
    lastError_.clear();
    ++generation_;
}

std::string CdImageDrive::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

fs::path CdImageDrive::currentImage() const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::expected<CdToc, CdSourceError> CdImageDrive::readToc(const fs::path& cue) {
    auto loaded = openImage(cue);
    if (!loaded) return std::unexpected(loaded.error());
    cdio_destroy(loaded->cdio);
    return std::move(loaded->toc);
}

}  // namespace platform::mci
