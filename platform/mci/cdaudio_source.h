#pragma once
// Where the CD audio device gets its disc: a real drive (cdaudio_drive.h), a cue/bin image in
// a virtual drive (cdaudio_image_drive.h) or a disc in memory for tests (cdaudio_memory_disc.h).
//
// Thread rules: readAudio() runs on the device's player thread (or inside the audio pull for
// outputs that are not real time); everything else on the controlling thread. The transport
// never calls openDoor(), closeDoor() or toc() while a read may run. Sources lock what they
// share between the two.

#include "platform/mci/cdaudio_toc.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace platform::mci {

struct CdMediaState {
    bool doorOpen = false;
    bool present = false;          // a readable disc is in the closed drive
    std::uint64_t generation = 0;  // changes whenever a disc is (re)inserted
};

struct CdSourceError {
    std::string message;           // English, for logs and developer dialogs
};

class CdSource {
public:
    virtual ~CdSource() = default;

    virtual CdMediaState media() = 0;
    // The table of contents of the present disc.
    virtual std::expected<CdToc, CdSourceError> toc() = 0;
    // Reads `sectors` sectors from `lba` as interleaved 16-bit stereo samples in host byte
    // order: out.size() == sectors * 588 * 2.
    virtual std::expected<void, CdSourceError> readAudio(std::int32_t lba, std::int32_t sectors,
                                                         std::span<std::int16_t> out) = 0;
    virtual bool canEject() const = 0;
    virtual std::expected<void, CdSourceError> openDoor() = 0;
    virtual std::expected<void, CdSourceError> closeDoor() = 0;
    // "CD drive /dev/sr0", "disc image /path/x.cue", ...
    virtual std::string description() const = 0;
};

}  // namespace platform::mci
