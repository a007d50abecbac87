// The General MIDI voice set: the one the build made from TimGM6mb (in the build tree's program
// data folder), and the gmvoices program run on fonts of our own making, broken ones included.

#include "tools/gmvoices/sf2_writer.h"
#include "tools/gmvoices/voice_set.h"

#include "platform/files/files.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/regex.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/tests/help_examples.h"
#include "synth/engine.h"
#include "synth/engine_tables.h"
#include "synth/mml/mml_compiler.h"
#include "synth/smf/tests/midi_fixtures.h"
#include "synth/song_loader.h"
#include "synth/tests/sox_stat.h"
#include "synth/tests/test_support.h"
#include "synth/tests/wave_render.h"
#include "tools/kvvvoice/voice_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace gmvoices {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::ToolResult;

// ---- The voice-definition format, read token by token as its documented grammar says: sections
// opened by '*', separators tab, CR, LF, space, ',', ':', '=', comments from ';'.

struct Definitions {
    std::map<int, std::string> names;
    std::vector<std::array<int, 6>> programs;
    std::optional<std::string> drumset;
    std::vector<int> drumsetPrograms;
    std::vector<std::vector<std::array<int, 5>>> drums;
};

Definitions readDefinitions(const std::string& text) {
    std::vector<std::string> tokens;  // "*" marks a section start
    std::string token;
    auto flush = [&] {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ';') {
            flush();
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '*') {
            flush();
            tokens.push_back("*");
        } else if (std::string_view(" \t\r\n,:=").find(c) != std::string_view::npos) {
            flush();
        } else {
            token += c;
        }
    }
    flush();
    Definitions d;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "*" || i + 1 == tokens.size()) continue;
        const std::string section = tokens[++i];
        std::vector<std::string> entries;
        while (i + 1 < tokens.size() && tokens[i + 1] != "*") entries.push_back(tokens[++i]);
        auto numbers = [&](std::size_t width, auto& into) {
            EXPECT_EQ(entries.size() % width, 0u) << section;
            for (std::size_t e = 0; e + width <= entries.size(); e += width) {
                typename std::remove_reference_t<decltype(into)>::value_type row{};
                for (std::size_t k = 0; k < width; ++k) row[k] = std::stoi(entries[e + k]);
                into.push_back(row);
            }
        };
        if (section == "pcmfile") {
            std::vector<std::string> kept;
            for (const std::string& e : entries)
                if (e[0] != '\\') kept.push_back(e);
            for (std::size_t e = 0; e + 1 < kept.size(); e += 2) d.names[std::stoi(kept[e])] = kept[e + 1];
        } else if (section == "program") {
            numbers(6, d.programs);
        } else if (section == "drumset") {
            d.drumset = entries.empty() ? std::string() : entries[0];
        } else if (section == "drumsetno") {
            for (const std::string& e : entries) d.drumsetPrograms.push_back(std::stoi(e));
        } else if (section == "drum") {
            numbers(5, d.drums.emplace_back());
        }
    }
    return d;
}

