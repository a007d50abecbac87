#pragma once
// The volume panel's device and levels: the list of auxiliary audio devices offered (CD audio
// devices first), the chosen one and what it supports, the two levels as shown, their steps,
// how they are packed into the device's 32-bit volume, and the bar segments that change.
//
// Thread rules: window thread only.

#include "platform/mci/aux_volume.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelcdn {

inline constexpr int kMaxAuxDevices = 50;
inline constexpr std::uint32_t kAuxNotAnswering = 999;  // a place of a device that does not answer
inline constexpr std::uint32_t kAuxNone = 5634;         // the end marker: no volume device

// The panel's keys.
inline constexpr int kVolumeLeftUp = 83;
inline constexpr int kVolumeRightUp = 84;
inline constexpr int kVolumeLeftDown = 85;
inline constexpr int kVolumeRightDown = 86;

// Window widths with and without the panel.
inline constexpr int kWideWindow = 328;
inline constexpr int kNarrowWindow = 300;

// What the volume device offers; decides the defaults of `dispvol` and `exchange`.
struct VolumeCaps {
    bool hasVolume = false;
    bool stereo = false;
    // The list's own choice, stored as `volindex` when the store has none; -1 without devices.
    int volindex = -1;
};

// The level steps on 0..65535.
int volumeUp(int level);
int volumeDown(int level);
// The step index 0..16 a level shows.
int volumeStepIndex(int level);

// The device's 32-bit volume (left level low, right high) from the panel's levels, and back.
std::uint32_t packVolume(int left, int right, bool stereo, bool exchange);
void unpackVolume(std::uint32_t volume, bool stereo, bool exchange, int& left, int& right);

// One segment of a bar, in main-window client pixels; the rectangle excludes x1 and y1.
struct VolumeSegment {
    int x0, y0, x1, y1;
    bool lit;  // white; else black
    friend bool operator==(const VolumeSegment&, const VolumeSegment&) = default;
};
// The segments that change from the old levels to the new ones, left bar first.
std::vector<VolumeSegment> volumeSegments(int oldLeft, int oldRight, int newLeft, int newRight);

class VolumeDevices {
public:
    VolumeDevices() = default;
    explicit VolumeDevices(platform::mci::AuxDeviceList* aux) : aux_(aux) {}

    // `load_volume_devices`: builds the list and takes `stored` (`volindex` as read) when it
    // is 0..aux_count; else the first CD audio device, else none.
    void load(std::optional<std::int32_t> stored);
    // `check_volume_device`.
    void check();

    int count() const { return static_cast<int>(list_.empty() ? 0 : list_.size() - 1); }  // aux_count
    const std::vector<std::uint32_t>& list() const { return list_; }                      // aux_list
    int index() const { return index_; }                                                  // volindex
    void choose(int index) { index_ = index; }
    bool none() const { return index_ == count(); }
    bool hasVolume() const { return hasVolume_; }
    bool stereo() const { return stereo_; }
    VolumeCaps caps() const { return {hasVolume_, stereo_, count() > 0 ? index_ : -1}; }
    // The device dialog's lines (UTF-8), the last one for no device.
    std::vector<std::string> entries() const;

    // The device's volume; nullopt (and no volume any more) on failure.
    std::optional<std::uint32_t> read();
    bool write(std::uint32_t volume);

private:
    platform::mci::AuxDeviceList* aux_ = nullptr;
    std::vector<std::uint32_t> list_;
    int index_ = 0;
    bool hasVolume_ = false;
    bool stereo_ = false;
};

}  // namespace zelcdn
