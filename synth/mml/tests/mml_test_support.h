/*
 * Builds compiler inputs from strings and turns bytes into hex text, so a mismatch prints
 * readably. compilePart wraps a body in one "A" line, runs the reader and a PartCompiler that
 * share one CompilerData, and catches any MmlError into the outcome. compileText runs compileMml
 * on a whole text with an in-memory voice definition source that counts how often it is asked.
 */
#pragma once
// Helpers for the MML compiler tests: compiling texts held in strings, and hex byte strings.

#include "synth/message_buffer.h"
#include "synth/mml/compiler_state.h"
#include "synth/mml/mml_compiler.h"
#include "synth/mml/part_compiler.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth::mml::testing {

inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// "24 30 A4" -> bytes.
inline std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++digits == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

inline std::string hexOf(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Four bytes hold a blank, two hex digits and the NUL that snprintf writes.
    char buffer[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ", b);
        out += buffer;
    }
    return out;
}

// One part compiled on its own: its bytes and ticks, or the error code.
struct PartOutcome {
    std::vector<std::uint8_t> bytes;
    std::int64_t ticks = 0;
    int error = -1;
};

// `start`: the song offset where the part begins (the bytes before it stay 0xFF).
inline PartOutcome compilePart(std::string_view body, int timebase = 192, std::size_t start = 0) {
    const auto source = bytesOf("A " + std::string(body) + "\r\n");
    MmlReader reader(source);
    CompilerData data;
    data.reader = &reader;
    data.timebase = timebase;
    PartOutcome outcome;
    try {
        reader.defineMacros();
        reader.beginSection('A', '0');
        // This must come before the compiler writes anything, so that the part's first byte lands
        // at start.
        data.out.skipTo(start);
        PartCompiler compiler(data, 0);
        compiler.run();
        outcome.ticks = compiler.ticks();
        // Only the bytes from start on are returned, leaving out the filler before them.
        const auto song = data.out.song().subspan(start);
        outcome.bytes.assign(song.begin(), song.end());
    } catch (const MmlError& error) {
        outcome.error = error.code;
    }
    return outcome;
}

// A whole text compiled in memory, with its log.
struct CompileOutcome {
    std::optional<std::vector<std::uint8_t>> song;
    std::string log;
    int definitionReads = 0;
};

inline CompileOutcome compileText(std::string_view text, std::optional<std::string> definitions = std::nullopt) {
    CompileOutcome outcome;
    MessageBuffer log;
    const VoiceDefinitionSource source = [&]() -> std::expected<Bytes, SourceFailure> {
        ++outcome.definitionReads;
        // With no definitions text the source reports NotFound, as a missing file would.
        if (!definitions) return std::unexpected(SourceFailure::NotFound);
        return bytesOf(*definitions);
    };
    const auto mml = bytesOf(text);
    outcome.song = compileMml(mml, source, log);
    outcome.log = log.text();
    return outcome;
}

inline std::uint16_t word(const std::vector<std::uint8_t>& song, std::size_t at) {
    // The word is little-endian, so the byte at `at` is the low one; at() throws if either byte
    // lies past the end.
    return static_cast<std::uint16_t>(song.at(at) | (song.at(at + 1) << 8));
}

}  // namespace synth::mml::testing
