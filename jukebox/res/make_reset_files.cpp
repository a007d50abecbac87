// Writes the jukebox's three reset files into the folder named by its argument: each a
// format-0 Standard MIDI File that sends one published reset message at its start and then
// gives the sound module a fifth of a second to settle before the song that follows.
//   TONEK_GM.MID  General MIDI System On       F0 7E 7F 09 01 F7
//   TONEK_GS.MID  GS Reset                     F0 41 10 42 12 40 00 7F 00 41 F7
//   TONEK_88.MID  SC-88 System Mode Set        F0 41 10 42 12 00 00 7F 00 01 F7  (mode 1)
#include "platform/files/files.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::size_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

Bytes resetFile(const std::string& title, const Bytes& sysex) {
    constexpr int kDivision = 480;        // ticks per quarter note
    constexpr int kSettleTicks = 192;     // 200 ms at 500000 us a quarter note
    Bytes track{0x00, 0xFF, 0x03, static_cast<std::uint8_t>(title.size())};
    track.insert(track.end(), title.begin(), title.end());
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});      // 500000 us a quarter
    track.insert(track.end(), {0x00, 0xF0, static_cast<std::uint8_t>(sysex.size() - 1)});
    track.insert(track.end(), sysex.begin() + 1, sysex.end());                  // after F0, with F7
    track.insert(track.end(), {0x81, static_cast<std::uint8_t>(kSettleTicks - 128), 0xFF, 0x2F, 0x00});
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kDivision >> 8, kDivision & 0xFF, 'M', 'T', 'r', 'k'};
    put32(file, track.size());
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const struct {
        const char* name;
        const char* title;
        Bytes sysex;
    } files[] = {
        {"TONEK_GM.MID", "GM System On", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"TONEK_GS.MID", "GS Reset", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"TONEK_88.MID", "SC-88 System Mode Set", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}},
    };
    for (const auto& f : files) {
        if (auto written = platform::files::writeFileAtomic(folder / f.name, resetFile(f.title, f.sysex)); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
