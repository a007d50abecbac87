#pragma once
// The player's settings block: 928 bytes, the whole content of its settings file. Every number
// is a little-endian signed 32-bit integer; strings are NUL-terminated CP932 in 256-byte fields
// (folders as the file system names them); one longer than 255 bytes is written empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace synth {

struct PlayerSettings {
    static constexpr std::size_t kSize = 928;
    static constexpr std::size_t kStringField = 256;  // bytes, NUL included

    std::array<std::uint8_t, 20> reserved0{};  // bytes 0..19: no setting, kept as read
    std::string voicePattern1;                 // 20: folders holding voice files, wild cards allowed
    std::string voicePattern2;                 // 276
    std::array<std::uint8_t, 4> reserved532{};  // 532..535
    std::int32_t playRate = 4;        // 536: rate index 0..4 (44100 .. 11025 Hz)
    std::int32_t playPan = 0;         // 540: 0 stereo, 1 mono
    std::int32_t keepFiles = 1;       // 544
    std::int32_t playEffect = 1;      // 548: 0 none, 1 echo, 2 chorus and echo
    std::int32_t playFadeSpeed = 0;   // 552: 0 fast, 1 normal, 2 slow
    std::int32_t playLoops = 1;       // 556: loop passes before the fade, 1..2
    std::int32_t waveRate = 4;        // 560
    std::int32_t wavePan = 1;         // 564
    std::int32_t waveEffect = 2;      // 568
    std::int32_t waveFadeSpeed = 0;   // 572
    std::int32_t waveLoops = 1;       // 576
    std::int32_t mainWidth = 618;     // 580
    std::int32_t mainHeight = 448;    // 584
    std::int32_t midiReverb = 90;     // 588
    std::int32_t midiChorus = 100;    // 592
    std::int32_t midiMasterVolume = 0;  // 596
    std::int32_t midiDrumVolume = 0;    // 600
    std::string openFolder;           // 604
    std::int32_t waveBits = 8;        // 860
    std::int32_t reservedOption = 0;  // 864
    std::int32_t mainLeft = 0;        // 868
    std::int32_t mainTop = 0;         // 872
    std::int32_t programMode = 0;     // 876: 0 none, 1 repeat one, 2 album through, 3 random
    std::int32_t moduleMaker = 0;     // 880
    std::int32_t viewerShown = 0;     // 884
    std::int32_t viewerLeft = 20;     // 888
    std::int32_t viewerTop = 20;      // 892
    std::int32_t viewerWidth = 600;   // 896
    std::int32_t viewerHeight = 300;  // 900
    std::int32_t keyboardShown = 0;   // 904
    std::int32_t keyboardLeft = 40;   // 908
    std::int32_t keyboardTop = 40;    // 912
    std::int32_t noScreenSaver = 0;   // 916
    std::int32_t listMode = 0;        // 920
    std::int32_t currentAlbum = 0;    // 924

    // Defaults, with the folder strings built from the program's data folder
    // ("<folder>/pcm*", "<folder>", "<folder>/musicsam").
    static PlayerSettings defaults(std::string_view programFolder);
    // A block read from the file: a short block leaves the rest as zero bytes, then every value
    // outside its range is replaced by its default.
    static PlayerSettings fromBytes(std::span<const std::uint8_t> bytes, std::string_view programFolder);
    std::array<std::uint8_t, kSize> toBytes() const;
};

}  // namespace synth