std::string readText(const fs::path& path) {
    auto bytes = platform::files::readWholeFile(path);
    EXPECT_TRUE(bytes) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The data folder the build wrote the set into, where the player finds it.
fs::path dataFolder() { return testsupport::buildDir() / "share" / "kvxwin"; }

// The song of `mml`, its voices taken from the definition file `cfg`; the log must hold no warning.
std::optional<Bytes> compileWith(const std::string& mml, const fs::path& cfg) {
    const synth::mml::VoiceDefinitionSource source = [&]() -> std::expected<Bytes, synth::mml::SourceFailure> {
        auto bytes = platform::files::readWholeFile(cfg);
        if (!bytes) return std::unexpected(synth::mml::SourceFailure::NotFound);
        return *bytes;
    };
    synth::MessageBuffer log;
    auto song = synth::mml::compileMml(Bytes(mml.begin(), mml.end()), source, log);
    EXPECT_TRUE(song) << log.text();
    EXPECT_EQ(log.text().find("Warning"), std::string::npos) << log.text();
    return song;
}

// Loads `song` with the player's default voice patterns (<data>/pcm* and <data>).
std::expected<synth::LoadedSong, synth::LoadError> loadWithDefaults(const TempDir& dir, const Bytes& song,
                                                                    const fs::path& data) {
    testsupport::writeBytes(dir / "song.fm", song);
    return synth::load_song(dir / "song.fm", (data / "pcm*").string(), data.string());
}

constexpr const char* kNoteNames[12] = {"c", "c+", "d", "d+", "e", "f", "f+", "g", "g+", "a", "a+", "b"};

// Plays `mml` with the voices of the built set (from kvx.cfg) into `wave` at 44,100 Hz.
bool renderMml(const TempDir& dir, const std::string& mml, int channels, const std::string& wave, int maxBlocks = 2000) {
    auto song = compileWith(mml, dataFolder() / "kvx.cfg");
    if (!song) return false;
    auto loaded = loadWithDefaults(dir, *song, dataFolder());
    EXPECT_TRUE(loaded) << loaded.error().message;
    if (!loaded) return false;
    synth::Engine engine;
    if (!engine.start(*loaded, {0, channels, 0})) return false;
    return synth::testing::renderToWave(engine, wave, maxBlocks) > 0;
}

// The converter's own reading of a definition file; the log must hold no warning.
std::optional<synth::smf::VoiceDefinitions> convertersDefinitions(const fs::path& cfg) {
    const std::string text = readText(cfg);
    synth::MessageBuffer log;
    auto defs = synth::smf::read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
    EXPECT_TRUE(defs) << log.text();
    EXPECT_EQ(log.text(), "") << cfg;
    return defs ? std::optional(*defs) : std::nullopt;
}

// Converts a MIDI file with the definitions of "kvx.cfg" and plays it with the built set into
// `wave` at 44,100 Hz.
bool renderMidi(const TempDir& dir, const Bytes& midi, const std::string& wave,
                const synth::smf::MidiConversionSettings& settings = {0, 0, 0, 0}, synth::EngineSetup setup = {0, 1, 0}) {
    const auto defs = convertersDefinitions(dataFolder() / "kvx.cfg");
    if (!defs) return false;
    synth::MessageBuffer log;
    const auto song = synth::smf::convertMidi(midi, *defs, settings, log);
    EXPECT_TRUE(song) << log.text();
    if (!song) return false;
    auto loaded = loadWithDefaults(dir, *song, dataFolder());
    EXPECT_TRUE(loaded) << loaded.error().message;
    if (!loaded) return false;
    synth::Engine engine;
    if (!engine.start(*loaded, setup)) return false;
    return synth::testing::renderToWave(engine, wave, 20000) > 0;
}

// ---- The set the build made

TEST(GeneratedVoiceSet, DefinesEveryProgramAndDrumNoteAndEveryVoiceLoads) {
    ASSERT_TRUE(fs::exists(dataFolder() / "kvx.cfg")) << dataFolder();
    EXPECT_NE(readText(dataFolder() / "COPYING.voices").find("GNU General Public License, version 2"), std::string::npos);
    for (const char* name : {"kvx.cfg", "kvxgs.cfg"}) {
        SCOPED_TRACE(name);
        const fs::path cfg = dataFolder() / name;
        const Definitions d = readDefinitions(readText(cfg));
        ASSERT_FALSE(d.names.empty());
        std::map<std::string, int> shortNames;
        for (const auto& [slot, voice] : d.names) {
            EXPECT_LE(voice.size(), 8u) << voice;
            EXPECT_EQ(++shortNames[voice.substr(0, 8)], 1) << voice;
            EXPECT_TRUE(slot >= 0 && slot <= 255);
        }
        ASSERT_EQ(d.programs.size(), 128u);
        for (const auto& p : d.programs) {
            EXPECT_TRUE(d.names.contains(p[0]));
            EXPECT_TRUE(p[1] >= 1 && p[1] <= 4);
            EXPECT_EQ(p[2], 0);  // the converter's octave shift already puts notes at their pitch
        }
        const auto read = convertersDefinitions(cfg);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->drumSetsRead, std::string(name) == "kvxgs.cfg" ? 9 : 1);
        const std::size_t kits = std::string(name) == "kvxgs.cfg" ? 9 : 1;
        ASSERT_EQ(d.drums.size(), kits);
        if (kits == 9) {
            EXPECT_EQ(d.drumset, "9");
            EXPECT_EQ(d.drumsetPrograms, (std::vector<int>{1, 9, 17, 25, 26, 33, 41, 49, 57}));
        } else {
            EXPECT_FALSE(d.drumset);
        }
        const int silent = std::find_if(d.names.begin(), d.names.end(), [](auto& n) { return n.second == "silence"; })->first;
        for (const auto& kit : d.drums) {
            ASSERT_EQ(kit.size(), 128u);
            for (int note = 0; note < 128; ++note) {
                const auto& e = kit[static_cast<std::size_t>(note)];
                EXPECT_TRUE(d.names.contains(e[0]));
                EXPECT_TRUE(e[1] >= 1 && e[1] <= 4);
                EXPECT_TRUE(e[2] >= 0 && e[2] <= 95) << note;
                EXPECT_TRUE(e[4] >= 0 && e[4] <= 127) << note;
                if (note >= kDrumNoteFirst && note <= kDrumNoteLast) {
                    EXPECT_NE(e[0], silent) << note;
                }
            }
        }

        // Songs that name every voice (a song holds at most 127), taking them from the
        // definitions, load them all from the default voice folders.
        std::vector<int> slots;
        for (const auto& entry : d.names) slots.push_back(entry.first);
        for (std::size_t from = 0; from < slots.size(); from += 100) {
            std::string mml = "T120,192\r\n";
            for (std::size_t k = from; k < std::min(slots.size(), from + 100); ++k)
                mml += ((k - from) % 16 == 0 ? "\r\nA o4 " : " ") + ("@" + std::to_string(slots[k])) + " c64";
            mml += "\r\n";
            auto song = compileWith(mml, cfg);
            ASSERT_TRUE(song);
            TempDir dir;
            auto loaded = loadWithDefaults(dir, *song, dataFolder());
            ASSERT_TRUE(loaded) << loaded.error().message;
            for (std::size_t k = from; k < std::min(slots.size(), from + 100); ++k)
                EXPECT_NE(loaded->voices[static_cast<std::size_t>(slots[k])], nullptr) << d.names.at(slots[k]);
        }
    }
}

