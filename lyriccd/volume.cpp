/*
 * Keeps the volume panel's levels on 4096-wide steps, packs them into the auxiliary device's
 * 32-bit volume and back, finds the bar segments to repaint, and keeps the auxiliary devices on
 * offer. VolumeDevices::load builds the list and picks an entry, and check then learns what that
 * entry supports. read and write use that result, and clear hasVolume_ on failure so that later
 * calls return at once until check runs again.
 */
#include "lyriccd/volume.h"

#include <algorithm>
#include <cstdio>

namespace zelcdn {

namespace mci = platform::mci;

namespace {

// Rounds up to a multiple of 4096: 5000 gives 8192, while 4096 and 0 stay as they are.
int roundUpTo4096(int v) { return (v + 4095) / 4096 * 4096; }

}  // namespace

// Rounds up to the grid and adds one step, so 5000 gives 12288 and 57344 gives 61440; from 57345
// on, the top value 65535 is returned.
int volumeUp(int v) { return v < 57345 ? roundUpTo4096(v) + 4096 : 65535; }

int volumeDown(int v) {
    // Anything above 61440, the top 65535 among them, drops to 61440; otherwise the level is
    // rounded up and one step taken off, so 5000 gives 4096.
    if (v >= 61441) return 61440;
    if (v > 4096) return roundUpTo4096(v) - 4096;
    return 0;
}

// Level 0 shows no step, 1..4096 show one, 4097..8192 show two, and 65535 shows 16.
int volumeStepIndex(int v) { return v <= 0 ? 0 : ((v - 1) >> 12) + 1; }

std::uint32_t packVolume(int left, int right, bool stereo, bool exchange) {
    const auto l = static_cast<std::uint32_t>(left) & 0xFFFFu, r = static_cast<std::uint32_t>(right) & 0xFFFFu;
    // Without exchange the left level sits in the low half; mono keeps only that half, so the
    // right level is dropped.
    if (!exchange) return stereo ? (r << 16) + l : l;
    return stereo ? (l << 16) + r : r;
}

void unpackVolume(std::uint32_t volume, bool stereo, bool exchange, int& left, int& right) {
    const int low = static_cast<int>(volume & 0xFFFFu), high = static_cast<int>(volume >> 16);
    if (!exchange) {
        left = low;
        right = stereo ? high : low;
    } else {
        right = low;
        left = stereo ? high : low;
    }
}

std::vector<VolumeSegment> volumeSegments(int oldLeft, int oldRight, int newLeft, int newRight) {
    std::vector<VolumeSegment> out;
    auto bar = [&out](int x0, int x1, int from, int to) {
        const int a = volumeStepIndex(from), b = volumeStepIndex(to);
        // Step k is a 2-pixel-high strip starting at y 98-3k; rising from index 1 to 3 lights k =
        // 1 and 2 at y 95 and 92, and falling between the same indices darkens them.
        for (int k = a; k < b; ++k) out.push_back({x0, 98 - 3 * k, x1, 100 - 3 * k, true});
        for (int k = b; k < a; ++k) out.push_back({x0, 98 - 3 * k, x1, 100 - 3 * k, false});
    };
    bar(299, 306, oldLeft, newLeft);
    bar(307, 314, oldRight, newRight);
    return out;
}

void VolumeDevices::load(std::optional<std::int32_t> stored) {
    list_.clear();
    hasVolume_ = stereo_ = false;
    index_ = 0;
    if (!aux_) return;
    const int n = static_cast<int>(std::min<std::uint32_t>(aux_->auxGetNumDevs(), kMaxAuxDevices));
    if (n <= 0) return;
    // Any value outside 0..aux_count (a stored -1 among them) means none was chosen.
    int chosen = stored && *stored >= 0 && *stored <= n ? *stored : -1;
    std::vector<std::uint32_t> cd, other;
    for (int i = 0; i < n; ++i) {
        mci::AuxCaps caps;
        if (aux_->auxGetDevCaps(static_cast<std::uint32_t>(i), caps) != mci::MMSYSERR_NOERROR) continue;
        (caps.technology == mci::AUXCAPS_CDAUDIO ? cd : other).push_back(static_cast<std::uint32_t>(i));
    }
    list_ = cd;
    list_.insert(list_.end(), other.begin(), other.end());
    // Devices whose capabilities could not be read were skipped above, so their places are filled
    // with kAuxNotAnswering; the list is then n places plus kAuxNone, count() equals n, and index
    // n means no device.
    list_.resize(static_cast<std::size_t>(n), kAuxNotAnswering);
    list_.push_back(kAuxNone);
    // With no usable stored choice the first CD audio device is taken; when only other devices
    // exist, no device is chosen.
    if (chosen < 0) chosen = cd.empty() ? n : 0;
    index_ = chosen;
    check();
}

void VolumeDevices::check() {
    hasVolume_ = stereo_ = false;
    if (count() == 0 || index_ < 0 || index_ > count()) return;
    const std::uint32_t device = list_[static_cast<std::size_t>(index_)];
    if (device == kAuxNone || device == kAuxNotAnswering) return;
    mci::AuxCaps caps;
    if (aux_->auxGetDevCaps(device, caps) != mci::MMSYSERR_NOERROR || !(caps.support & mci::AUXCAPS_VOLUME)) return;
    hasVolume_ = true;
    stereo_ = caps.support & mci::AUXCAPS_LRVOLUME;
}

std::vector<std::string> VolumeDevices::entries() const {
    std::vector<std::string> out;
    char line[96];
    for (int i = 0; i < count(); ++i) {
        mci::AuxCaps caps;
        const std::uint32_t device = list_[static_cast<std::size_t>(i)];
        // Numbers are 1-based, product names are cut to 31 characters, and a place that does not
        // answer gets the faulty-volume line.
        if (device == kAuxNotAnswering || aux_->auxGetDevCaps(device, caps) != mci::MMSYSERR_NOERROR)
            std::snprintf(line, sizeof line, "%2d. *** 不良ﾎﾞﾘｭｰﾑ ***", i + 1);
        else
            std::snprintf(line, sizeof line, caps.technology == mci::AUXCAPS_CDAUDIO ? "%2d. CD : %s" : "%2d. AUX: %s",
                          i + 1, caps.productName.substr(0, 31).c_str());
        out.emplace_back(line);
    }
    std::snprintf(line, sizeof line, "%2d. *** ﾎﾞﾘｭｰﾑを使用しない ***", count() + 1);
    out.emplace_back(line);
    return out;
}

std::optional<std::uint32_t> VolumeDevices::read() {
    std::uint32_t v = 0;
    if (!hasVolume_ || aux_->auxGetVolume(list_[static_cast<std::size_t>(index_)], v) != mci::MMSYSERR_NOERROR) {
        hasVolume_ = false;
        return std::nullopt;
    }
    return v;
}

bool VolumeDevices::write(std::uint32_t volume) {
    if (!hasVolume_ || aux_->auxSetVolume(list_[static_cast<std::size_t>(index_)], volume) != mci::MMSYSERR_NOERROR) {
        hasVolume_ = false;
        return false;
    }
    return true;
}

}  // namespace zelcdn
