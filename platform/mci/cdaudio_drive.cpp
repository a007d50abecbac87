/*
 * Wraps a real CD drive through libcdio: it opens the drive, records whether the door is open,
 * caches the disc's table of contents and reads audio sectors through a paranoia reader it creates
 * on first use. All state sits behind `mutex_`; methods ending in "Locked" expect the caller to
 * hold it. `refreshLocked` is the only place that reopens the drive and rereads the table of
 * contents, so `toc()` reflects the last `media()`, `open` or `closeDoor` call. `generation_`
 * grows whenever the door or disc may have changed, letting callers notice a swap between two
 * `media()` calls.
 */
#include "platform/mci/cdaudio_drive.h"

#include "platform/mci/cdaudio_libcdio.h"

#include "platform/text/cp932.h"

#include <cdio/cdio.h>
#include <cdio/memory.h>
#include <cdio/mmc.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdio>
#include <cstring>

namespace platform::mci {

namespace {
// Retries of one sector before paranoia gives up on it.
constexpr int kParanoiaRetries = 20;
}  // namespace

// Frees in dependency order: paranoia before the cdda drive it reads through, and the cdio handle
// last, because cdda was identified from it and is closed without freeing it.
struct CdDrive::Handles {
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* cdda = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;

    void closeReader() {
        if (paranoia) cdio_paranoia_free(paranoia);
        paranoia = nullptr;
        if (cdda) cdio_cddap_close_no_free_cdio(cdda);
        cdda = nullptr;
    }
    ~Handles() {
        closeReader();
        if (cdio) cdio_destroy(cdio);
    }
};

// A null list from libcdio yields an empty vector.
std::vector<std::string> CdDrive::drives() {
    detail::CdioLogCapture log;
    std::vector<std::string> out;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    if (!list) return out;
    for (char** p = list; *p; ++p) out.emplace_back(*p);
    cdio_free_device_list(list);
    return out;
}

std::expected<std::unique_ptr<CdDrive>, CdSourceError> CdDrive::open(const std::string& device) {
    detail::CdioLogCapture log;
    std::string name = device;
    if (name.empty()) {
        driver_id_t driver = DRIVER_DEVICE;
        char* def = cdio_get_default_device_driver(&driver);
        if (!def) {
            // Without a default, take the first drive libcdio lists.
            auto all = drives();
            if (all.empty()) return std::unexpected(CdSourceError{detail::withLog("no CD drive found", log)});
            name = all.front();
        } else {
            name = def;
            cdio_free(def);
        }
    }
    // The probe only checks that the drive can be opened; the handles kept are opened by
    // `refreshLocked` below, which also records the door state and table of contents.
    CdIo_t* probe = cdio_open(name.c_str(), DRIVER_DEVICE);
    if (!probe) return std::unexpected(CdSourceError{detail::withLog("cannot open CD drive " + text::pathForDisplay(name), log, name)});
    cdio_destroy(probe);
    auto drive = std::unique_ptr<CdDrive>(new CdDrive(name));
    // Taken because `refreshLocked` expects the mutex to be held.
    std::lock_guard lock(drive->mutex_);
    drive->refreshLocked();
    return drive;
}

CdDrive::CdDrive(std::string device) : device_(std::move(device)) {}

CdDrive::~CdDrive() = default;

void CdDrive::closeHandlesLocked() {
    handles_.reset();
    toc_.reset();
    // Setting -1 forces the next read to seek, since a new reader has no position.
    nextRead_ = -1;
}

// Opens the drive afresh when the disc may have changed (libcdio reads the table of contents
// when it opens a drive) and records tray and media state.
void CdDrive::refreshLocked() {
    detail::CdioLogCapture log;
    bool reopen = !handles_;
    if (handles_) {
        const int tray = mmc_get_tray_status(handles_->cdio);
        // A tray status of 1 means open. The generation grows only on the closed-to-open change,
        // so repeated polls with the door open leave it unchanged. Dropping the handles makes the
        // first refresh after closing reopen the drive and read the new disc.
        if (tray == 1) {
            if (!doorOpen_) ++generation_;
            doorOpen_ = true;
            closeHandlesLocked();
            return;
        }
        if (cdio_get_media_changed(handles_->cdio) != 0) reopen = true;
    }
    if (!reopen) return;
    closeHandlesLocked();
    handles_ = std::make_unique<Handles>();
    handles_->cdio = cdio_open(device_.c_str(), DRIVER_DEVICE);
    // With no handles the next refresh tries again; `toc_` was already cleared, so `media()`
    // reports no disc.
    if (!handles_->cdio) {
        handles_.reset();
        return;
    }
    const int tray = mmc_get_tray_status(handles_->cdio);
    const bool wasOpen = doorOpen_;
    doorOpen_ = tray == 1;
    auto toc = detail::tocFromCdio(handles_->cdio);
    if (toc) toc_ = std::move(*toc);
    // `toc_` was cleared by `closeHandlesLocked`, so it is set only if this open read a table; a
    // reopen that finds a disc therefore always yields a new generation.
    if (wasOpen != doorOpen_ || toc_) ++generation_;
}

CdMediaState CdDrive::media() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return {doorOpen_, !doorOpen_ && toc_.has_value(), generation_};
}