// A song that chose no voice was silent: slot 0 held the silent voice. Slot 0 is the piano, in
// both definition files, and the named voices of kNamedPrograms are their programs' voices.
TEST(GeneratedVoiceSet, SlotZeroIsThePianoAndNamedVoicesAreTheirPrograms) {
    for (const char* name : {"kvx.cfg", "kvxgs.cfg"}) {
        SCOPED_TRACE(name);
        const Definitions d = readDefinitions(readText(dataFolder() / name));
        ASSERT_EQ(d.programs.size(), 128u);
        EXPECT_EQ(d.programs[0][0], 0);
        EXPECT_EQ(d.names.at(0), "piano");
        for (const NamedProgram& n : kNamedPrograms) {
            EXPECT_EQ(d.names.at(d.programs[static_cast<std::size_t>(n.program)][0]), n.name);
            EXPECT_TRUE(fs::exists(dataFolder() / kVoiceFolder / (std::string(n.name) + ".kvv"))) << n.name;
        }
    }
}

// The MML manual lists the voices a V line may name: exactly the named voices, each with the
// General MIDI program whose voice it is.
TEST(GeneratedVoiceSet, MmlManualListsTheNamedVoices) {
    const std::string page = readText(testsupport::sourceDir() / "synth/app/res/help/mml.html");
    const Definitions d = readDefinitions(readText(dataFolder() / "kvx.cfg"));
    std::map<std::string, int> listed;
    for (const auto& row : testsupport::regexSearchAll(page, R"(<tr><td><code>(\w+)</code></td><td>[^<]*</td><td>(\d+)</td></tr>)"))
        listed[row[1]] = std::stoi(row[2]);
    std::map<std::string, int> named;
    for (const NamedProgram& n : kNamedPrograms) named[n.name] = n.program + 1;
    EXPECT_EQ(listed, named);
    for (const auto& [voice, program] : listed)
        EXPECT_EQ(d.names.at(d.programs.at(static_cast<std::size_t>(program - 1))[0]), voice);
}

