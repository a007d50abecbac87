// MIDI files the converter must refuse or survive: each gives its message or the mended
// behaviour, and a failed conversion leaves an older song file as it was.

#include "synth/smf/tests/midi_fixtures.h"

#include "platform/text/cp932.h"
#include "synth/tests/logged_path.h"

#include <gtest/gtest.h>

namespace synth::smf {
namespace {

using namespace synth::smf::testing;
using testsupport::TempDir;

// All notes start at time 0, and the first note_off comes `hold` ticks later with the rest at the
// same moment, so `notes` notes sound at once on one channel.
std::string chord(int notes, int channel = 0, int hold = 48) {
    std::string body = "t = track()\n";
    for (int i = 0; i < notes; ++i)
        body += "t.append(M('note_on', channel=" + std::to_string(channel) + ", note=" + std::to_string(30 + i) + ", velocity=100))\n";
    for (int i = 0; i < notes; ++i)
        body += "t.append(M('note_off', channel=" + std::to_string(channel) + ", note=" + std::to_string(30 + i) +
                ", time=" + std::to_string(i == 0 ? hold : 0) + "))\n";
    return body;
}

TEST(HostileMidi, ErrorsAbortWithTheirMessage) {
    std::string manyVoices = "*pcmfile\n*program\n";
    for (int p = 0; p < 128; ++p) manyVoices += std::to_string(p) + " 1 1 0 0 0\n";
    manyVoices += "*drum\n";
    // Drum entries use numbers 128 and up, so with all 128 programs in use any drum note adds
    // voices beyond 128.
    for (int n = 0; n < 128; ++n) manyVoices += std::to_string(128 + n) + " 1 36 0 64\n";
    std::string allPrograms = "t = track()\n";
    for (int p = 0; p < 128; ++p)
        allPrograms += "t.extend([M('program_change', program=" + std::to_string(p) + "), M('note_on', note=60, velocity=100), "
                       "M('note_off', note=60, time=4)])\n";
    std::string longNames = "*pcmfile\n";
    for (int p = 0; p < 128; ++p) longNames += std::to_string(p) + " voice_number" + "\n";
    longNames += manyVoices.substr(manyVoices.find("*program"));
    // Cut at the start of program 100's line; rfind then drops that partial line, which leaves
    // programs 0..99 and no drum notes, since they are appended later.
    const std::string hundredPrograms = allPrograms.substr(0, allPrograms.find("M('program_change', program=100)"));
    allPrograms += "t.extend([M('note_on', channel=9, note=n, velocity=100) for n in range(36, 42)])\n";
    const struct {
        const char* what;
        std::string body;
        std::string definitions;
        std::string message;
    } cases[] = {
        {"48 notes at once", chord(48), testDefinitions(), "Too many chord! Memory over.\n"},
        {"more than 128 channels", chord(44) + chord(44) + chord(44), testDefinitions(),
         "ERROR! Too many channels in KVX file!\n(more than 128)\n"},
        {"a held note too long for sub-channel 20's stream", chord(21, 0, 250000), testDefinitions(),
         "Too long track! Memory over. #5\n"},
        {"more than 128 voices", allPrograms, manyVoices, "ERROR! Too many voices in KVX file!\n(more than 128)\n"},
        {"more than 1,280 bytes of voice entries", hundredPrograms.substr(0, hundredPrograms.rfind("t.extend")) + "\n", longNames,
         "ERROR! Too many voice names in KVX file!\n(more than 1280 bytes)\n"},
    };
    for (const auto& c : cases) {
        const auto converted = convert(midoFile(c.body), definitions(c.definitions));
        EXPECT_FALSE(converted.bytes) << c.what;
        const std::string& log = converted.log.text();
        // min keeps substr in range when the log is shorter than the message.
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.message.size())), c.message) << c.what << "\n" << log;
    }
}

