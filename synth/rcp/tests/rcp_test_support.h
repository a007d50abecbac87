#pragma once
// Helpers for the RCP converter tests: converting assembled songs, and the MIDI files read back
// by readers we did not write (midicsv, python3-mido).

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/message_buffer.h"
#include "synth/rcp/rcp_converter.h"
#include "synth/rcp/tests/rcp_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace synth::rcp::testing {

struct Converted {
    std::optional<Bytes> midi;
    std::string log;
};

inline Converted convert(const RcpSong& song) {
    MessageBuffer log;
    auto midi = convertRcp(assembleRcp(song), log);
    return {std::move(midi), log.text()};
}

// The data of track chunk `index` (from 0), assuming a well-formed file.
inline Bytes chunkData(const Bytes& midi, std::size_t index) {
    std::size_t at = 14;
    for (;;) {
        const std::size_t length = std::size_t{midi.at(at + 4)} << 24 | std::size_t{midi.at(at + 5)} << 16 |
                                   std::size_t{midi.at(at + 6)} << 8 | midi.at(at + 7);
        if (index-- == 0) return Bytes(midi.begin() + static_cast<long>(at + 8), midi.begin() + static_cast<long>(at + 8 + length));
        at += 8 + length;
    }
}

inline std::string hexOf(const Bytes& bytes) {
    std::string out;
    char text[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X ", b);
        out += text;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// midicsv's text of a MIDI file.
inline std::string midicsv(const Bytes& midi) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "song.mid", midi);
    const auto result = testsupport::runTool({"/usr/bin/midicsv", dir.str("song.mid")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

// The lines of midicsv's text of track `track` (from 1) without the track number, the
// Start_track line and the line ends: "0, Note_on_c, 0, 60, 100".
inline std::vector<std::string> midicsvTrack(const Bytes& midi, int track) {
    std::vector<std::string> lines;
    std::istringstream text(midicsv(midi));
    const std::string prefix = std::to_string(track) + ", ";
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(prefix) && line.find("Start_track") == std::string::npos)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// python3-mido's reading of MIDI files, one block per file: the track count of the header, the
// chunks counted by walking the file, the tracks mido read, notes struck while sounding and
// notes left sounding, and every tempo and program change with its track and tick.
inline constexpr const char* kMidoCheck = R"(import sys, struct, mido
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    declared = struct.unpack('>H', data[10:12])[0]
    chunks, at = 0, 14
    while at + 8 <= len(data):
        at += 8 + struct.unpack('>I', data[at + 4:at + 8])[0]
        chunks += 1
    f = mido.MidiFile(path)
    print('file header=%d chunks=%d tracks=%d trailing=%d' % (declared, chunks, len(f.tracks), len(data) - at))
    for i, track in enumerate(f.tracks):
        tick, sounding = 0, set()
        for m in track:
            tick += m.time
            if m.type == 'note_on' and m.velocity > 0:
                if (m.channel, m.note) in sounding:
                    print('struck-twice', i, tick, m.channel, m.note)
                sounding.add((m.channel, m.note))
            elif m.type in ('note_on', 'note_off'):
                sounding.discard((m.channel, m.note))
            elif m.type == 'set_tempo':
                print('tempo', i, tick, m.tempo)
            elif m.type == 'program_change':
                print('program', i, tick, m.channel, m.program)
        for channel, note in sorted(sounding):
            print('hanging', i, channel, note)
)";

// mido's report of each file, in order (one string each, lines joined with '\n').
inline std::vector<std::string> midoReports(const std::vector<Bytes>& files) {
    testsupport::TempDir dir;
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kMidoCheck};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "f" + std::to_string(i) + ".mid";
        testsupport::writeBytes(dir / name, files[i]);
        argv.push_back(dir.str(name));
    }
    const auto result = testsupport::runTool(argv);
    EXPECT_EQ(result.exitCode, 0) << "python3-mido is needed: " << result.err;
    std::vector<std::string> reports;
    std::istringstream text(result.out);
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with("file ")) {
            reports.push_back(line);
        } else if (!reports.empty()) {
            reports.back() += "\n" + line;
        }
    }
    EXPECT_EQ(reports.size(), files.size()) << result.out;
    return reports;
}

// The first line of a mido report for a sound file of `tracks` chunks.
inline std::string wellFormed(int tracks) {
    const std::string n = std::to_string(tracks);
    return "file header=" + n + " chunks=" + n + " tracks=" + n + " trailing=0";
}

}  // namespace synth::rcp::testing