// Every example of the MML manual, compiled as written with the shipped voices (the piano for
// parts that choose none, "piano" and "strings" of its V lines), plays something audible.
TEST(GeneratedVoiceSet, EveryMmlManualExampleSounds) {
    const std::string page = readText(testsupport::sourceDir() / "synth/app/res/help/mml.html");
    int played = 0;
    for (const testsupport::HelpExample& e : testsupport::mmlExamplesOf(page)) {
        if (e.error >= 0) continue;
        SCOPED_TRACE(e.text);
        TempDir dir;
        const std::string wave = dir.str("example.wav");
        ASSERT_TRUE(renderMml(dir, e.text, 1, wave, 200));  // 9 s: one example repeats from its L
        const std::string stat = synth::testing::soxStatText(wave);
        EXPECT_GT(synth::testing::soxStat(stat, "RMS\\s+amplitude"), 0.005) << stat;
        ++played;
    }
    EXPECT_GE(played, 15);
}

// The pitch aubio hears in a rendered file: the median of its estimates from `from` to `to` s.
double heardPitch(const std::string& wave, double from, double to) {
    const ToolResult r = runTool({"aubiopitch", "-i", wave, "-p", "yinfft", "-u", "hz", "-l", "0.8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> pitches;
    std::istringstream lines(r.out);
    double t = 0, hz = 0;
    while (lines >> t >> hz)
        if (t >= from && t <= to && hz > 0) pitches.push_back(hz);
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

// Low, middle and high notes of programs of several families.
struct PitchCase {
    int program;  // 0-based
    int midiNote;
};
constexpr PitchCase kPitchCases[] = {
        {0, 48}, {0, 60}, {0, 84},    // piano
        {68, 62}, {68, 79},           // oboe
        {24, 52}, {24, 67},           // nylon guitar
        {33, 36}, {33, 43},           // fingered bass
        {40, 67}, {40, 81},           // violin
        {56, 60}, {56, 72},           // trumpet
        {73, 72}, {73, 86},           // flute
        {80, 57}, {80, 69},           // square lead
};

void expectPitch(const std::string& wave, int midiNote) {
    const double expected = 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
    const double heard = heardPitch(wave, 0.15, 0.8);
    ASSERT_GT(heard, 0);
    EXPECT_NEAR(1200 * std::log2(heard / expected), 0.0, 10.0) << heard << " Hz for " << expected << " Hz";
}

// Notes played from MML with the programs' voices sound at their equal-tempered pitch.
TEST(GeneratedVoiceSet, ProgramsPlayNotesAtTheirPitch) {
    const Definitions d = readDefinitions(readText(dataFolder() / "kvx.cfg"));
    ASSERT_EQ(d.programs.size(), 128u);
    for (const PitchCase& c : kPitchCases) {
        SCOPED_TRACE("program " + std::to_string(c.program + 1) + " note " + std::to_string(c.midiNote));
        // MML note 36 (o4c) is the voice's C4, MIDI note 60.
        const int note = c.midiNote - 24;
        const int slot = d.programs[static_cast<std::size_t>(c.program)][0];
        const std::string mml = "T120,192\r\nA @" + std::to_string(slot) + " o" + std::to_string(note / 12 + 1) +
                                kNoteNames[note % 12] + "2\r\n";
        TempDir dir;
        const std::string wave = dir.str("note.wav");
        ASSERT_TRUE(renderMml(dir, mml, 1, wave));
        expectPitch(wave, c.midiNote);
    }
}

// The same notes in MIDI files written by mido, converted with "kvx.cfg".
TEST(GeneratedVoiceSet, ConvertedMidiNotesSoundAtTheirPitch) {
    for (const PitchCase& c : kPitchCases) {
        SCOPED_TRACE("program " + std::to_string(c.program + 1) + " note " + std::to_string(c.midiNote));
        const std::string note = std::to_string(c.midiNote);
        const Bytes midi = synth::smf::testing::midoFile(
            "track(X('set_tempo', tempo=500000), M('control_change', control=7, value=127), M('program_change', program=" +
            std::to_string(c.program) + "), M('note_on', note=" + note + ", velocity=127), M('note_off', note=" + note + ", time=96))");
        TempDir dir;
        const std::string wave = dir.str("note.wav");
        ASSERT_TRUE(renderMidi(dir, midi, wave));
        expectPitch(wave, c.midiNote);
    }
}

// Drum notes 35 to 81 played an eighth note apart at 120 beats a minute: each sounds at its start.
void expectDrumsInTheirSlots(const std::string& wave) {
    constexpr double kEighth = 24 * 448.0 / 44100;  // 24 ticks of 448 frames
    for (int note = kDrumNoteFirst; note <= kDrumNoteLast; ++note) {
        const double start = (note - kDrumNoteFirst) * kEighth;
        const std::string stat = synth::testing::soxStatText(wave, start + 0.002, 0.06);
        EXPECT_GT(synth::testing::soxStat(stat, "RMS\\s+amplitude"), 0.001) << "drum note " << note;
    }
}

// Every drum note of the standard kit, played from MML at its note number with its voice,
// sounds in its own eighth note.
TEST(GeneratedVoiceSet, EveryDrumNoteSoundsInItsSlot) {
    const Definitions d = readDefinitions(readText(dataFolder() / "kvx.cfg"));
    ASSERT_EQ(d.drums.size(), 1u);
    std::string mml = "T120,192\r\n";
    for (int note = kDrumNoteFirst; note <= kDrumNoteLast; ++note) {
        const auto& e = d.drums[0][static_cast<std::size_t>(note)];
        mml += "A @" + std::to_string(e[0]) + " o" + std::to_string(e[2] / 12 + 1) + kNoteNames[e[2] % 12] + "8\r\n";
    }
    TempDir dir;
    const std::string wave = dir.str("drums.wav");
    ASSERT_TRUE(renderMml(dir, mml, 1, wave));
    expectDrumsInTheirSlots(wave);
}

// Every drum note of a mido-written file on channel 10, converted with "kvx.cfg", sounds in its
// own eighth note.
TEST(GeneratedVoiceSet, EveryConvertedDrumNoteSoundsInItsSlot) {
    const Bytes midi = synth::smf::testing::midoFile(
        "t = track(X('set_tempo', tempo=500000), M('control_change', channel=9, control=7, value=127))\n"
        "for n in range(" + std::to_string(kDrumNoteFirst) + ", " + std::to_string(kDrumNoteLast + 1) + "):\n"
        "    t.append(M('note_on', channel=9, note=n, velocity=127))\n"
        "    t.append(M('note_off', channel=9, note=n, time=24))\n");
    TempDir dir;
    const std::string wave = dir.str("drums.wav");
    ASSERT_TRUE(renderMidi(dir, midi, wave));
    expectDrumsInTheirSlots(wave);
}

// Each side's level (dB of full scale) over `length` frames from `from` after each of `count`
// notes `spacing` frames apart, read back with Python's wave module.
constexpr const char* kSideLevels = R"PY(
import sys, wave, struct, math
w = wave.open(sys.argv[1])
spacing, count, start, length = (int(a) for a in sys.argv[2:6])
n = w.getnframes()
data = struct.unpack('<%dh' % (2 * n), w.readframes(n))
for k in range(count):
    a = k * spacing + start
    frames = range(a, min(a + length, n))
    for side in (0, 1):
        power = sum(data[2 * i + side] ** 2 for i in frames) / max(1, len(frames))
        print(10 * math.log10(power / 32768 ** 2 + 1e-12), end=' ')
    print()
)PY";

using SideLevels = std::vector<std::array<double, 2>>;

// `count` notes a second apart (the mido `body` appends them to track `t`), played by our engine
// from the converted file and by the fluidsynth program from the same SoundFont: each side's
// level over `seconds` from `from` after each note, ours first.
std::pair<SideLevels, SideLevels> levelsBesideFluidsynth(const std::string& body, int count, double from, double seconds) {
    const Bytes midi = synth::smf::testing::midoFile("t = track(X('set_tempo', tempo=500000))\n" + body);
    TempDir dir;
    testsupport::writeBytes(dir / "notes.mid", midi);
    EXPECT_TRUE(renderMidi(dir, midi, dir.str("ours.wav"), {0, 0, 0, 0}, {0, 2, 0}));
    const ToolResult fluid = runTool({"fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-r", "44100", "-F", dir.str("fluid.wav"),
                                      GMVOICES_SOUNDFONT, dir.str("notes.mid")});
    EXPECT_EQ(fluid.exitCode, 0) << fluid.err;
    auto levels = [&](const std::string& wave, int spacing) {
        const ToolResult r = runTool({"/usr/bin/python3", "-c", kSideLevels, wave, std::to_string(spacing), std::to_string(count),
                                      std::to_string(std::lround(from * 44100)), std::to_string(std::lround(seconds * 44100))});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        SideLevels out;
        std::istringstream lines(r.out);
        for (std::array<double, 2> l{}; lines >> l[0] >> l[1];) out.push_back(l);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(count));
        return out;
    };
    // A second is 96 song ticks of 448 frames in ours.
    return {levels(dir.str("ours.wav"), 96 * 448), levels(dir.str("fluid.wav"), 44100)};
}

double power(const std::array<double, 2>& sides) {
    return 10 * std::log10((std::pow(10.0, sides[0] / 10) + std::pow(10.0, sides[1] / 10)) / 2);
}

// How far each of ours stands from fluidsynth's, less the median of those differences: the
// balance between the sounds, whatever the overall level.
std::vector<double> balanceErrors(const SideLevels& ours, const SideLevels& theirs) {
    std::vector<double> d;
    for (std::size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k) d.push_back(power(ours[k]) - power(theirs[k]));
    std::vector<double> sorted = d;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    for (double& e : d) e -= median;
    return d;
}

// The balance errors of `names`: their spread under 3 dB, all within 13 dB and all but
// `outliers` within 6 dB (sounds whose envelope the engine shapes otherwise: a slow attack, a
// fast decay, measured early).
void expectBalance(const std::vector<double>& errors, std::size_t outliers, const std::string& what, int first) {
    double squares = 0;
    std::size_t beyond = 0;
    for (std::size_t k = 0; k < errors.size(); ++k) {
        squares += errors[k] * errors[k];
        EXPECT_NEAR(errors[k], 0.0, 13.0) << what << " " << first + static_cast<int>(k);
        if (std::abs(errors[k]) > 6) ++beyond;
    }
    EXPECT_LT(std::sqrt(squares / static_cast<double>(std::max<std::size_t>(errors.size(), 1))), 3.0) << what;
    EXPECT_LE(beyond, outliers) << what;
}

// Each drum note of the standard kit, a second apart on channel 10, leans to the side the
// fluidsynth program puts it on from the same SoundFont, by as much (to 3 dB; a full side stops
// at the engine's limit of 24 dB), and the drums keep the SoundFont's balance (their first 50 ms).
TEST(GeneratedVoiceSet, ConvertedDrumsPanAndBalanceAsTheSoundFontDoes) {
    constexpr int kCount = kDrumNoteLast - kDrumNoteFirst + 1;
    const auto [ours, theirs] = levelsBesideFluidsynth(
        "for n in range(" + std::to_string(kDrumNoteFirst) + ", " + std::to_string(kDrumNoteLast + 1) + "):\n"
        "    t.append(M('note_on', channel=9, note=n, velocity=100))\n"
        "    t.append(M('note_off', channel=9, note=n, time=96))\n",
        kCount, 0.002, 0.05);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(kCount));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kCount));
    for (int k = 0; k < kCount; ++k) {
        const double our = ours[k][0] - ours[k][1], their = theirs[k][0] - theirs[k][1];
        EXPECT_NEAR(our, std::clamp(their, -24.0, 24.0), 3.0)
            << "drum note " << kDrumNoteFirst + k << ": left over right " << our << " dB, fluidsynth " << their << " dB";
    }
    expectBalance(balanceErrors(ours, theirs), 3, "drum note", kDrumNoteFirst);
}