std::string CdDrive::description() const { return "CD drive " + text::pathForDisplay(device_); }

// Does not refresh; it returns what the last refresh cached.
std::expected<CdToc, CdSourceError> CdDrive::toc() {
    std::lock_guard lock(mutex_);
    if (!toc_) return std::unexpected(CdSourceError{"no disc in " + text::pathForDisplay(device_)});
    return *toc_;
}

std::expected<void, CdSourceError> CdDrive::readAudio(std::int32_t lba, std::int32_t sectors,
                                                      std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    if (!handles_ || !toc_) return std::unexpected(CdSourceError{"no disc in " + text::pathForDisplay(device_)});
    // Each sector holds two interleaved channels of 16-bit samples, so 4 sectors need exactly 4 *
    // kCdSampleFramesPerSector * 2 elements in `out`; the range may end at the lead-out but not
    // past it.
    if (sectors <= 0 || lba < 0 || lba + sectors > toc_->leadout() ||
        out.size() != static_cast<std::size_t>(sectors) * kCdSampleFramesPerSector * 2)
        return std::unexpected(CdSourceError{"read beyond the disc"});
    detail::CdioLogCapture log;
    // Created lazily after each reopen, because closing the handles discards the reader.
    if (!handles_->paranoia) {
        handles_->cdda = cdio_cddap_identify_cdio(handles_->cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!handles_->cdda || cdio_cddap_open(handles_->cdda) != 0) {
            handles_->closeReader();
            return std::unexpected(CdSourceError{detail::withLog("cannot read audio from " + text::pathForDisplay(device_), log, device_)});
        }
        handles_->paranoia = cdio_paranoia_init(handles_->cdda);
        if (!handles_->paranoia) {
            handles_->closeReader();
            return std::unexpected(CdSourceError{"cannot start paranoia on " + text::pathForDisplay(device_)});
        }
        // The XOR clears the never-skip flag from full mode, so the retry count given to
        // `cdio_paranoia_read_limited` bounds the work on each sector.
        cdio_paranoia_modeset(handles_->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        nextRead_ = -1;
    }
    // Seeking only when a read does not continue the previous one lets sequential playback stream
    // without repositioning.
    if (lba != nextRead_) cdio_paranoia_seek(handles_->paranoia, lba, SEEK_SET);
    constexpr std::size_t samplesPerSector = kCdSampleFramesPerSector * 2;
    for (std::int32_t i = 0; i < sectors; ++i) {
        const std::int16_t* data = cdio_paranoia_read_limited(handles_->paranoia, nullptr, kParanoiaRetries);
        if (!data) {
            nextRead_ = -1;
            return std::unexpected(
                CdSourceError{detail::withLog("read error at sector " + std::to_string(lba + i), log)});
        }
        std::memcpy(out.data() + static_cast<std::size_t>(i) * samplesPerSector, data,
                    samplesPerSector * sizeof(std::int16_t));
    }
    // For example, reading 4 sectors at 1000 sets this to 1004, so a following read at 1004 needs
    // no seek.
    nextRead_ = lba + sectors;
    return {};
}

std::expected<void, CdSourceError> CdDrive::openDoor() {
    std::lock_guard lock(mutex_);
    detail::CdioLogCapture log;
    driver_return_code_t rc = DRIVER_OP_ERROR;
    // The reader is closed before ejecting through the open handle. When there are no handles or
    // that eject fails, the eject is retried by device name.
    if (handles_) {
        handles_->closeReader();
        rc = mmc_eject_media(handles_->cdio);
    }
    closeHandlesLocked();
    if (rc != DRIVER_OP_SUCCESS) rc = cdio_eject_media_drive(device_.c_str());
    if (rc != DRIVER_OP_SUCCESS) return std::unexpected(CdSourceError{detail::withLog("cannot eject " + text::pathForDisplay(device_), log, device_)});
    doorOpen_ = true;
    ++generation_;
    return {};
}

std::expected<void, CdSourceError> CdDrive::closeDoor() {
    std::lock_guard lock(mutex_);
    detail::CdioLogCapture log;
    // Handles are dropped before closing the tray so that `refreshLocked`, finding none, reopens
    // the drive and reads the new disc.
    closeHandlesLocked();
    driver_id_t driver = DRIVER_DEVICE;
    if (cdio_close_tray(device_.c_str(), &driver) != DRIVER_OP_SUCCESS)
        return std::unexpected(CdSourceError{detail::withLog("cannot close the tray of " + text::pathForDisplay(device_), log, device_)});
    doorOpen_ = false;
    refreshLocked();
    return {};
}

}  // namespace platform::mci
