// Random and mutated MML texts never crash the compiler (the tests run under the address and
// undefined-behaviour sanitizers), the log stays inside the message buffer, and every song that
// comes out is one the song loader accepts. Fixed seeds and bounded iterations.

#include "mml_test_support.h"

#include "synth/song_loader.h"

#include <gtest/gtest.h>

#include <random>

namespace synth::mml {
namespace {

using testing::compileText;

// Texts that reach every part of the compiler.
const char* const kSeeds[] = {
    "T120,192\r\nV0,piano\r\n!Test\r\nA o4 c4 d8\r\n",
    "T90 96\r\n$ac8d8e8\r\n$b[c:d]3\r\nV0,p\\36\r\nV5,q\r\n!\"Song\"\r\n"
    "A @5 l8 $a $b S c4 T U L c+ d- e&e r R\r\n"
    "1[AB] o5 _v10 V100 ( ) { } p-5 D-200 O2 m3 Q20 q5,3 A100 C1 H1 K2 N\"name\" t150\r\n"
    "2C M10,2,3,-4 I0 EAR10,20 E127,,40 EN2 F1,10,4,20,8,-30 P12,4 #0 #1 #k5 #R10,20,30,1\r\n"
    "3P #G1,2,3,4,5,6,7,8,3 #B1,0,-1 #C0,1,2,100,3,1 %1 c %0 n60,8 c~10. c4.. c2^8 c4-16\r\n"
    "B c4 w d4\r\nC r2 s\"AB\" r4 s A\r\n? e\r\n/*\r\nnot read\r\n*/\r\n%\r\nA cdefg\r\n%\r\n",
    "A [[[[c]2]2]2]2 [S c T U]2 s? w\r\nD w r1 s0?\r\nE w\r\nF r8 s E\r\n",
};

// The characters random texts are built from. sizeof minus one leaves out the terminating zero, so
// it is never picked from here.
const char kAlphabet[] =
    "abcdefgnrRlo<>@Vv_()p{}DOmQqACHKNtMIEFPL[]:STU#%$ws0123456789,.^-~+ \t;/*\"!?&\r\n";

// The length counts picks, not bytes. Five percent of picks start a new line for part A, three
// percent start a line with a digit, macro, tempo, voice or title character, and seven percent add
// any byte from 0 to 255.
std::string randomText(std::mt19937& rng) {
    std::string text;
    const std::size_t length = rng() % 400;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned pick = rng() % 100;
        if (pick < 85) {
            text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
        } else if (pick < 90) {
            text += "\r\nA ";
        } else if (pick < 93) {
            text += "\r\n";
            text += "0123$TV!"[rng() % 8];
        } else {
            text += static_cast<char>(rng() % 256);  // zero, end mark, control and high bytes
        }
    }
    return text;
}

// Applies one to eight random edits. Each edit overwrites, inserts or erases a byte, repeats a
// piece, inserts a signed number, or truncates.
std::string mutate(std::string text, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // An empty text uses position 0, which avoids taking rng() modulo zero.
        const std::size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 6) {
        case 0:
            if (!text.empty()) text[at] = static_cast<char>(rng() % 256);
            break;
        case 1:
            text.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]);
            break;
        case 2:
            // erase clamps the count at the end of the text, so removing past the end is harmless.
            if (!text.empty()) text.erase(at, 1 + rng() % 8);
            break;
        case 3: {  // repeat a piece
            // The piece is clamped to the text left after at. On an empty text it is empty, so the
            // inserts add nothing.
            const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + rng() % 40);
            const std::string piece = text.substr(at, length);
            for (unsigned n = rng() % 20; n > 0; --n) text.insert(at, piece);
            break;
        }
        case 4:
            // Numbers from -100000 to 99999 probe the range checks of command arguments.
            text.insert(at, std::to_string(static_cast<int>(rng() % 200000) - 100000));
            break;
        default:
            if (!text.empty()) text.erase(at, std::string::npos);
            break;
        }
    }
    return text;
}

// Returns whether a song came out.
bool check(const std::string& text, const std::string& definitions) {
    // Every run, failed or not, must keep its log within the buffer and read the definition file
    // at most once.
    const auto outcome = compileText(text, definitions);
    EXPECT_LE(outcome.log.size(), MessageBuffer::kCapacity);
    EXPECT_LE(outcome.definitionReads, 1);
    if (!outcome.song) {
        // A run that gives no song must say why.
        EXPECT_NE(outcome.log.find("ERROR! "), std::string::npos) << text;
        return false;
    }
    EXPECT_LE(outcome.song->size(), SongOutput::kCapacity);
    EXPECT_NE(outcome.log.find("Compile Completed."), std::string::npos);
    // Every song produced must load. A load failure prints the loader's detail together with the
    // text that produced it.
    const auto parsed = parseSong(*outcome.song);
    EXPECT_TRUE(parsed) << parsed.error().detail << "\n" << text;
    if (!parsed) return true;
    // Every used channel starts inside the song, before the per-voice note table.
    const std::size_t notes = testing::word(*outcome.song, 13);
    // The note table takes the last 256 bytes and its offset is in word 13, so every channel start
    // must lie below it.
    EXPECT_EQ(notes + 256, outcome.song->size());
    for (int slot = 0; slot < 64; ++slot) {
        const auto start = parsed->channelStart(slot);
        if (start) {
            EXPECT_LT(*start, notes) << text;
        }
    }
    return true;
}

const std::string kDefinitions = "*pcmfile\r\n0 piano \\36\r\n1 organ\r\n5 flute\r\n200 x\r\n";

TEST(MmlFuzz, RandomTextsNeverCrash) {
    // A fixed seed makes any failure repeatable. HasFailure ends the loop at the first failure to
    // keep the output short.
    std::mt19937 rng(20240611);
    int songs = 0;
    for (int i = 0; i < 6000 && !HasFailure(); ++i) {
        const std::string text = randomText(rng);
        // One text in four gets random definitions instead of the fixed set, to exercise the
        // definition parser.
        const std::string definitions = i % 4 == 0 ? randomText(rng) : kDefinitions;
        songs += check(text, definitions);
    }
    // Enough songs must come out for the loader checks to mean something.
    EXPECT_GT(songs, 200);  // enough texts get through to the song writer
}

TEST(MmlFuzz, MutatedTextsNeverCrash) {
    std::mt19937 rng(7);
    int songs = 0;
    for (int i = 0; i < 6000 && !HasFailure(); ++i) {
        // The seeds are cycled in turn, and every fifth run also mutates the definitions.
        const std::string text = mutate(kSeeds[static_cast<std::size_t>(i) % std::size(kSeeds)], rng);
        const std::string definitions = i % 5 == 0 ? mutate(kDefinitions, rng) : kDefinitions;
        songs += check(text, definitions);
    }
    EXPECT_GT(songs, 1000);
}

TEST(MmlFuzz, SeedsCompile) {
    for (const char* seed : kSeeds) {
        // Each seed must compile unchanged with kDefinitions, so that mutations start from texts
        // known to reach the song writer.
        const auto outcome = compileText(seed, kDefinitions);
        EXPECT_TRUE(outcome.song) << outcome.log;
    }
}

}  // namespace
}  // namespace synth::mml