// The 128 programs, each a C4 a second apart, keep the SoundFont's balance (from 50 to 500 ms).
TEST(GeneratedVoiceSet, ConvertedProgramsBalanceAsTheSoundFontDoes) {
    const auto [ours, theirs] = levelsBesideFluidsynth(
        "for p in range(128):\n"
        "    t.append(M('program_change', program=p, time=0 if p == 0 else 24))\n"
        "    t.append(M('note_on', note=60, velocity=100))\n"
        "    t.append(M('note_off', note=60, time=72))\n",
        128, 0.05, 0.45);
    ASSERT_EQ(ours.size(), 128u);
    expectBalance(balanceErrors(ours, theirs), 8, "program", 1);
}

// Sixteen parts of a General MIDI file, chords at full volume and velocity with drums on
// channel 10, converted with the player's default effects, stay inside the 16-bit mix.
TEST(GeneratedVoiceSet, DenseMidiFileStaysBelowFullScale) {
    const Bytes midi = synth::smf::testing::midoFile(R"PY(
track(X('set_tempo', tempo=500000))
programs = [0, 4, 19, 24, 29, 33, 40, 48, 52, 56, 61, 65, 73, 80, 88, 11]
for ch in range(16):
    t = track(M('control_change', channel=ch, control=7, value=127),
              M('control_change', channel=ch, control=11, value=127),
              M('program_change', channel=ch, program=programs[ch]))
    low = 36 + 12 * (ch % 4)
    notes = [35, 38, 49, 42, 57] if ch == 9 else [low, low + 4, low + 7]
    for bar in range(8):
        shift = 0 if ch == 9 else [0, 5, 7, 0][bar % 4]
        for n in notes:
            t.append(M('note_on', channel=ch, note=n + shift, velocity=127))
        for i, n in enumerate(notes):
            t.append(M('note_off', channel=ch, note=n + shift, time=48 if i == 0 else 0))
)PY");
    TempDir dir;
    const std::string wave = dir.str("dense.wav");
    ASSERT_TRUE(renderMidi(dir, midi, wave, {}, {0, 2, 2}));
    const std::string stat = synth::testing::soxStatText(wave);
    const double peak = std::max(-synth::testing::soxStat(stat, "Minimum amplitude"),
                                 synth::testing::soxStat(stat, "Maximum amplitude"));
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, 0.95) << stat;
}

