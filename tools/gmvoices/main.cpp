// gmvoices: makes the synthesiser player's default General MIDI voice set from a SoundFont.
//
//   gmvoices SOUNDFONT.sf2 DATA_FOLDER
//
// writes DATA_FOLDER/pcmgm/*.kvv, DATA_FOLDER/kvx.cfg, DATA_FOLDER/kvxgs.cfg and
// DATA_FOLDER/COPYING.voices. The whole set is made in memory first and then put in place, so a
// SoundFont that cannot be used leaves the folder as it was.

#include "platform/files/files.h"
#include "tools/gmvoices/sf2_reader.h"
#include "tools/gmvoices/voice_set.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

int failed(const std::string& message) {
    std::fprintf(stderr, "gmvoices: %s; nothing written\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gmvoices SOUNDFONT.sf2 DATA_FOLDER\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path target = argv[2];
    auto bytes = platform::files::readWholeFile(source);
    if (!bytes)
        return failed(source.string() + ": " + bytes.error().message +
                      " (the TimGM6mb SoundFont comes with the Debian package timgm6mb-soundfont)");
    auto font = gmvoices::parseSoundFont(*bytes);
    if (!font) return failed(source.string() + ": " + font.error().text());
    auto set = gmvoices::buildVoiceSet(*font);
    if (!set) return failed(source.string() + ": " + set.error());

    // Written into a folder of its own, then moved into place.
    const fs::path staging = target / ".gmvoices-new";
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging / gmvoices::kVoiceFolder, ec);
    if (ec) return failed(staging.string() + ": " + ec.message());
    auto write = [&](const fs::path& file, std::span<const std::uint8_t> data) {
        if (auto written = platform::files::writeFileAtomic(file, data.data(), data.size()); !written) {
            fs::remove_all(staging, ec);
            return failed(written.error().message);
        }
        return 0;
    };
    auto text = [](const std::string& s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    std::size_t total = 0;
    for (const auto& voice : set->voices) {
        if (write(staging / gmvoices::kVoiceFolder / (voice.name + ".kvv"), voice.bytes)) return 1;
        total += voice.bytes.size();
    }
    if (write(staging / "kvx.cfg", text(set->kvx)) || write(staging / "kvxgs.cfg", text(set->kvxgs)) ||
        write(staging / "COPYING.voices", text(gmvoices::licenceText())))
        return 1;

    fs::remove_all(target / gmvoices::kVoiceFolder, ec);
    fs::rename(staging / gmvoices::kVoiceFolder, target / gmvoices::kVoiceFolder, ec);
    for (const char* name : {"kvx.cfg", "kvxgs.cfg", "COPYING.voices"})
        if (!ec) fs::rename(staging / name, target / name, ec);
    if (ec) return failed(target.string() + ": " + ec.message());
    fs::remove_all(staging, ec);
    std::printf("gmvoices: %zu voices (%zu bytes) in %s\n", set->voices.size(), total,
                (target / gmvoices::kVoiceFolder).c_str());
    return 0;
}
