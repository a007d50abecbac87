/*
 * Maps the hex digits of the volume word to ten levels and builds the 32-bit device value from
 * them. VolumeControl applies these: each change goes through SetMidiVolume, which computes the
 * value, writes it to the device FindVolumeDevice chose, and only then updates the stored
 * reference and CurrentLevel. The reference lives only in the first digit of the borrowed word, so
 * referenceLevel reads it back on each call.
 */
#include "jukebox/volume.h"

#include "jukebox/text_util.h"

#include <algorithm>

namespace jukebox {

// A digit found in kLevelDigits gives its own index. The six digits between them take the level of
// the next stored digit: '6' is index 1 of kOthers and so becomes 5, the same as '7'.
std::optional<int> levelOfDigit(char c) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    static constexpr std::string_view kOthers = "468ACE";
    if (std::size_t at = kLevelDigits.find(c); at != std::string_view::npos) return static_cast<int>(at);
    if (std::size_t at = kOthers.find(c); at != std::string_view::npos) return static_cast<int>(at) + 4;
    return std::nullopt;
}

int VolumeLevelOf(std::string_view word) {
    return word.empty() ? 3 : levelOfDigit(word[0]).value_or(3);
}

std::optional<int> pressedLevelKey(std::string_view word) {
    return word.empty() ? std::nullopt : levelOfDigit(word[0]);
}

int volumeBarPosition(std::string_view word) {
    return word.empty() ? 0 : levelOfDigit(word[0]).value_or(0);
}

// Both halves get the same digit, so both channels keep one reference; the other six digits are
// left as they were.
void StoreVolumeReference(std::string& word, int n) {
    if (n < 0 || n > kMaxLevel || word.size() < 8) return;
    word[0] = word[4] = kLevelDigits[static_cast<std::size_t>(n)];
}

// Each character adds four bits from the left, so the first one lands in the top nibble: level 7
// on "BFFFBFFF" gives 0xBFFFBFFF.
std::optional<std::uint32_t> deviceVolumeValue(std::string_view word, int level) {
    if (level < 0 || level > kMaxLevel || word.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        char c = (i == 0 || i == 4) ? kLevelDigits[static_cast<std::size_t>(level)] : word[i];
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
        std::size_t digit = std::string_view("0123456789ABCDEF").find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Stops at the lowest id whose volume reads. When none does, found_ and deviceId_ keep their
// earlier values.
bool VolumeControl::FindVolumeDevice() {
    int count = device_.outputCount();
    for (int id = 0; id < count; ++id) {
        if (device_.canReadVolume(id)) {
            deviceId_ = id;
            found_ = true;
            return true;
        }
    }
    return false;
}

bool VolumeControl::SetMidiVolume(int level, int reference) {
    auto value = deviceVolumeValue(word_, level);
    if (!value) return false;
    // The reference is stored only after the device takes the value, so a refused write leaves the
    // word, CurrentLevel and the watcher untouched.
    if (!device_.writeVolume(deviceId_, *value)) return false;
    if (reference >= 0) StoreVolumeReference(word_, reference);
    MarkVolumeLevel(level);
    return true;
}

void VolumeControl::MarkVolumeLevel(int level) {
    currentLevel_ = level;
    if (onLevelMarked) onLevelMarked(level);
}

int VolumeControl::AdjustedLevel(int n) const {
    // Keeps the current distance from the reference: at level 8 with reference 5, key 2 gives 5.
    return std::clamp(n + currentLevel_ - VolumeLevelOf(word_), 0, kMaxLevel);
}

bool VolumeControl::clickLevel(int n) {
    if (n < 0 || n > kMaxLevel) return false;
    // The level is computed while the word still holds the old reference, because
    // StoreVolumeReference runs only inside SetMidiVolume after the write.
    return SetMidiVolume(AdjustedLevel(n), n);
}

bool VolumeControl::volumeDown() {
    return currentLevel_ > 0 && SetMidiVolume(currentLevel_ - 1, -1);
}

bool VolumeControl::volumeUp() {
    return currentLevel_ < kMaxLevel && SetMidiVolume(currentLevel_ + 1, -1);
}

// Both limit the target before clicking, so at 9 VolumeRefUp clicks 9 again and still writes.
bool VolumeControl::VolumeRefDown() { return clickLevel(std::max(referenceLevel() - 1, 0)); }
bool VolumeControl::VolumeRefUp() { return clickLevel(std::min(referenceLevel() + 1, kMaxLevel)); }

bool VolumeControl::resetToReference() { return SetMidiVolume(VolumeLevelOf(word_), -1); }

bool VolumeControl::applySongOffset(std::string_view vol) {
    // A vol that does not parse counts as offset 0 and so plays at the reference.
    int offset = parseIntText(vol).value_or(0);
    if (offset < -5 || offset > 5) return false;
    return SetMidiVolume(std::clamp(VolumeLevelOf(word_) + offset, 0, kMaxLevel), -1);
}

}  // namespace jukebox
