/*
 * Converts between the 928-byte settings block and PlayerSettings. fromBytes zero-pads short
 * input, copies the two reserved ranges unchanged, and reads the three string fields and every
 * integer through one offset table. It then puts back the default for each checked integer that
 * lies outside its range. toBytes writes the same offsets into a zeroed block, and because both
 * directions share kIntFields, each integer's offset is stated once. A string without a NUL is cut
 * at 255 bytes, moved back so that the last folder name's last character is not split.
 */
#include "synth/player_settings.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace synth {
namespace {

// The bytes are joined as unsigned, low byte first, and then cast, so 0xFFFFFFFF reads as -1.
std::int32_t readI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void writeI32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Writes the low byte first, mirroring readI32.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A UTF-8 name, whole or cut by the field's end inside its last character: a first byte followed
// by fewer continuation bytes than it announces.
bool readsAsUtf8(std::string_view name) {
    if (platform::text::isUtf8(name)) return true;
    // Walks back over the trailing continuation bytes to the byte that should start the last
    // character; a name made only of continuation bytes is not taken as UTF-8.
    std::size_t start = name.size();
    while (start > 0 && isContinuationByte(name[start - 1])) --start;
    if (start == 0) return false;
    const auto first = static_cast<unsigned char>(name[--start]);
    // The lead byte gives the character's length. E3 announces 3 bytes, so a name ending in E3 81
    // has 2 < 3 bytes from start and counts as cut, provided everything before the E3 is valid.
    // Any other lead byte gives 0, which no remaining count is below.
    const std::size_t length = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
                               : first >= 0xF0 && first <= 0xF4 ? 4 : 0;
    return name.size() - start < length && platform::text::isUtf8(name.substr(0, start));
}

std::string readString(const std::uint8_t* p) {
    const std::string_view field(reinterpret_cast<const char*>(p), PlayerSettings::kStringField);
    const std::size_t nul = field.find('\0');
    // A NUL anywhere in the field ends the string there, and the bytes after it are dropped.
    if (nul != std::string_view::npos) return std::string(field.substr(0, nul));
    // Without its NUL the field keeps 255 bytes, as a reader of the C string would stop there, cut
    // before a character they would split: a lone first byte would read as another folder. The
    // last name is CP932 or UTF-8, as the file system names it.
    std::size_t cut = PlayerSettings::kStringField - 1;
    // If byte 255 is a slash, the cut already falls between folder names and needs no adjustment.
    if (field[cut] != '/') {
        // The search starts at byte 254, so the name found is the one that the cut falls inside,
        // running on to the field's end.
        const std::size_t slash = field.rfind('/', cut - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view name = field.substr(start);
        if (readsAsUtf8(name)) {
            while (cut > start && isContinuationByte(field[cut])) --cut;
        } else {
            // For CP932, the kept length comes from prefixLength over the name and the byte count
            // before the cut.
            cut = start + platform::text::prefixLength(name, cut - start);
        }
    }
    return std::string(field.substr(0, cut));
}

// A string longer than its field is left out: cut, a folder would name another one.
void writeString(std::uint8_t* p, const std::string& s) {
    // Nothing is written when the string would leave no room for its NUL. A shorter string gets
    // its NUL from the zeroed block toBytes passes in.
    if (s.size() < PlayerSettings::kStringField) std::memcpy(p, s.data(), s.size());
}

// Pairs a byte offset with the member stored there, so fromBytes and toBytes walk the same table.
struct IntField {
    std::size_t offset;
    std::int32_t PlayerSettings::*member;
};

// The gap between 600 and 860 is the openFolder string field, at bytes 604..859.
constexpr IntField kIntFields[] = {
    {536, &PlayerSettings::playRate},      {540, &PlayerSettings::playPan},
    {544, &PlayerSettings::keepFiles},     {548, &PlayerSettings::playEffect},
    {552, &PlayerSettings::playFadeSpeed}, {556, &PlayerSettings::playLoops},
    {560, &PlayerSettings::waveRate},      {564, &PlayerSettings::wavePan},
    {568, &PlayerSettings::waveEffect},    {572, &PlayerSettings::waveFadeSpeed},
    {576, &PlayerSettings::waveLoops},     {580, &PlayerSettings::mainWidth},
    {584, &PlayerSettings::mainHeight},    {588, &PlayerSettings::midiReverb},
    {592, &PlayerSettings::midiChorus},    {596, &PlayerSettings::midiMasterVolume},
    {600, &PlayerSettings::midiDrumVolume}, {860, &PlayerSettings::waveBits},
    {864, &PlayerSettings::reservedOption}, {868, &PlayerSettings::mainLeft},
    {872, &PlayerSettings::mainTop},       {876, &PlayerSettings::programMode},
    {880, &PlayerSettings::moduleMaker},   {884, &PlayerSettings::viewerShown},
    {888, &PlayerSettings::viewerLeft},    {892, &PlayerSettings::viewerTop},
    {896, &PlayerSettings::viewerWidth},   {900, &PlayerSettings::viewerHeight},
    {904, &PlayerSettings::keyboardShown}, {908, &PlayerSettings::keyboardLeft},
    {912, &PlayerSettings::keyboardTop},   {916, &PlayerSettings::noScreenSaver},
    {920, &PlayerSettings::listMode},      {924, &PlayerSettings::currentAlbum},
};

// mainLeft, mainTop and currentAlbum have no entry in kChecks and are kept as read; waveBits has
// its own check in fromBytes.
struct RangeCheck {
    std::int32_t PlayerSettings::*member;
    std::int32_t low, high;
};

// Rate indices 5 and 6 pass this check; the engine refuses them when a song starts.
constexpr RangeCheck kChecks[] = {
    {&PlayerSettings::playRate, 0, 6},      {&PlayerSettings::playPan, 0, 1},
    {&PlayerSettings::keepFiles, 0, 2},     {&PlayerSettings::playEffect, 0, 2},
    {&PlayerSettings::playFadeSpeed, 0, 2}, {&PlayerSettings::playLoops, 1, 2},
    {&PlayerSettings::waveRate, 0, 6},      {&PlayerSettings::wavePan, 0, 1},
    {&PlayerSettings::waveEffect, 0, 2},    {&PlayerSettings::waveFadeSpeed, 0, 2},
    {&PlayerSettings::waveLoops, 1, 2},     {&PlayerSettings::mainWidth, 0, 1280},
    {&PlayerSettings::mainHeight, 0, 1024}, {&PlayerSettings::midiReverb, 0, 255},
    {&PlayerSettings::midiChorus, 0, 255},  {&PlayerSettings::midiMasterVolume, -15, 15},
    {&PlayerSettings::midiDrumVolume, -15, 15}, {&PlayerSettings::reservedOption, 0, 0},
    {&PlayerSettings::programMode, 0, 3},   {&PlayerSettings::moduleMaker, 0, 1},
    {&PlayerSettings::viewerShown, 0, 1},   {&PlayerSettings::viewerLeft, 0, 1280},
    {&PlayerSettings::viewerTop, 0, 1024},  {&PlayerSettings::viewerWidth, 0, 1280},
    {&PlayerSettings::viewerHeight, 0, 1024}, {&PlayerSettings::keyboardShown, 0, 1},
    {&PlayerSettings::keyboardLeft, 0, 1280}, {&PlayerSettings::keyboardTop, 0, 1024},
    {&PlayerSettings::noScreenSaver, 0, 1}, {&PlayerSettings::listMode, 0, 1},
};

}  // namespace

// Only the three folder strings depend on the argument; every other member keeps its in-class
// default.
PlayerSettings PlayerSettings::defaults(std::string_view programFolder) {
    PlayerSettings s;
    const std::string folder(programFolder);
    s.voicePattern1 = folder + "/pcm*";
    s.voicePattern2 = folder;
    s.openFolder = folder + "/musicsam";
    return s;
}

PlayerSettings PlayerSettings::fromBytes(std::span<const std::uint8_t> bytes, std::string_view programFolder) {
    std::array<std::uint8_t, kSize> block{};
    // Input past kSize is ignored, and shorter input leaves the rest zero. For example, a missing
    // playLoops reads as 0, falls below its low of 1 and becomes the default 1.
    std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), kSize));
    // The defaults are built to supply replacement values for out-of-range fields.
    const PlayerSettings d = defaults(programFolder);
    PlayerSettings s;
    // The reserved bytes are kept so that toBytes can write them back unchanged.
    std::memcpy(s.reserved0.data(), block.data(), s.reserved0.size());
    std::memcpy(s.reserved532.data(), block.data() + 532, s.reserved532.size());
    s.voicePattern1 = readString(block.data() + 20);
    s.voicePattern2 = readString(block.data() + 276);
    s.openFolder = readString(block.data() + 604);
    for (const IntField& f : kIntFields) s.*f.member = readI32(block.data() + f.offset);
    for (const RangeCheck& c : kChecks) {
        if (s.*c.member < c.low || s.*c.member > c.high) s.*c.member = d.*c.member;
    }
    // waveBits accepts only 8 or 16, which is not a range, so it is checked here rather than in
    // kChecks.
    if (s.waveBits != 8 && s.waveBits != 16) s.waveBits = d.waveBits;
    return s;
}

std::array<std::uint8_t, PlayerSettings::kSize> PlayerSettings::toBytes() const {
    // The fields cover every byte of the block, so the only bytes left zero are those after each
    // string's NUL and the fields whose string was too long.
    std::array<std::uint8_t, kSize> block{};
    std::memcpy(block.data(), reserved0.data(), reserved0.size());
    std::memcpy(block.data() + 532, reserved532.data(), reserved532.size());
    writeString(block.data() + 20, voicePattern1);
    writeString(block.data() + 276, voicePattern2);
    writeString(block.data() + 604, openFolder);
    for (const IntField& f : kIntFields) writeI32(block.data() + f.offset, this->*f.member);
    return block;
}

}  // namespace synth
