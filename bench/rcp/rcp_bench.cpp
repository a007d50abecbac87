// Converts a large RCP file held in memory. Run: build/bin/rcp_bench (a Release build).
// The file: all 18 tracks, each 25 blocks of two nested loops around measures of eight notes
// and a measure replay, 250 measures played per track; its MIDI file is about 300 KB, near the
// whole-file buffer's capacity. The goal is under 50 ms for one whole conversion.

#include "synth/message_buffer.h"
#include "synth/rcp/rcp_converter.h"
#include "synth/rcp/tests/rcp_assembler.h"

#include <benchmark/benchmark.h>

namespace {

using namespace synth::rcp::testing;

std::vector<std::uint8_t> largeRcp() {
    RcpSong song;
    song.title = "benchmark song";
    song.timebase = 48;
    song.tempo = 132;
    for (int t = 0; t < 18; ++t) {
        RcpTrack track{.channel = t % 16, .comment = "track " + std::to_string(t + 1)};
        const auto measure = [&](int root) {
            for (int n = 0; n < 8; ++n) track.events.push_back(noteEvent(root + (n * 5) % 12, 24, 20, 60 + n * 8));
        };
        track.events.push_back(programEvent(0, t * 7 % 128));
        for (int block = 0; block < 25; ++block) {
            const std::size_t first = track.events.size();
            track.events.insert(track.events.end(), {loopStart(), loopStart()});
            measure(36 + block % 24 + t);
            track.events.push_back(loopEnd(2));
            measure(40 + block % 24 + t);
            track.events.insert(track.events.end(), {loopEnd(3), {0xEB, 0, 7, 100}, replayOf(first + 2)});
        }
        song.tracks.push_back(std::move(track));
    }
    return assembleRcp(song);
}

void BM_ConvertLargeRcp(benchmark::State& state) {
    const auto rcp = largeRcp();
    std::size_t midiBytes = 0;
    for (auto _ : state) {
        synth::MessageBuffer log;
        auto midi = synth::rcp::convertRcp(rcp, log);
        if (!midi) {
            state.SkipWithError(log.text().c_str());
            break;
        }
        midiBytes = midi->size();
        benchmark::DoNotOptimize(midi);
    }
    state.counters["rcp_bytes"] = static_cast<double>(rcp.size());
    state.counters["midi_bytes"] = static_cast<double>(midiBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rcp.size()));
}
BENCHMARK(BM_ConvertLargeRcp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