// Sixteen parts of different programs at full volume stay inside the 16-bit mix.
TEST(GeneratedVoiceSet, SixteenLoudPartsStayBelowFullScale) {
    const Definitions d = readDefinitions(readText(dataFolder() / "kvx.cfg"));
    ASSERT_EQ(d.programs.size(), 128u);
    std::string mml = "T120,192\r\n";
    const int programs[16] = {0, 4, 19, 24, 29, 33, 40, 48, 52, 56, 61, 65, 73, 80, 88, 11};
    const char* chords[4] = {"c", "e", "g", "b"};
    for (int part = 0; part < 16; ++part) {
        mml += std::string(1, static_cast<char>('A' + part)) + " v135 @" +
               std::to_string(d.programs[static_cast<std::size_t>(programs[part])][0]) + " o" +
               std::to_string(3 + part % 3) + " [" + chords[part % 4] + "4 " + chords[(part + 1) % 4] + "4]4\r\n";
    }
    TempDir dir;
    const std::string wave = dir.str("dense.wav");
    ASSERT_TRUE(renderMml(dir, mml, 2, wave));
    const std::string stat = synth::testing::soxStatText(wave);
    const double peak = std::max(-synth::testing::soxStat(stat, "Minimum amplitude"),
                                 synth::testing::soxStat(stat, "Maximum amplitude"));
    EXPECT_GT(peak, 0.05);
    EXPECT_LT(peak, 0.95) << stat;
}

