#pragma once
// MIDI volume control: the volume word `INITVOL` (8 hex digits; high half right channel, low
// half left, 0xFFFF full), its ten levels, and the device whose volume is set.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

// Level n (0..9) is written as character n of "0123579BDF".
inline constexpr std::string_view kLevelDigits = "0123579BDF";
inline constexpr int kMaxLevel = 9;
// Shown when volume control is on but no device has a readable volume (UTF-8).
inline constexpr std::string_view kNoVolumeDeviceNotice = ".. 音量制御できません";

// The level of a hex digit of either case: 0..3 -> 0..3, 4/5 -> 4, 6/7 -> 5, 8/9 -> 6,
// A/B -> 7, C/D -> 8, E/F -> 9; nullopt for anything else.
std::optional<int> levelOfDigit(char digit);
// The reference level held by the word's first digit; 3 when it is no hex digit.
int VolumeLevelOf(std::string_view word);
// The level key shown pressed when the volume window opens; nullopt: none.
std::optional<int> pressedLevelKey(std::string_view word);
// The volume bar position taken when the main window is activated; 0 for a word without a
// digit there.
int volumeBarPosition(std::string_view word);

// Sets digits 1 and 5 of the word to level n's digit; n above 9 (or a word shorter than 8)
// leaves it alone.
void StoreVolumeReference(std::string& word, int n);
// The device value of `level` (0..9): digit(level), digits 2..4, digit(level), digits 6..8 of
// the word. nullopt for a level outside 0..9 or a word that is not 8 hex digits.
std::optional<std::uint32_t> deviceVolumeValue(std::string_view word, int level);

// The device side: MIDI output devices numbered 0..count-1, each of which may or may not have
// a volume. Called on the window thread only.
class MidiVolumeDevice {
public:
    virtual ~MidiVolumeDevice() = default;
    virtual int outputCount() const = 0;
    // nullopt when the device has no volume that can be read.
    virtual std::optional<std::uint32_t> readVolume(int id) = 0;
    bool canReadVolume(int id) { return readVolume(id).has_value(); }
    // false when the device refuses the value.
    virtual bool writeVolume(int id, std::uint32_t value) = 0;
};

// The volume state of the program: which device, the level last set, and the reference kept
// in the settings' volume word (borrowed; it must outlive this object).
class VolumeControl {
public:
    VolumeControl(MidiVolumeDevice& device, std::string& volumeWord)
        : device_(device), word_(volumeWord) {}

    // FindVolumeDevice: the first device whose volume can be read; false when none.
    bool FindVolumeDevice();
    bool found() const { return found_; }
    int VolumeDeviceId() const { return deviceId_; }
    int CurrentLevel() const { return currentLevel_; }
    int referenceLevel() const { return VolumeLevelOf(word_); }

    // SetMidiVolume: level above 9 or a refusal -> false and nothing changes; otherwise the
    // device gets the level's value, `reference` >= 0 becomes the stored reference, and the
    // level becomes CurrentLevel.
    bool SetMidiVolume(int level, int reference);
    // n + CurrentLevel - reference, limited to 0..9.
    int AdjustedLevel(int n) const;
    // Level key n: the reference becomes n and the volume moves by as many levels.
    bool clickLevel(int n);
    // Temporary down / up by one level; the reference stays. False at the ends or on refusal.
    bool volumeDown();
    bool volumeUp();
    // Reference one level down / up (not past 0 or 9), as a level key click.
    bool VolumeRefDown();
    bool VolumeRefUp();
    // Back to the reference (Stop, song end).
    bool resetToReference();
    // Song start: reference plus the song's vol field when it is a number in -5..5, limited to
    // 0..9; any other vol leaves the volume alone (and returns false).
    bool applySongOffset(std::string_view vol);

    // Told the level after every successful change, whoever made it (the volume window marks it).
    std::function<void(int level)> onLevelMarked;

private:
    // MarkVolumeLevel: the level becomes CurrentLevel, and the watcher hears of it.
    void MarkVolumeLevel(int level);

    MidiVolumeDevice& device_;
    std::string& word_;
    bool found_ = false;
    int deviceId_ = 0;
    int currentLevel_ = 0;
};

}  // namespace jukebox