TEST(HostileMidi, WrongMetaLengthsAbort) {
    // The header has format 1, one track and a division of 48, and the track's length field is 9.
    // Each case appends one meta event whose length does not match its type in the MIDI file
    // standard: tempo 3, time signature 4, sequence number 0 or 2, end of track 0.
    const Bytes head{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 48, 'M', 'T', 'r', 'k', 0, 0, 0, 9};
    const struct {
        Bytes event;
        std::string message;
    } cases[] = {{{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, "abnormal code 'FF 51 2'\n"},
                 {{0x00, 0xFF, 0x58, 0x03, 0x04, 0x02, 0x18}, "abnormal code 'FF 58 3'\n"},
                 {{0x00, 0xFF, 0x00, 0x01, 0x00}, "abnormal code 'FF 00 1'\n"},
                 {{0x00, 0xFF, 0x2F, 0x01, 0x00}, "abnormal code 'FF 2F 1'\n"}};
    for (const auto& c : cases) {
        Bytes file = head;
        file.insert(file.end(), c.event.begin(), c.event.end());
        const auto converted = convert(file);
        EXPECT_FALSE(converted.bytes) << c.message;
        EXPECT_TRUE(converted.log.text().ends_with(c.message)) << converted.log.text();
    }
}

// A file cut inside a track once converted "successfully" into a song without voices, which
// played silence: the completed tracks keep their voices now, with a warning.
TEST(HostileMidi, TruncatedFileKeepsTheCompletedTracksAndWarns) {
    Bytes file = midoFile("track(M('note_on', note=60, velocity=100), M('note_off', note=60, time=48))\n"
                          "track(M('program_change', program=1), M('note_on', note=60, velocity=100), M('note_off', note=60, time=48))\n"
                          "track(M('program_change', program=2), M('note_on', note=60, velocity=100), M('note_off', note=60, time=48))\n");
    // Six bytes cut from the end fall inside the third track, so only tracks 1 and 2, with voices
    // 0 and 1, reach the song.
    file.resize(file.size() - 6);
    const auto c = convert(file);
    ASSERT_TRUE(c.song) << c.log.text();
    EXPECT_EQ(c.channels.size(), 2u);
    ASSERT_EQ(c.song->voices.size(), 2u);
    EXPECT_EQ(c.song->voices[0].name, "sine");
    EXPECT_EQ(c.song->voices[1].name, "organ");
    EXPECT_NE(c.log.text().find("WARNING! The file ends inside track 3: it is left out.\n"), std::string::npos) << c.log.text();
}

// A tempo of 0 divided by zero, and tempos above 3,450 beats per minute gave 0.
TEST(HostileMidi, TempoZeroIsSkippedAndFastTemposStayAtOne) {
    const auto c = convert(midoFile("track(X('set_tempo', tempo=0), X('set_tempo', tempo=1, time=24), X('set_tempo', tempo=16000, time=24))"));
    ASSERT_TRUE(c.song) << c.log.text();
    EXPECT_NE(c.log.text().find("WARNING! A tempo of 0 is skipped.\n"), std::string::npos);
    // Tempo 0 leaves no event. A tempo of 1 and one of 16,000 (3,750 bpm, 3450 / 3750 = 0) are
    // both written as 1. Each gap between them is the rest in the default form 0xF5.
    EXPECT_EQ(c.events(0), (Bytes{0xF5, 0x71, 1, 0, 0xF5, 0x71, 1, 0, 0x75, 0xFF, 0xFF})) << hex(c.events(0));
}

// Texts over 511 bytes ran past the text buffer, and a first-track name of 255 bytes or more got
// the length byte 0xFF ("no title"): any length is read now, and the title is cut at 254 bytes
// on a character boundary.
TEST(HostileMidi, LongTextsAndTitles) {
    const std::string kana = platform::text::toCp932("\xE3\x81\x82");  // one double-byte character
    std::string title = "x";
    while (title.size() < 300) title += kana;
    std::string latin;
    // Writes every byte as a \x escape so that the CP932 pairs reach the file unchanged.
    for (unsigned char ch : title) latin += "\\x" + std::string(1, "0123456789abcdef"[ch >> 4]) + "0123456789abcdef"[ch & 15];
    const auto c = convert(midoFile("track(X('track_name', name='" + latin + "'), X('text', text='y' * 5000))\n"
                                    "track(X('track_name', name='z' * 700), M('note_on', note=60, velocity=100), M('note_off', note=60, time=4))"));
    ASSERT_TRUE(c.song) << c.log.text();
    ASSERT_TRUE(c.song->title);
    // The title is "x" followed by pairs, so the lead bytes sit at odd offsets. Byte 253 is a lead
    // byte, so the cut falls before it at 253, not 254.
    EXPECT_EQ(c.song->title->size(), 253u);
    EXPECT_EQ(*c.song->title, title.substr(0, 253));
    // The 700-byte second name becomes a label of 16 bytes, the same cut as in the header test.
    EXPECT_TRUE(contains(c.events(0), {0xFD, 16, 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 0x6D}))
        << hex(c.events(0));
}

TEST(HostileMidi, FailedConversionLeavesTheOlderSongAsItWas) {
    TempDir dir;
    testsupport::writeBytes(dir / "song.MID", midoFile(chord(48)));
    testsupport::writeFile(dir / "song.fm", "an older song");
    testsupport::writeFile(dir / "kvx.cfg", testDefinitions());
    MessageBuffer log;
    int refreshes = 0;
    std::filesystem::path written;
    // The 48-note chord fails; the refresh callback has run at least twice by then.
    EXPECT_EQ(mid_to_fm(dir / "song.MID", dir / "kvx.cfg", {}, log, [&] { ++refreshes; }, written), 1);
    EXPECT_EQ(testsupport::readFile(dir / "song.fm"), "an older song");
    EXPECT_TRUE(written.empty());
    const std::string banner = ".mid->.fm Converter Ver1.55 ... '" + synth::testing::loggedPath(dir / "song.MID") + "'\n\n";
    EXPECT_TRUE(platform::text::toUtf8(log.text()).starts_with(banner)) << log.text();
    EXPECT_TRUE(log.text().ends_with("Too many chord! Memory over.\n"));
    EXPECT_GE(refreshes, 2);

    testsupport::writeBytes(dir / "song.MID", midoFile(chord(3)));
    log.clear();
    // With a chord of 3 the conversion succeeds, and the file written must equal convertMidi's
    // output for the same input.
    ASSERT_EQ(mid_to_fm(dir / "song.MID", dir / "kvx.cfg", {}, log, {}, written), 0) << log.text();
    EXPECT_EQ(written, dir / "song.fm");
    MessageBuffer again;
    EXPECT_EQ(testsupport::readBytes(written), convertMidi(midoFile(chord(3)), definitions(), {}, again));
    EXPECT_TRUE(log.text().ends_with("\n3 Channels in FM File\n\n")) << log.text();

    // Files that cannot be opened, named as the viewer reads its CP932 log: a folder named in
    // UTF-8 (音楽) was put in by its bytes and read as "髻ｳ讌ｽ".
    struct Missing {
        std::filesystem::path midi, definitions;
        std::string named;
    };
    const Missing missing[] = {
        {dir / "song.MID", dir / "missing.cfg", synth::testing::loggedPath(dir / "missing.cfg")},
        {dir / "none.mid", dir / "kvx.cfg", synth::testing::loggedPath(dir / "none.mid")},
        {dir / "song.MID", dir / "音楽" / "kvx.cfg", synth::testing::loggedPath(dir / "音楽" / "kvx.cfg")},
        {dir / "音楽" / "none.mid", dir / "kvx.cfg", synth::testing::loggedPath(dir / "音楽" / "none.mid")},
        {dir / "\x89\xcc" / "none.mid", dir / "kvx.cfg", synth::testing::loggedPath(dir / "歌" / "none.mid")},
    };
    // Each case has one file that does not exist, the definitions or the MIDI file. The log must
    // name it in the form that loggedPath gives.
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.named);
        log.clear();
        EXPECT_EQ(mid_to_fm(m.midi, m.definitions, {}, log, {}, written), 1);
        EXPECT_NE(platform::text::toUtf8(log.text()).find("ERROR! File open error '" + m.named + "'\n"), std::string::npos)
            << platform::text::toUtf8(log.text());
    }
}

}  // namespace
}  // namespace synth::smf
