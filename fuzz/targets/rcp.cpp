// RCP sequence files: the converter, in memory and through the player's entry point, which
// writes the same MIDI file beside the RCP file or nothing. A MIDI file that comes out must be
// sound: its header counts its chunks, every event is a whole channel or meta message with a
// delta time of at most 4 bytes, every chunk ends with its end-of-track event, and no note is
// left sounding.
#include "fuzz/fuzz_input.h"
#include "platform/files/files.h"
#include "synth/rcp/rcp_converter.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::size_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// One track chunk's events, from `at` to `end`.
void checkTrack(std::span<const std::uint8_t> midi, std::size_t at, std::size_t end) {
    std::array<int, 16 * 128> sounding{};
    std::uint8_t status = 0;
    for (;;) {
        int deltaBytes = 0;
        do {
            require(at < end && ++deltaBytes <= 4);
        } while (midi[at++] & 0x80);
        require(at < end);
        if (midi[at] & 0x80) status = midi[at++];
        require(status != 0);
        if (status == 0xFF) {
            require(end - at >= 2 && midi[at + 1] < 0x80 && end - at - 2 >= midi[at + 1]);
            const std::uint8_t type = midi[at];
            at += 2 + std::size_t{midi[at + 1]};
            if (type == 0x2F) {
                require(at == end);
                break;
            }
            status = 0;  // meta events do not set a running status
            continue;
        }
        require(status >= 0x80 && status < 0xF0);
        const std::size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        require(end - at >= data);
        for (std::size_t i = 0; i < data; ++i) require(midi[at + i] < 0x80);
        if ((status & 0xF0) == 0x90) {
            int& count = sounding[std::size_t{status & 0x0Fu} * 128 + midi[at]];
            require(!(midi[at + 1] && count));  // a sounding note is never struck again
            count = midi[at + 1] ? 1 : 0;
        }
        at += data;
    }
    for (int count : sounding) require(count == 0);
}

void checkMidi(std::span<const std::uint8_t> midi) {
    require(midi.size() >= 14 && bigEndian(midi, 0, 4) == 0x4D546864 && bigEndian(midi, 4, 4) == 6 &&
            bigEndian(midi, 8, 2) == 1);
    std::size_t chunks = 0;
    std::size_t at = 14;
    while (at < midi.size()) {
        require(midi.size() - at >= 8 && bigEndian(midi, at, 4) == 0x4D54726B);
        const std::size_t length = bigEndian(midi, at + 4, 4);
        require(midi.size() - at - 8 >= length);
        checkTrack(midi, at + 8, at + 8 + length);
        at += 8 + length;
        ++chunks;
    }
    require(chunks == bigEndian(midi, 10, 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    synth::MessageBuffer log;
    const auto midi = synth::rcp::convertRcp(fuzz::bytesOf(data, size), log);
    // A conversion fails with its reason logged, and only then.
    const bool failure = log.text().contains("ERROR!") || log.text().starts_with("Gee");
    require(log.truncated() || midi.has_value() != failure);
    if (midi) checkMidi(*midi);

    // The player's entry writes that MIDI file beside the RCP file, or nothing.
    const auto rcpFile = fuzz::writeScratchFile("SONG.RCP", fuzz::bytesOf(data, size));
    const std::filesystem::path midFile = synth::rcp::midiPathFor(rcpFile.string());
    std::filesystem::remove(midFile);
    synth::MessageBuffer messages;
    int repaints = 0;
    std::filesystem::path written;
    const int status = synth::rcp::rcp_to_mid(rcpFile.string(), messages, [&](synth::rcp::ViewerErase) { ++repaints; },
                                              &written);
    require(repaints > 0);
    if (status == 0) {
        require(midi && written == midFile);
        const auto bytes = platform::files::readWholeFile(midFile, std::size_t{1} << 20);
        require(bytes && *bytes == *midi);
    } else {
        require(status == 1 && !midi && !std::filesystem::exists(midFile));
        require(messages.truncated() || messages.text().contains("ERROR!") || messages.text().contains("Gee"));
    }
    return 0;
}
