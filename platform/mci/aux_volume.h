#pragma once
// The auxiliary volume of the CD audio path: a software gain on what the cdaudio device plays,
// listed as one auxiliary audio device of technology CD audio. Volumes are 32-bit values with
// the left level (0..65535) in the low and the right level in the high 16 bits.
//
// Thread rules: any thread. The gain is read by the audio thread for every block it plays.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::mci {

// Result codes of the auxiliary device calls.
inline constexpr std::uint32_t MMSYSERR_NOERROR = 0;
inline constexpr std::uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr std::uint32_t MMSYSERR_NOTSUPPORTED = 8;

// Technology and support flags of an auxiliary device.
inline constexpr std::uint32_t AUXCAPS_CDAUDIO = 1;
inline constexpr std::uint32_t AUXCAPS_AUXIN = 2;
inline constexpr std::uint32_t AUXCAPS_VOLUME = 0x0001;
inline constexpr std::uint32_t AUXCAPS_LRVOLUME = 0x0002;

struct AuxCaps {
    std::uint16_t manufacturerId = 0;
    std::uint16_t productId = 0;
    std::uint32_t driverVersion = 0;
    std::string productName;          // at most 31 characters
    std::uint16_t technology = 0;     // AUXCAPS_CDAUDIO or AUXCAPS_AUXIN
    std::uint32_t support = 0;        // AUXCAPS_VOLUME | AUXCAPS_LRVOLUME
};

// The gain itself, shared by the auxiliary device and the cdaudio player.
class CdGain {
public:
    static constexpr std::uint32_t kFull = 0xFFFFFFFFu;
    std::uint32_t volume() const { return volume_.load(std::memory_order_relaxed); }
    void setVolume(std::uint32_t v) { volume_.store(v, std::memory_order_relaxed); }

    // Scales interleaved stereo samples in place by the current levels; level 65535 leaves a
    // sample as it is, 0 silences it.
    void apply(std::int16_t* samples, std::size_t frames) const;

private:
    std::atomic<std::uint32_t> volume_{kFull};
};

// The auxiliary audio devices as a program sees them: a count, and per device its capabilities
// and its volume. Tests put lists of their own in its place.
class AuxDeviceList {
public:
    virtual ~AuxDeviceList() = default;
    virtual std::uint32_t auxGetNumDevs() const = 0;
    virtual std::uint32_t auxGetDevCaps(std::uint32_t id, AuxCaps& caps) const = 0;
    virtual std::uint32_t auxGetVolume(std::uint32_t id, std::uint32_t& volume) const = 0;
    virtual std::uint32_t auxSetVolume(std::uint32_t id, std::uint32_t volume) = 0;
};

// The auxiliary devices of the system: exactly one, id 0, the CD audio gain.
class AuxDevices final : public AuxDeviceList {
public:
    explicit AuxDevices(std::shared_ptr<CdGain> gain) : gain_(std::move(gain)) {}

    static constexpr const char* kProductName = "CD Audio";

    std::uint32_t auxGetNumDevs() const override { return 1; }
    std::uint32_t auxGetDevCaps(std::uint32_t id, AuxCaps& caps) const override;
    std::uint32_t auxGetVolume(std::uint32_t id, std::uint32_t& volume) const override;
    std::uint32_t auxSetVolume(std::uint32_t id, std::uint32_t volume) override;

    const std::shared_ptr<CdGain>& gain() const { return gain_; }

private:
    std::shared_ptr<CdGain> gain_;
};

}  // namespace platform::mci