// ---- The program on fonts of our own

TEST(VoiceSetProgram, MakesTheSetFromAFontAndReplacesAnOlderOne) {
    TempDir dir;
    testsupport::writeBytes(dir / "tiny.sf2", tinyGeneralMidiFont());
    fs::create_directories(dir / "data" / "pcmgm");
    testsupport::writeBytes(dir / "data" / "pcmgm" / "stale.kvv", Bytes{1, 2, 3});
    const ToolResult made = runTool({testsupport::builtProgram("gmvoices"), dir.str("tiny.sf2"), dir.str("data")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_FALSE(fs::exists(dir / "data" / "pcmgm" / "stale.kvv"));
    EXPECT_FALSE(fs::exists(dir / "data" / ".gmvoices-new"));
    const Definitions d = readDefinitions(readText(dir / "data" / "kvxgs.cfg"));
    ASSERT_EQ(d.programs.size(), 128u);
    for (const auto& [slot, voice] : d.names) {
        auto bytes = platform::files::readWholeFile(dir / "data" / "pcmgm" / (voice + ".kvv"));
        ASSERT_TRUE(bytes) << voice;
        auto parsed = synth::parseVoice(*bytes);
        ASSERT_TRUE(parsed) << voice;
        if (voice != "silence") {
            EXPECT_EQ(parsed->envelopeSelector, kOwnEnvelopeSet - 1) << voice;
        }
    }
    // The looped tone loops; the bell (no loop in the font) is a one-shot; drums carry no key shift.
    const int toneSlot = d.programs[0][0], bellSlot = d.programs[1][0];
    EXPECT_EQ(synth::parseVoice(*platform::files::readWholeFile(dir / "data" / "pcmgm" / (d.names.at(toneSlot) + ".kvv")))->oneShot, 0);
    EXPECT_EQ(synth::parseVoice(*platform::files::readWholeFile(dir / "data" / "pcmgm" / (d.names.at(bellSlot) + ".kvv")))->oneShot, 1);
    EXPECT_EQ(d.drums[0][36][2], 36);
    // The room kit has notes 35..40 of its own, the rest from the standard kit; kits the font
    // lacks are the standard kit.
    ASSERT_EQ(d.drums.size(), 9u);
    // (one sound without key tracking: one voice, named after its first note)
    for (int note = 35; note <= 40; ++note) EXPECT_EQ(d.names.at(d.drums[1][static_cast<std::size_t>(note)][0]), "k1035");
    EXPECT_EQ(d.drums[1][41], d.drums[0][41]);
    EXPECT_EQ(d.drums[2], d.drums[0]);
    // The tone's loop is the font's 5000 samples exactly, retuned from key 57 corrected by -4
    // cents to C.
    const auto tone = synth::parseVoice(*platform::files::readWholeFile(dir / "data" / "pcmgm" / (d.names.at(toneSlot) + ".kvv")));
    const double rate = synth::kLadderRates[tone->rateCode];
    const double recorded = 440 * std::pow(2.0, -12 / 12.0) * std::pow(2.0, 4 / 1200.0);
    EXPECT_NEAR(tone->length - tone->loopStart - tone->loopFraction / 256.0,
                5000 / (22050 * kvvvoice::kMiddleC / (recorded * rate)), 1.0 / 256);
    // Program 4 decays in the font (sustain 100 dB down): its own envelope falls to silence.
    const Bytes decaying = *platform::files::readWholeFile(dir / "data" / "pcmgm" / (d.names.at(d.programs[3][0]) + ".kvv"));
    EXPECT_EQ(decaying[synth::voice_header::kEnvelopeSets + 24 + 3], 127);
    const Bytes held = *platform::files::readWholeFile(dir / "data" / "pcmgm" / (d.names.at(toneSlot) + ".kvv"));
    EXPECT_EQ(held[synth::voice_header::kEnvelopeSets + 24 + 5], 0);
}

// A broken SoundFont gets a clear error naming the offset, and the data folder stays as it was.
TEST(VoiceSetProgram, BrokenFontsWriteNothing) {
    const Bytes good = tinyGeneralMidiFont();
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3));
    Bytes mutated = good;
    for (std::size_t at = mutated.size() - 60; at < mutated.size(); ++at) mutated[at] = 0xEE;  // the sample headers' end
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {{"empty", {}, "offset 0: the file is empty"},
                          {"truncated", truncated, "offset 4: the RIFF chunk declares"},
                          {"mutated", mutated, "offset "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testsupport::writeBytes(dir / "font.sf2", c.bytes);
        fs::create_directories(dir / "data");
        testsupport::writeBytes(dir / "data" / "kvx.cfg", Bytes{'o', 'l', 'd'});
        const ToolResult r = runTool({testsupport::builtProgram("gmvoices"), dir.str("font.sf2"), dir.str("data")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        std::vector<fs::path> left;
        for (const auto& e : fs::recursive_directory_iterator(dir / "data")) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<fs::path>{"kvx.cfg"});
        EXPECT_EQ(readText(dir / "data" / "kvx.cfg"), "old");
    }
    const ToolResult missing = runTool({testsupport::builtProgram("gmvoices"), "/nonexistent/TimGM6mb.sf2", "/tmp"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("timgm6mb-soundfont"), std::string::npos) << missing.err;
}

// The build stops, naming the package, when the SoundFont is missing.
TEST(VoiceSetProgram, BuildCheckNamesThePackage) {
    const std::string script = (testsupport::sourceDir() / "tools/gmvoices/check_soundfont.cmake").string();
    const ToolResult missing = runTool({"cmake", "-DSOUNDFONT=/nonexistent/TimGM6mb.sf2", "-P", script});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("timgm6mb-soundfont"), std::string::npos) << missing.err;
    TempDir dir;
    testsupport::writeBytes(dir / "font.sf2", Bytes{1});
    EXPECT_EQ(runTool({"cmake", "-DSOUNDFONT=" + dir.str("font.sf2"), "-P", script}).exitCode, 0);
}

}  // namespace
}  // namespace gmvoices
