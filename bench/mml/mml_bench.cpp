// Compiles a large MML text held in memory. Run: build/bin/mml_bench (a Release build).
// The text: about 50 KB, macros, a title, voices, 64 parts of 12 lines each with loops, phrases,
// comments and commands, and waits and sends between parts; its song is about 30 KB.
// The goal is under 10 ms for one whole compilation.

#include "synth/message_buffer.h"
#include "synth/mml/mml_compiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appends every piece (built with append only: operator+ chains draw a false -Wrestrict from
// GCC 12 at -O2).
template <typename... Pieces>
void add(std::string& text, const Pieces&... pieces) {
    (text.append(pieces), ...);
}

std::string largeText() {
    std::string text = "; benchmark song\r\nT132,192\r\n!Benchmark song\r\n";
    add(text, "$ac8d8e8f8\r\n$b[g16a16b16>c16<]2\r\n$c/* inline */ o5 c8.d16 e4\r\n");
    for (int v = 0; v < 16; ++v) add(text, "V", std::to_string(v), ",voice", std::to_string(v), "\\36\r\n");
    add(text, "/*\r\nA block comment that every part skips.\r\n*/\r\n");
    const auto name = [](int part) {
        return std::string{static_cast<char>('0' + part / 16), static_cast<char>('A' + part % 16)};
    };
    for (int part = 0; part < 64; ++part) {
        const std::string head = name(part);
        add(text, head, " @", std::to_string(part % 16), " v100 l8 o4 p", std::to_string(part % 20 - 10), " ; start\r\n");
        for (int line = 0; line < 10; ++line) {
            add(text, head, " [c d e f : g a b]2 $a $b r4 c+ d- e&e o5 c4. < g16 a16 b8 > ");
            add(text, "S c8 d8 T U Q28 ( ) $c ; the rest of the line is a comment\r\n");
        }
        // Every part but the first waits for the one before it, which sends when it gets there.
        add(text, head, part > 0 ? " w c4" : " c4");
        if (part < 63) add(text, " s", name(part + 1));
        add(text, "\r\n");
    }
    return text;
}

void BM_CompileLargeMml(benchmark::State& state) {
    const std::string text = largeText();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::size_t songBytes = 0;
    for (auto _ : state) {
        synth::MessageBuffer log;
        auto song = synth::mml::compileMml(bytes, {}, log);
        if (!song) {
            state.SkipWithError(log.text().c_str());
            break;
        }
        songBytes = song->size();
        benchmark::DoNotOptimize(song);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes.size());
    state.counters["song_bytes"] = static_cast<double>(songBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CompileLargeMml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
