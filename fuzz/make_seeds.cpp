// Writes the seed corpora of the fuzz targets with the suite's own writers (song part, MML
// compiler, voice tool, settings blocks, profiles, registry, lists, WAVE headers, the MIDI
// capture), a few small files per format:
//   ninja -C build/test fuzz_make_seeds && build/test/bin/fuzz_make_seeds fuzz/corpus
// The files are checked in; a name that exists is written again, other files are left alone.

#include "composer/app/project.h"
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/document/song_database.h"
#include "composer/document/song_file.h"
#include "composer/voice/voice_params.h"
#include "composer/voice/wave_device_config.h"
#include "jukebox/list_line.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"
#include "jukebox/song_list.h"
#include "lcdcd/settings_file.h"
#include "lyriccd/disc_file.h"
#include "lyriccd/font_record.h"
#include "lyriccd/lyric_store.h"
#include "lyriccd/settings.h"
#include "platform/audio/wave_decode.h"
#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/text/cp932.h"
#include "synth/mml/mml_compiler.h"
#include "synth/player_settings.h"
#include "synth/rcp/tests/rcp_assembler.h"
#include "tools/gmvoices/sf2_writer.h"
#include "tools/kvvvoice/voice_builder.h"
#include "waveextract/text_file.h"
#include "waveextract/file_recent.h"
#include "waveextract/settings_store.h"
#include "waveextract/form_placement.h"
#include "waveextract/picture_draw.h"
#include "waveextract/picture_util.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The corpus folder named on the command line. Each target's seeds go in a subfolder named after
// the target, and the writers' scratch files go under its ".work" folder, which main removes at
// the end.
fs::path root;

// The text's bytes as they stand: UTF-8 literals stay UTF-8, and escaped CP932 bytes stay CP932.
Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Writes one seed at root/target/name, making the target's folder first. A failed write ends the
// run with status 1 instead of leaving that seed out.
void seed(std::string_view target, std::string_view name, const Bytes& bytes) {
    const fs::path file = root / target / name;
    fs::create_directories(file.parent_path());
    if (!platform::files::writeFileAtomic(file, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(1);
    }
}

// Text seeds go through the byte overload unchanged.
void seed(std::string_view target, std::string_view name, std::string_view text) { seed(target, name, bytesOf(text)); }

// Reads back a file that one of the suite's writers has just made, up to 1 MiB (1 << 20 bytes),
// and exits with status 1 if it cannot.
Bytes readBack(const fs::path& file) {
    auto bytes = platform::files::readWholeFile(file, std::size_t{1} << 20);
    if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return *bytes;
}

// Puts one option byte in front of a file's bytes, for targets that take their options off the
// front of the input; for example, withFront(11, {0x5B, 0x51}) gives {11, 0x5B, 0x51}.
Bytes withFront(std::uint8_t front, const Bytes& rest) {
    Bytes b{front};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// ---- the composer

void songParts() {
    // Six lines, one per kind in `kinds`, each started from the song's settings by InitLine before
    // its kind is set.
    qor::SongSettings settings = qor::DefaultSongSettings();
    std::vector<qor::LineRecord> lines(6);
    const int kinds[] = {qor::kQuarterNote, qor::kEighthNote, qor::kQuarterRest, qor::kBarLine, qor::kHalfNote,
                         qor::kBarLineEndsRow};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        qor::InitLine(lines[i], settings);
        lines[i].kindDots = static_cast<std::uint8_t>(kinds[i]);
        // Only note kinds get a note: the quarter note at i = 0 gets 60 and the eighth at i = 1
        // gets 61; the rest and the bar lines get none.
        if (qor::IsNoteKind(kinds[i])) qor::NoteSetAdd(60 + static_cast<int>(i), lines[i].notes);
    }
    lines[4].kindDots |= 0x40;  // dotted
    qor::NoteSetAdd(64, lines[4].notes);
    seed("song_part", "melody.QOR", qor::EncodeSongFile(settings, lines));
    settings.kind = qor::kRhythmSong;
    // A rhythm song of one line, and at 311 a default song with no lines at all.
    seed("song_part", "rhythm_one_line.QOR", qor::EncodeSongFile(settings, std::span(lines).first(1)));
    seed("song_part", "empty.QOR", qor::EncodeSongFile(qor::DefaultSongSettings(), {}));
}

// Builds one qor.ini through each of the composer's writers in turn. The MIDI config and the
// recent list write the file directly; the profile loaded from it then gets the voice parameters,
// the wave device choice and one more MIDI key, and its serialised text is the seed.
void qorIni() {
    const fs::path ini = root / ".work" / "qor.ini";
    fs::create_directories(ini.parent_path());
    // Removed first so keys from an earlier run cannot carry over into the seed.
    fs::remove(ini);
    (void)qor::WriteMidiConfig(ini, {false, 2, 1});
    qor::RecentFileList recent;
    recent.Add("/home/user/曲/song1.QOR");
    recent.Add("/home/user/song2.QOR");
    (void)recent.Save(ini);
    // Reads back what the two file writers above left, so that the later setters add to their
    // keys.
    auto profile = platform::profile::Profile::load(ini);
    (void)qor::SaveVoiceParams(*profile, qor::DefaultVoiceParams());
    (void)qor::SaveWavDeviceChoice(*profile, {0, 1});
    (void)profile->setInt("MIDI Config", "Rep Play Interval", 1500);
    seed("qor_ini", "qor.ini", profile->serialize());
}

// The project file's bytes for a UTF-8 field, limited to maxBytes; a text with no such form ends
// the run.
std::string projectField(std::string_view utf8, std::size_t maxBytes) {
    auto bytes = qor::ProjectFieldBytes(utf8, maxBytes);
    if (!bytes) {
        std::fprintf(stderr, "no project field for %s\n", std::string(utf8).c_str());
        std::exit(1);
    }
    return *bytes;
}

// Exits with status 1, and no message, when the project cannot be encoded.
Bytes projectImage(const qor::ProjectData& data) {
    auto image = qor::EncodeProject(data);
    if (!image) std::exit(1);
    return *image;
}

// The target names the member "MELODY.QOR" beside the project file it reads.
void projects() {
    qor::ProjectData data;
    // Members 0, 1 and 15 hold paths; every other member stays empty, and the entries below name
    // members by their field bytes.
    data.members[0] = projectField("C:\\QOR\\melody.qor", qor::kProjectPathMax);
    data.members[1] = projectField("/home/user/曲/歌.QOR", qor::kProjectPathMax);
    data.members[15] = projectField("D:\\ソ\\表.QOR", qor::kProjectPathMax);
    data.entries[0] = {data.members[1], 1};
    data.entries[1] = {data.members[0], 0};
    data.title = projectField("合奏 Ensemble", qor::kProjectTitleMax);
    seed("project", "members.PRJ", projectImage(data));
    seed("project", "empty.PRJ", projectImage({}));
    qor::ProjectData full;
    // Member i is kProjectPathMax - i copies of the letter 'a' + i, so member 0 fills its field
    // exactly and each later one is a byte shorter.
    for (std::size_t i = 0; i < full.members.size(); ++i) full.members[i] = std::string(qor::kProjectPathMax - i, static_cast<char>('a' + i));
    std::string katakana;
    while (katakana.size() + 2 <= qor::kProjectPathMax) katakana += "\x83\x41";
    for (auto& entry : full.entries) entry = {katakana, 1};
    // The title is exactly at its limit.
    full.title = std::string(qor::kProjectTitleMax, 'T');
    seed("project", "full_fields.PRJ", projectImage(full));
}

// The target takes way, item, key length and the key off the front of the input.
void songDatabases() {
    // A database record with its file name, category and memo converted to CP932.
    auto record = [](std::string_view file, std::string_view category, std::string_view memo) {
        qor::DbRecord r;
        r.SetField(qor::DbField::FileName, platform::text::toCp932(file));
        r.SetField(qor::DbField::Category, platform::text::toCp932(category));
        r.SetField(qor::DbField::Memo, platform::text::toCp932(memo));
        return r;
    };
    const std::vector<qor::DbRecord> songs = {record("C:\\QOR\\melody.qor", "演歌", "ソの歌"),
                                               record("/home/user/曲/歌.QOR", "pop", "memo"),
                                               record("/songs/a.qor", "ラ演歌", "")};
    // The target's front bytes come first: way, item, the key's length in one byte, then the CP932
    // key, then the database. For example, withKey(1, 1, "memo", db) gives 1, 1, 4, 'm', 'e', 'm',
    // 'o', then db's bytes.
    auto withKey = [](int way, int item, std::string_view key, Bytes file) {
        const std::string k = platform::text::toCp932(key);
        Bytes b{static_cast<std::uint8_t>(way), static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(k.size())};
        b.insert(b.end(), k.begin(), k.end());
        b.insert(b.end(), file.begin(), file.end());
        return b;
    };
    seed("song_database", "three.QDX", withKey(0, 0, "演歌", qor::EncodeDatabase(songs)));
    seed("song_database", "exact_memo.QDX", withKey(1, 1, "memo", qor::EncodeDatabase(songs)));
    seed("song_database", "empty.QDX", withKey(0, 2, "a", qor::EncodeDatabase({})));
    // One empty record, with every byte from offset 8 to the end set to 0x89, so no zero byte
    // follows offset 8.
    Bytes unterminated = qor::EncodeDatabase(std::vector<qor::DbRecord>(1));
    std::fill(unterminated.begin() + 8, unterminated.end(), 0x89);
    seed("song_database", "unterminated.QDX", withKey(0, 2, "演", unterminated));
    Bytes short1 = qor::EncodeDatabase(songs);
    // The three-record database with its last byte dropped.
    short1.pop_back();
    seed("song_database", "short.QDX", withKey(0, 0, "x", short1));
}

// ---- the synthesiser player

// Between them the texts use every command, macros, part groups, waits and signals, comments and
// skipped sections.
const char* const kMml[] = {
    "T120,192\r\nV0,piano\r\n!Test\r\nA o4 c4 d8 e8 f2\r\n",
    "T100 48\r\n$xe8f8g8\r\n$y[e:f]2\r\nV1,lead\\48\r\nV7,bass\r\n!\"Demo\"\r\n"
    "A @7 l16 $y $x S d2 T U L d- e+ f&f r R\r\n"
    "2[BC] o3 _v6 V90 { ( ) } p4 D150 O1 m2 Q15 q4,2 A90 C1 H1 K2 N\"lead\" t120\r\n"
    "3D M5,1,2,-3 I0 EAR5,15 E100,,30 EN1 F2,8,3,10,6,-20 P10,3 #1 #0 #k3 #R5,10,15,0\r\n"
    "1E #G2,3,4,5,6,7,8,9,2 #B0,1,-1 #C1,0,3,90,2,0 %0 d %1 n62,4 d~8. d8.. d4^16 d2-8\r\n"
    "? g\r\n/*\r\nskipped\r\n*/\r\n%\r\nB gfedc\r\n%\r\n",
    "V0,p\r\nV1,q\r\nA [[[[c]2]2]2]2 [S c T U]2 s? w\r\nD @1 w r1 s0?\r\nE w\r\nF r8 s E\r\n",
    "T60,48\r\nA @0 v12 l16 cdefgab>c<bagfedc L\r\nB @200 o2 c1\r\n",
    // Channel labels for the keyboard display.
    "V0,p\r\nA K0 N\"Piano\" c4 d4\r\nB l8 e K16 N\"\x83\x78\x81\x5B\x83\x58 long label text\" f\r\nC K3 N\"\" g\r\n",
};

void synthFiles() {
    // A voice definition text with a *pcmfile section; the compiler reads it for each MML text
    // through `source`.
    const std::string definitions = "*pcmfile\r\n0 piano \\36\r\n1 organ\r\n5 flute\r\n200 x\r\n";
    // Captures `definitions` by reference, which is valid because every compile happens inside
    // this function.
    const synth::mml::VoiceDefinitionSource source = [&] { return bytesOf(definitions); };
    int n = 0;
    for (const char* text : kMml) {
        // The seeds are named song1 to song5, in the order of kMml.
        const std::string name = "song" + std::to_string(++n);
        seed("mml", name + ".mml", text);
        synth::MessageBuffer log;
        // Every text must compile, and the compiler's log is printed when one does not, because
        // the fm targets' seeds are this output.
        auto song = synth::mml::compileMml(bytesOf(text), source, log);
        if (!song) {
            std::fprintf(stderr, "seed MML %d does not compile:\n%s\n", n, log.text().c_str());
            std::exit(1);
        }
        // The first byte chooses the rate, channels, effect and fade.
        seed("fm_song", name + ".fm", withFront(static_cast<std::uint8_t>(n * 0x29), *song));
        seed("fm_title", name + ".fm", withFront(0, *song));  // the first byte chooses the kind of file
        // The labels target takes the compiled song with no front byte.
        seed("channel_labels", name + ".fm", *song);
    }
    seed("voice_cfg", "kvx.cfg", definitions);
    seed("voice_cfg", "sections.cfg",
         "; voices\r\n*program\r\n0 1 2\r\n*pcmfile\r\n0 organ \\60\r\n1 flute\r\n5 a\r\n127 b\r\n*drum\r\n6 never\r\n");

    // Two sine voices at 22050 Hz. v = 0 has 1102 samples at 0.07 radians per sample and a loop; v
    // = 1 has 200 samples at 0.17 radians per sample and plays once.
    for (int v = 0; v < 2; ++v) {
        std::vector<std::int16_t> samples(v == 0 ? 1102 : 200);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(9000 * std::sin(static_cast<double>(i) * (0.07 + 0.1 * v)));
        kvvvoice::BuildOptions options;
        // The pitch matches the sine's step: step × rate / 2π, which is 0.07 × 22050 / 6.283 ≈
        // 245.7 Hz for v = 0 and about 596.6 Hz for v = 1.
        options.pitchHz = (0.07 + 0.1 * v) * 22050 / (2 * std::numbers::pi);
        // 0.01 s is about 220 samples at 22050 Hz.
        if (v == 0) options.loopStartSeconds = 0.01;
        auto built = kvvvoice::buildVoice(samples, 22050, options);
        if (!built) {
            std::fprintf(stderr, "voice %d: %s\n", v, built.error().c_str());
            std::exit(1);
        }
        seed("voice", v == 0 ? "looped.kvv" : "one_shot.kvv", built->file);
    }

    const auto defaults = synth::PlayerSettings::defaults("/usr/share/kvxwin");
    const auto block = defaults.toBytes();
    seed("player_settings", "defaults.ini", Bytes(block.begin(), block.end()));
    auto changed = defaults;
    changed.playRate = 2;
    changed.programMode = 3;
    changed.openFolder = "/home/user/曲";
    const auto changedBlock = changed.toBytes();
    seed("player_settings", "changed.ini", Bytes(changedBlock.begin(), changedBlock.end()));
    // The first 600 bytes of the defaults block, so the reader meets a block that ends early.
    seed("player_settings", "short.ini", Bytes(block.begin(), block.begin() + 600));
}

// ---- Standard MIDI Files

Bytes capturedSong() {
    // The capture's clock is `now`. It starts at zero and moves 120 ms after each message, so the
    // seven messages lie 120 ms apart.
    std::chrono::nanoseconds now{0};
    platform::midi::MidiCapture capture([&] { return now; });
    // Program change, note on, note off, controller, a SysEx, pitch bend and a channel-10 note on:
    // one message of each kind.
    const Bytes messages[] = {{0xC0, 5}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 7, 90},
                              {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xE0, 0, 0x50}, {0x99, 36, 80}};
    for (const Bytes& m : messages) {
        capture.record(m);
        now += std::chrono::milliseconds(120);
    }
    return capture.standardMidiFile();
}

// Big-endian, as the MIDI file header wants; for example, 6 gives 00 00 00 06.
void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A format-1 file: a tempo track with a title and a tempo change, and a note track with running
// status.
Bytes formatOneSong(std::string_view title, bool smpte) {
    Bytes b = bytesOf("MThd");
    put32(b, 6);
    // Format 1 with two tracks, and either 96 ticks per quarter note or an SMPTE division (0xE7 is
    // -25 frames per second) with 40 ticks per frame.
    const Bytes header = smpte ? Bytes{0, 1, 0, 2, 0xE7, 40} : Bytes{0, 1, 0, 2, 0, 96};
    b.insert(b.end(), header.begin(), header.end());
    // A title meta event (FF 03) whose one-byte length is the title's size.
    Bytes tempo = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(title.size())};
    tempo.insert(tempo.end(), title.begin(), title.end());
    // A tempo of 0x07A120 = 500000 µs per quarter note, then after a delta of 0x83 0x00 = 384
    // ticks a tempo of 0x03D090 = 250000 µs, then the end of the track.
    const Bytes rest = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,
                        0x00, 0xFF, 0x2F, 0x00};
    tempo.insert(tempo.end(), rest.begin(), rest.end());
    // A note on 0x3C, then after 0x60 = 96 ticks the same note with velocity 0 under running
    // status, then note 0x40, released after 0x81 0x40 = 192 ticks, a three-byte SysEx, and the
    // end of the track.
    const Bytes notes = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0x40, 0x50, 0x81, 0x40, 0x40, 0x00,
                         0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7, 0x00, 0xFF, 0x2F, 0x00};
    // Each track is preceded by "MTrk" and its big-endian length.
    for (const Bytes* track : {static_cast<const Bytes*>(&tempo), &notes}) {
        const Bytes tag = bytesOf("MTrk");
        b.insert(b.end(), tag.begin(), tag.end());
        put32(b, static_cast<std::uint32_t>(track->size()));
        b.insert(b.end(), track->begin(), track->end());
    }
    return b;
}

void midiFiles() {
    seed("smf", "captured.mid", capturedSong());
    seed("smf", "format1.mid", formatOneSong("Song", false));
    // An SMPTE file with an empty title.
    seed("smf", "smpte.mid", formatOneSong("", true));
    seed("smf_title", "titled.mid", formatOneSong("\x83\x65\x83\x58\x83\x67 title", false));
    // The captured file has no title meta event, so it seeds the untitled case.
    seed("smf_title", "untitled.mid", capturedSong());
    // Front byte 1 here, 0 for the compiled .fm songs and 2 for the .rcp file pick the fm_title
    // target's kind of file.
    seed("fm_title", "titled.mid", withFront(1, formatOneSong("\x83\x65\x83\x58\x83\x67 title", false)));
}

void rcpFiles() {
    using namespace synth::rcp::testing;
    RcpSong song;
    song.title = "\x83\x65\x83\x58\x83\x67 song";
    // Channel 0 carries notes, a loop of two notes repeated by loopEnd(3), a tempo event and a
    // replay, among other events.
    song.tracks.push_back({.channel = 0,
                           .comment = "melody",
                           .events = {{0xE2, 0, 5, 1}, noteEvent(60, 48, 40, 100), loopStart(), noteEvent(62, 24, 30, 90),
                                      noteEvent(62, 24, 20, 90), loopEnd(3), tempoEvent(0, 80), replayOf(1),
                                      {0xEB, 0, 7, 100}, {0xE6, 0, 3, 0}, noteEvent(64, 96, 200, 80)}});
    song.tracks.push_back({.channel = 9,
                           .comment = "drums",
                           .events = {{0x98, 10, 0, 0}, {0xF7, 1, 2, 3}, {0xF6, 0, 0, 0}, {0xF7, 4, 5, 6},
                                      noteEvent(36, 12, 6, 127), {0xEE, 0, 0, 64}, {0xEA, 0, 40, 0},
                                      {0xED, 0, 36, 30}, {0x90, 12, 0, 0}, {0xF5, 0, 0, 0}, {0xFD, 0, 0, 0}}});
    // A track with no events at all.
    song.tracks.push_back({.channel = 1, .comment = "empty"});
    seed("rcp", "song.rcp", assembleRcp(song));
    seed("fm_title", "song.rcp", withFront(2, assembleRcp(song)));

    RcpSong led = oneTrack({noteEvent(48, 24, 24, 64)});
    // Bytes before the header that the reader has to skip, and a timebase of 480.
    led.leading = "RC junk in front RCM";
    led.timebase = 480;
    seed("rcp", "leading_bytes.rcp", assembleRcp(led));

    // A replay and a loop end with no loop start before them, a tempo of 0, and a second track on
    // channel 255 with no end event.
    RcpSong hostile = oneTrack({noteEvent(60, 48, 24, 100), replayOf(2), replayOf(1), loopEnd(5),
                                {0xE7, 0, 0, 0}, {0xE6, 0, 0, 0}, noteEvent(61, 1, 1, 200)});
    hostile.tracks.push_back({.channel = 255, .events = {noteEvent(60, 1, 1, 1)}, .endEvent = false});
    hostile.tempo = 0;
    seed("rcp", "hostile.rcp", assembleRcp(hostile));

    // Six loop starts, one note, then six loopEnd(6): loops nested six deep.
    std::vector<RcpEvent> nested(6, loopStart());
    nested.push_back(noteEvent(60, 2, 1, 100));
    nested.insert(nested.end(), 6, loopEnd(6));
    seed("rcp", "nested_loops.rcp", assembleRcp(oneTrack(nested)));
}

// ---- the jukebox

void jukeboxFiles() {
    using jukebox::joinListLine;
    // Each line is joined from a title, a path and two more fields; the second line's title and
    // path are CP932 bytes.
    const std::vector<std::string> lines = {
        joinListLine("!1 Song by Artist", "/home/user/midi/song.mid", "+0", "1"),
        joinListLine("\x8B\xC8 by \x89\xCC\x8E\xE8", "/home/user/midi/\x8B\xC8.MID", "-3", "0"),
        joinListLine("Other", "/x/y.mid", "+5", "3"),
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    seed("song_list", "TONEK.DT0", text);
    // A line without tabs, then lines[0] again with no final CRLF.
    seed("song_list", "with_bad_line.DT0", text + "a line without tabs\r\n" + lines[0]);

    platform::profile::Profile profile;
    jukebox::Settings settings;
    settings.EASYDIR = "/home/user/midi/";
    settings.PROGRM = {1, 0, 1, 0, 1, 1};
    (void)jukebox::writeSettings(profile, settings);
    seed("tonek96_ini", "TONEK96.INI", profile.serialize());
    // The positions file written from five numbers.
    seed("tonek96_ini", "TONEK96.POS", jukebox::positionText({10, 20, 300, 400, 120}));
}

// ---- the LCD player

// The target's disc: its length and track count give the section "1969197".
void lcdSettings() {
    // Removed first so the file holds only this run's sections, and the second disc below meets
    // exactly one clash.
    const fs::path ini = root / ".work" / qxcd::kSettingsFileName;
    fs::remove(ini);
    qxcd::SettingsFile file(ini);
    qxcd::Settings settings;
    settings.PANEL = qxcd::rgb(0, 0, 128);
    settings.SEGOFF = qxcd::rgb(30, 30, 0);
    qxcd::writeGeneral(file, settings, qxcd::WindowPosition{1200, 2400});
    qxcd::writeColors(file, settings);
    qxcd::writeVolume(file, "Line In");
    qxcd::CdPlayerState st;
    st.List_Count[0] = 12;
    st.Disc_Len = "45:12:30";
    st.Track_Len[1] = "04:10:05";
    // getDiscKey sets st.DiscKey for the first disc, and the sections after it are written under
    // that key.
    qxcd::getDiscKey(file, st);
    (void)file.writeInt(st.DiscKey, "TRACKS", 12);
    st.Disc_Title = "\x83\x41\x83\x8B\x83\x6F\x83\x80 Album";
    for (int t = 1; t <= 12; ++t) st.Track_Title[static_cast<std::size_t>(t)] = "Track " + std::to_string(t);
    qxcd::writeTitles(file, st);
    settings.PLAYMODE = 1;
    settings.PROGMODE = 2;
    qxcd::writeDiscMode(file, st, settings);
    qxcd::writePrograms(file, st, 1, {3, 1, 12});
    qxcd::writePrograms(file, st, 2, {5, 5, 2});
    settings.fonts.j = {"\x82\x6C\x82\x72 \x96\xBE\x92\xA9", 24, -1, 0, -20};
    settings.fonts.e = {"Arial", 18, 0, -1, 40};
    qxcd::writeFonts(file, st, settings.fonts);
    // A second disc of the same key: the clash section "1969197-00".
    st.List_Count[0] = 5;
    qxcd::getDiscKey(file, st);
    (void)file.writeInt(st.DiscKey, "TRACKS", 5);
    (void)file.writeInt(st.DiscKey, "TRACK1LEN", 7);
    // The file is read back only after commit succeeds.
    if (!file.commit()) std::exit(1);
    // Both seeds hold the same file. Their front bytes, 11 and 4, are each one less than the track
    // count in the seed's name.
    seed("qxcd32_ini", "twelve_tracks.ini", withFront(11, readBack(ini)));
    seed("qxcd32_ini", "five_tracks.ini", withFront(4, readBack(ini)));
    // A hand-written general section with out-of-range values and a blank one.
    seed("qxcd32_ini", "general_only.ini", withFront(0, bytesOf("[QXCD32]\r\nTOP=99999\r\nPANEL=-5\r\nVOL= \r\n")));
}

// ---- INI files and the registry file

void profilesAndRegistry() {
    platform::profile::Profile profile;
    (void)profile.setString("Section", "Key", "value");
    (void)profile.setInt("Section", "Number", -42);
    (void)profile.setString("\x90\xDD\x92\xE8", "\x83\x4C\x81\x5B", "\"quoted\"");
    // A comment line, the serialised profile, an empty section and a line without an equals sign.
    seed("profile", "settings.ini", "; comment\r\n" + profile.serialize() + "[Empty]\r\nno equals sign\r\n");
    // LF endings, spaces around '=', a hex number, a blank line, two sections whose names differ
    // only in case, and no final newline.
    seed("profile", "lf_only.ini", "[a]\nx = 1\ny=0x1F\n\n[A]\nX=2");

    platform::registry::Registry registry;
    using platform::registry::Value;
    (void)registry.createKey("Software\\Pelkoran\\Zelcdn");
    (void)registry.setValue("Software\\Pelkoran\\Zelcdn", "workdir", Value::string("/home/user/zelcd"));
    (void)registry.setValue("Software\\Pelkoran\\Zelcdn", "repeat", Value::dword(1));
    (void)registry.setValue("Software\\Pelkoran\\Zelcdn", "", Value::binary({0, 0xFF, 0x10}));
    (void)registry.createKey("Software\\Other");
    seed("registry", "store.reg", registry.serialize());
    // Blanks around a section name, spaces around '=', an escaped quote and \x01 in a string, and
    // a '#' line.
    seed("registry", "hand_edited.reg", "; comment\n\n  [Software\\A]  \n \"v\" = sz:\"a\\\"b\\x01\"\n# more\n");

    // The lyric player's settings as its first start leaves them.
    const fs::path store = root / ".work" / "registry";
    // Removed so the settings object starts as it does on a first run.
    fs::remove(store);
    zelcdn::Settings lyric(store);
    (void)lyric.storeWorkdir("/home/user/zelcd");
    lyric.writeFirstSetup({true, true});
    (void)lyric.loadOptions(true, {true, true});
    seed("zelcdn_settings", "first_start.reg", readBack(store));
}

void discFiles() {
    const fs::path folder = root / ".work";
    // Two discs of the same length, 3 and 12 tracks, each in its own file named by fileName.
    for (int tracks : {3, 12}) {
        const std::uint32_t length = 150000;
        // Removed so open starts each disc from nothing.
        fs::remove(folder / zelcdn::DiscFile::fileName(tracks, length));
        zelcdn::DiscFile file;
        zelcdn::PlayOrder order;
        if (!file.open(folder, tracks, length, order)) std::exit(1);
        (void)file.writeUserText(zelcdn::disc_keys::mainSection(), "title", "Album", 80);
        (void)file.writeUserText(zelcdn::disc_keys::linesSection(1), "2", "\x89\xCC\x8E\x8C", 255);
        (void)file.writeUserText(zelcdn::disc_keys::timesSection(1), "2", "1200", 10);
        // A play order of two entries, track 2 then track 1; the entries are filled from index 1.
        order.count = 2;
        order.entries[1] = 2;
        order.entries[2] = 1;
        (void)file.writeOrder(order);
        // The first byte is the track count less one.
        seed("disc_file", "tracks" + std::to_string(tracks) + ".ini",
             withFront(static_cast<std::uint8_t>(tracks - 1), readBack(file.path())));
    }
}

// An older version's settings file; the first byte is the volume device's abilities.
void legacyLyricSettings() {
    platform::profile::Profile ini;
    const char* section = zelcdn::kLegacySection;
    (void)ini.setInt(section, "init", 1);
    (void)ini.setString(section, "workdir", "C:\\ZELCD");
    (void)ini.setString(section, "fontNT", zelcdn::encodeFontText(zelcdn::FontRecord::make(-20, 0, 700, 128, 0, "IPAGothic")));
    (void)ini.setString(section, "clrch", zelcdn::colorText(0x00112233));
    (void)ini.setString(section, "clrbk", zelcdn::colorText(0x00ABCDEF));
    std::string custom;
    // Sixteen custom colours from 0x000000 up to 0x0F0F0F in steps of 0x010101, joined into one
    // value.
    for (std::uint32_t i = 0; i < 16; ++i) custom += zelcdn::colorText(0x00010101u * i);
    (void)ini.setString(section, "clrcust", custom);
    for (const char* key : {"repeat", "dispvol", "exchange"}) (void)ini.setInt(section, key, 1);
    (void)ini.setInt(section, "dispsong", 2);
    (void)ini.setInt(section, "left", 10);
    (void)ini.setInt(section, "top", -20);
    seed("legacy_settings", "every_value.ini", withFront(7, bytesOf(ini.serialize())));
    platform::profile::Profile bare;
    (void)bare.setInt(section, "init", 1);
    (void)bare.setString(section, "fontNT", "short");
    seed("legacy_settings", "init_only.ini", withFront(0, bytesOf(bare.serialize())));
}

// Songs with lyric lines, times, a font and colours as the editor and the timing dialog store
// them; the first bytes are the track count and the song less one, and a play position.
void discLyrics() {
    const fs::path folder = root / ".work";
    const int tracks = 4;
    const std::uint32_t length = 150000;
    fs::remove(folder / zelcdn::DiscFile::fileName(tracks, length));
    zelcdn::DiscFile file;
    zelcdn::PlayOrder order;
    // Four tracks of the same length as in discFiles, in a file removed first.
    if (!file.open(folder, tracks, length, order)) std::exit(1);
    using platform::text::toCp932;
    // Song 2 gets four lines, including an empty one, and song 4 a single line.
    if (!zelcdn::storeLyrics(file, 2, {toCp932("一行目"), toCp932("二行目 second"), "", toCp932("四")})) std::exit(1);
    if (!zelcdn::storeLyrics(file, 4, {"only line"})) std::exit(1);
    const int two[] = {2};
    // The font and colours go only to song 2, the one entry of `two`.
    if (!zelcdn::storeLyricFont(file, two, zelcdn::FontRecord::make(-24, 0, 400, 128, 0, "IPAMincho"))) std::exit(1);
    if (!zelcdn::storeLyricColors(file, two, 0x000000FF, 0x00FFFF00)) std::exit(1);
    // The profile is edited directly for what the store helpers do not write: song 2's four line
    // times, two of them equal at 12, and its name.
    if (!file.change([](platform::profile::Profile& p) {
            const int times[] = {0, 12, 12, 75};
            for (int i = 0; i < 4; ++i) (void)p.setInt(zelcdn::disc_keys::timesSection(2), std::to_string(i + 1), times[i]);
            (void)p.setString(zelcdn::disc_keys::namesSection(), "2", toCp932("歌の名前"));
        }))
        std::exit(1);
    const Bytes stored = readBack(file.path());
    // The front bytes are 3 for four tracks, then 1 for song 2, which has times, or 3 for song 4,
    // which has none; the last two bytes are the play position.
    for (const auto& [name, front] : {std::pair{"timed_song.ini", Bytes{3, 1, 0, 13}}, std::pair{"untimed_song.ini", Bytes{3, 3, 1, 5}}}) {
        Bytes b = front;
        b.insert(b.end(), stored.begin(), stored.end());
        seed("disc_lyrics", name, b);
    }
}

// The user's own lyric files: CP932, UTF-8 and neither.
void lyricTextFiles() {
    // CP932 lines with an empty line and no final newline.
    seed("lyric_text_file", "cp932.txt", platform::text::toCp932("一行目\r\n二行目\r\n\r\nlast"));
    seed("lyric_text_file", "utf8.txt", "歌\nline 2\r\n");
    // A bare CR, two bytes that are text in neither encoding, and a lone byte at the end.
    seed("lyric_text_file", "neither.txt", "a\r\xFF\xFE\r\n\x81");
}

// ---- CD images, folder lists, WAVE data, pictures

void cueSheets() {
    // As tools/cdimage/make_cd_image.py writes them, over the target's 300-sector "disc.bin".
    seed("cue_sheet", "three_tracks.cue",
         "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
         "    INDEX 00 00:01:00\r\n    INDEX 01 00:01:50\r\n  TRACK 03 MODE1/2352\r\n    INDEX 01 00:03:00\r\n");
    // LF endings and a single track.
    seed("cue_sheet", "one_track.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
}

void folderLists() {
    // The second folder's name is in CP932 bytes.
    seed("folder_list", "pelnix.dat", "/home/user/wave\r\n/home/user/\x89\xB9\r\n/mnt/cdrom/sound\r\n");
    // LF endings, an empty line and no final newline.
    seed("folder_list", "lf_no_final.dat", "/a\n\n/b");
}

// The kernel's own text: no writer of ours makes it.
void mountInfo() {
    // Optional fields ("shared:", "master:") before the "-", and octal escapes as the kernel
    // writes them: \040 for a blank and \134 for a backslash in a mount point.
    seed("mount_info", "mountinfo",
         "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
         "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
         "40 27 0:40 / /mnt/\x89\xcc rw,nosuid shared:5 master:2 - tmpfs tmpfs rw,size=1024k\n"
         "41 27 8:17 /sub /mnt/a\\040b rw - ext4 /dev/sdb1 rw\n"
         "43 27 8:33 / /mnt/back\\134slash rw - vfat /dev/sdc1 rw");
    // A mount with an empty source: two blanks after its type.
    seed("mount_info", "empty_source",
         "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
         "44 27 0:44 / /mnt/nameless rw,nosuid shared:7 - tmpfs  rw,size=4k\n");
}

// A PCM WAVE header from waveHeader, then the samples as the byte pattern i × 37, which wraps at
// 256.
Bytes wave(const platform::audio::PcmFormat& format, std::size_t frames, std::string_view extraChunk = {}) {
    const std::size_t dataBytes = frames * static_cast<std::size_t>(format.bytesPerFrame());
    const auto header = platform::audio::waveHeader(format, static_cast<std::uint32_t>(dataBytes));
    Bytes b(header.begin(), header.end());
    for (std::size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<std::uint8_t>(i * 37));
    if (!extraChunk.empty()) {
        // A chunk between "fmt " and "data", and the RIFF size grown by it.
        b.insert(b.begin() + 36, extraChunk.begin(), extraChunk.end());
        // The RIFF size is the file's length less 8, stored little-endian at offset 4.
        const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
        for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    }
    return b;
}

void waveFiles() {
    seed("wave", "mono16.wav", wave({22050, 1, 16}, 40));
    seed("wave", "stereo8.wav", wave({11025, 2, 8}, 30));
    seed("wave", "list_chunk.wav", wave({44100, 2, 16}, 10, std::string_view("LIST\x05\x00\x00\x00INFOx\x00", 14)));

    // WAVE data inside other bytes, one find cut by the scan's 64-byte blocks.
    Bytes program = bytesOf("MZ\x90\x00 a program's bytes ");
    const Bytes one = wave({22050, 1, 8}, 20);
    program.insert(program.end(), one.begin(), one.end());
    // Seventeen filler bytes move the second find off the first's alignment.
    program.resize(program.size() + 17, 0xCC);
    const Bytes two = wave({8000, 2, 16}, 4);
    program.insert(program.end(), two.begin(), two.end());
    // A bare RIFF header that claims 0x80000000 bytes and ends at "WAVE".
    program.insert(program.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0x80, 'W', 'A', 'V', 'E'});
    seed("wave_finder", "program.exe", program);
    seed("wave_finder", "bare.wav", one);

    // Finds whose headers claim more than their files hold: cut inside the samples, after a
    // chunk before "data", and a few bytes that claim 268 MB.
    Bytes cut = wave({11025, 1, 16}, 30, std::string_view("LIST\x05\x00\x00\x00INFOx\x00", 14));
    // The last 21 bytes are dropped, which cuts into the samples.
    cut.resize(cut.size() - 21);
    seed("wave_copy", "cut_samples.wav", cut);
    Bytes early = wave({8000, 2, 8}, 50, std::string_view("fact\x04\x00\x00\x00\x32\x00\x00\x00", 12));
    // With the "fact" chunk inserted at 36, keeping 40 bytes ends the file right after that
    // chunk's tag; "MZ" then goes in front.
    early.resize(40);
    early.insert(early.begin(), {'M', 'Z'});
    seed("wave_copy", "cut_in_chunk_header.bin", early);
    Bytes claims = wave({8000, 1, 8}, 20);
    // A RIFF size of 0x0FFFFFF0 = 268435440, and at offset 40, the "data" size in the 44-byte
    // header, 0x0FFFFFCC = 268435404.
    for (int i = 0; i < 4; ++i) claims[4 + i] = static_cast<std::uint8_t>(0x0FFFFFF0u >> (8 * i));
    for (int i = 0; i < 4; ++i) claims[40 + i] = static_cast<std::uint8_t>(0x0FFFFFCCu >> (8 * i));
    seed("wave_copy", "claims_268mb.bin", claims);
    seed("wave_copy", "program.exe", program);
}

// Little-endian, as RIFF wants; put32le writes the low half first.
void put16le(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32le(Bytes& b, std::uint32_t v) {
    put16le(b, static_cast<std::uint16_t>(v));
    put16le(b, static_cast<std::uint16_t>(v >> 16));
}

// A WAVE file of any encoding: "fmt " with the fields given and `extra` after them, then "data".
Bytes encodedWave(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                  std::uint16_t bits, const Bytes& extra, const Bytes& data) {
    Bytes fmt;
    put16le(fmt, tag);
    put16le(fmt, channels);
    put32le(fmt, rate);
    // The average bytes per second is rate × blockAlign.
    put32le(fmt, rate * blockAlign);
    put16le(fmt, blockAlign);
    put16le(fmt, bits);
    fmt.insert(fmt.end(), extra.begin(), extra.end());
    Bytes b = bytesOf("RIFF");
    // The RIFF size counts "WAVE" (4), the fmt header (8), its body, the data header (8), the data
    // and a pad byte when the data is odd. The A-law seed gives 4 + 8 + 18 + 8 + 48 = 86.
    put32le(b, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)));
    const Bytes head = bytesOf("WAVEfmt ");
    b.insert(b.end(), head.begin(), head.end());
    put32le(b, static_cast<std::uint32_t>(fmt.size()));
    b.insert(b.end(), fmt.begin(), fmt.end());
    const Bytes tag2 = bytesOf("data");
    b.insert(b.end(), tag2.begin(), tag2.end());
    put32le(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // RIFF chunks keep even lengths, so odd data gets a pad byte that its own size does not count.
    if (data.size() & 1) b.push_back(0);
    return b;
}

// Microsoft ADPCM blocks of `blockAlign` bytes: the standard coefficient table, each block's
// header (predictor, step, two samples per channel) and nibbles of a slow wave.
Bytes adpcmWave(std::uint16_t channels, std::uint16_t blockAlign, int blocks, std::size_t lastBlockBytes) {
    // A block starts with 7 header bytes per channel.
    const std::uint16_t header = static_cast<std::uint16_t>(7 * channels);
    // Each data byte holds two samples, plus the two in the header. Mono with 64-byte blocks gives
    // 2 + 57 × 2 = 116; stereo with 128-byte blocks gives 2 + 114 × 2 / 2 = 116.
    const std::uint16_t samplesPerBlock = static_cast<std::uint16_t>(2 + (blockAlign - header) * 2 / channels);
    static constexpr std::int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    Bytes extra;
    // 32 extra bytes follow: samples per block (2), the coefficient count (2) and 7 pairs of
    // 2-byte coefficients (28).
    put16le(extra, 32);
    put16le(extra, samplesPerBlock);
    put16le(extra, 7);
    for (const auto& c : kCoefficients) {
        put16le(extra, static_cast<std::uint16_t>(c[0]));
        put16le(extra, static_cast<std::uint16_t>(c[1]));
    }
    Bytes data;
    for (int k = 0; k < blocks; ++k) {
        const std::size_t begin = data.size();
        // One predictor per channel, (k + ch) % 7, which always indexes the 7-entry table.
        for (std::uint16_t ch = 0; ch < channels; ++ch) data.push_back(static_cast<std::uint8_t>((k + ch) % 7));
        for (std::uint16_t ch = 0; ch < channels; ++ch) put16le(data, 40 + 8 * static_cast<std::uint16_t>(k));
        for (std::uint16_t ch = 0; ch < channels; ++ch) put16le(data, static_cast<std::uint16_t>(300 * k));
        for (std::uint16_t ch = 0; ch < channels; ++ch) put16le(data, static_cast<std::uint16_t>(-200 * k));
        while (data.size() - begin < blockAlign) data.push_back(static_cast<std::uint8_t>(0x17 * (data.size() - begin)));
    }
    // Only the last block is cut, to lastBlockBytes. Mono: 3 × 64 = 192 bytes become 148. Stereo:
    // 128 leaves it whole.
    data.resize(data.size() - blockAlign + lastBlockBytes);
    return encodedWave(platform::audio::kWaveFormatMsAdpcm, channels, 22050, blockAlign, 4, extra, data);
}

void encodedWaves() {
    using namespace platform::audio;
    Bytes g711;
    for (int i = 0; i < 48; ++i) g711.push_back(static_cast<std::uint8_t>(i * 11));
    seed("wave_decode", "alaw_mono.wav", encodedWave(kWaveFormatALaw, 1, 8000, 1, 8, {0, 0}, g711));
    // 47 bytes, so the writer adds a pad byte.
    seed("wave_decode", "mulaw_stereo.wav", encodedWave(kWaveFormatMuLaw, 2, 8000, 2, 8, {0, 0}, Bytes(g711.begin(), g711.end() - 1)));
    seed("wave_decode", "adpcm_mono.wav", adpcmWave(1, 64, 3, 20));
    seed("wave_decode", "adpcm_stereo.wav", adpcmWave(2, 128, 2, 128));
    seed("wave_decode", "pcm16.wav", wave({22050, 2, 16}, 12));
    // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
    Bytes extensible;
    // 22 extension bytes: valid bits 16, channel mask 3 (front left and right), then the
    // sub-format GUID.
    put16le(extensible, 22);
    put16le(extensible, 16);
    put32le(extensible, 3);
    const Bytes pcmGuid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    extensible.insert(extensible.end(), pcmGuid.begin(), pcmGuid.end());
    // 40 bytes are ten 4-byte frames of 16-bit stereo.
    seed("wave_decode", "extensible.wav", encodedWave(0xFFFE, 2, 44100, 4, 16, extensible, Bytes(40, 0x5A)));
}

// ---- the wave extractor's shortcuts and text files

void waveextractFiles() {
    // A shortcut's last bytes: the target between a zero byte and the final pair of zero bytes.
    Bytes shortcut = bytesOf("L\0\0\0\x01\x14\x02\0 link data ");
    // The zero byte that opens the target's field.
    shortcut.push_back(0);
    const Bytes target = bytesOf(platform::text::toCp932("/home/user/音/sound.wav"));
    shortcut.insert(shortcut.end(), target.begin(), target.end());
    shortcut.insert(shortcut.end(), {0, 0, 'x', 0});
    seed("shortcut", "target.lnk", shortcut);
    // 2000 bytes with an earlier zero at offset 100, then the target at the very end, so the
    // target lies past another zero byte.
    Bytes longer(2000, 'a');
    longer[100] = 0;
    longer.push_back(0);
    longer.insert(longer.end(), target.begin(), target.end());
    longer.insert(longer.end(), {0, 0});
    seed("shortcut", "long.lnk", longer);

    const fs::path text = root / ".work" / "text.txt";
    // The file is written by the program's own text writer and read back as the seed.
    if (!waveextract::DialogUtil::WriteTextFile(text.string(), "C:\\WAVE\\音.wav 説明")) std::exit(1);
    seed("text_file", "written.txt", readBack(text));
    seed("text_file", "lf_lines.txt", "first\nsecond\n\n");
}

void windowRects() {
    using waveextract::CommonUtil::WindowState;
    // The first byte is the form's border style.
    seed("window_rect", "sizable.txt", withFront(2, bytesOf(*waveextract::CommonUtil::SaveWindowRect(
                                                            {1200, 900, 9000, 6000}, WindowState::Normal))));
    // Front byte 3 with only two numbers, one of them negative.
    seed("window_rect", "fixed_partial.txt", withFront(3, bytesOf("300,-45")));
}

void vakurotSettings() {
    seed("vakurot_settings", "stored.txt",
         "option/dispmode=2\noption/dir=/home/user/wave\noption/toolbar=True\noption/statusbar=False\n"
         "recent/frmmaincount=1\nrecent/frmmainmax=5\nrecent/frmmain0=/home/user/a.wav\nrecent/frmmain1=/home/user/B.EXE\n"
         "toolbar/frmmain=save,-,!new,open,play\n");
    // A display mode out of range, a huge count and a maximum that is not a number.
    seed("vakurot_settings", "out_of_range.txt", "option/dispmode=9\nrecent/frmmaincount=1000000\nrecent/frmmainmax=abc\n");

    // The program's registry.txt as its own end of a run writes it, a hand edit, and one that
    // cannot be read (which must be left as it is).
    const fs::path store = root / ".work" / "registry.txt";
    fs::create_directories(store.parent_path());
    // Removed so only this run's writes reach the file.
    fs::remove(store);
    {
        waveextract::SettingsStore settings(store);
        if (!waveextract::SaveOptions(settings, {3, "/home/user/音", false, true})) std::exit(1);
        waveextract::CFileRecent recent(settings);
        recent.setForm("frmmain", {});
        // The recent list is read before Add, as on a real start.
        recent.ReadRecent();
        recent.Add("/home/user/a.wav");
        recent.Add("/home/user/ゲーム/B.EXE");
        if (!recent.SaveRecent() || !settings.SaveSetting("rect", "frmmain", "1200,900,9000,6000") ||
            !settings.SaveSetting("toolbar", "frmmain", "save,-,!new,open,play"))
            std::exit(1);
    }
    seed("vakurot_registry", "written.txt", readBack(store));
    // Sections in other letter cases, blanks around names, a dword, a count of 3 above the maximum
    // of 2, and an empty entry.
    seed("vakurot_registry", "hand_edited.txt",
         "; edited by hand\r\n[VAKUROT\\option]\r\n  \"dispmode\" = sz:\"7\"\r\n\"dir\"=sz:\"  \"\r\n\"toolbar\"=dword:00000001\r\n"
         "[vakurot\\RECENT]\r\n\"frmmaincount\"=sz:\"3\"\r\n\"frmmainmax\"=sz:\"2\"\r\n\"frmmain0\"=sz:\"/x\\x81\"\r\n"
         "\"frmmain1\"=sz:\"\"\r\n");
    seed("vakurot_registry", "unreadable.txt", "[VAKUROT\\option]\r\n\"dispmode\"=sz:\"2\"\r\nnot a line\r\n");
    // Start folders and a recent file named in CP932 bytes, and one whose name reads as no text.
    seed("vakurot_registry", "folder_bytes.txt",
         "[VAKUROT\\option]\r\n\"dir\"=sz:\"/home/user/\x89\xcc/\xff\xfe\"\r\n"
         "[VAKUROT\\recent]\r\n\"frmmaincount\"=sz:\"0\"\r\n\"frmmain0\"=sz:\"/home/user/\x89\xcc/a.wav\"\r\n");
}

// ---- SoundFonts: the first byte 1 makes the whole voice set, 0 only reads.

void soundFonts() {
    const Bytes font = gmvoices::tinyGeneralMidiFont();
    seed("sf2", "general_midi.sf2", withFront(1, font));
    seed("sf2", "read_only.sf2", withFront(0, font));
    // 0 to 31500 in steps of 500, inside int16.
    std::vector<std::int16_t> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 500);
    // A font built by the writer from one sample and one preset that uses it.
    const Bytes small = gmvoices::writeSoundFont(
        {{"ramp", ramp, 11025, 69, 10, std::pair<std::uint32_t, std::uint32_t>{8, 64}}},
        {{"one", 0, 0, {{0, 127, 0, {{0, 2}, {3, -4}, {51, 12}, {52, -30}, {17, 200}}}}}});
    seed("sf2", "small.sf2", withFront(1, small));
}

void pictures() {
    // A 5 × 7 plain bitmap with a comment line.
    seed("pbm", "sharp.pbm", "P1\n# a sharp\n5 7\n0 1 0 1 0\n0 1 0 1 1\n0 1 1 1 0\n1 1 0 1 0\n0 1 1 1 0\n1 1 0 1 0\n0 1 0 1 0\n");
    // Pixels run together without blanks: 6 digits for 3 × 2.
    seed("pbm", "packed.pbm", "P1 3 2 101010");

    // The picture library's files, written by its own writers; the first byte picks the ending
    // (0 bmp, 1 ico, 2 cur).
    using namespace waveextract::PictureUtil;
    const fs::path work = root / ".work";
    fs::create_directories(work);
    IconBuffers b;
    // Buffers for a 16 × 16 picture at 4 bits; the writers below all use them.
    if (!PrepareIconBuffers(16, 16, 4, b)) std::exit(1);
    // A palette image of the byte pattern i × 13, which wraps at 256.
    for (std::size_t i = 0; i < b.paletteImage.size(); ++i) b.paletteImage[i] = static_cast<std::uint8_t>(i * 13);
    IconDirHeader dir;
    IconDirEntry icon;
    CursorDirEntry cursor;
    BitmapInfoHeader info;
    MakeIconHeaders(dir, icon, info, 16, 16, 4, b.imageSize, b.paletteImageSize, b.maskSize);
    if (!WriteIconFile((work / "i.ico").string(), dir, icon, info, b.paletteImage, b.mask)) std::exit(1);
    seed("picture_file", "icon.bin", withFront(1, readBack(work / "i.ico")));
    MakeCursorHeaders(dir, cursor, info, 16, 16, 4, b.imageSize, b.paletteImageSize, b.maskSize, 3, 5);
    if (!WriteCursorFile((work / "c.cur").string(), dir, cursor, info, b.paletteImage, b.mask)) std::exit(1);
    seed("picture_file", "cursor.bin", withFront(2, readBack(work / "c.cur")));
    BitmapFileHeader fh;
    MakeBitmapHeaders(fh, info, 16, 16, 4, b.paletteSize, b.imageSize, b.paletteImageSize);
    if (!WriteBitmapFile((work / "b.bmp").string(), fh, info, b.paletteImage)) std::exit(1);
    seed("picture_file", "bitmap4.bin", withFront(0, readBack(work / "b.bmp")));
    // A core-header bitmap of 2 x 2 at 1 bit: 12-byte header, 6-byte colour table, two rows.
    Bytes core = {'B', 'M', 40, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0,
                  0, 0, 0, 255, 255, 255, 0x40, 0, 0, 0, 0x80, 0, 0, 0};
    seed("picture_file", "core1.bin", withFront(0, core));

    // The drawing target reads the same files (its first byte picks a conversion mode) and the
    // encoder's run-length, 16- and 32-bit bitmaps.
    seed("picture_draw", "icon.bin", withFront(2, readBack(work / "i.ico")));
    seed("picture_draw", "cursor.bin", withFront(5, readBack(work / "c.cur")));
    seed("picture_draw", "bitmap4.bin", withFront(6, readBack(work / "b.bmp")));
    seed("picture_draw", "core1.bin", withFront(0, core));
    PictureBox box;
    // 7 × 5 yellow with blue pixels at (x, x % 5), so x = 5 and x = 6 wrap to rows 0 and 1.
    box.image = platform::ui::Bitmap(7, 5, platform::ui::colors::yellow);
    for (int x = 0; x < 7; ++x) box.image.setPixel(x, x % 5, platform::ui::colors::blue);
    const struct {
        const char* name;
        int bits;
        bool compress;
    } encoded[] = {{"rle4.bin", 4, true}, {"rle8.bin", 8, true}, {"bits16.bin", 16, false}, {"bits32.bin", 32, false}};
    for (const auto& e : encoded) {
        // Each encoding overwrites e.bmp, and the file is read back before the next one.
        if (!savebitmap(box, (work / "e.bmp").string(), e.bits, e.compress)) std::exit(1);
        seed("picture_draw", e.name, withFront(7, readBack(work / "e.bmp")));
    }
}

}  // namespace

// One argument, the corpus folder; any other count prints usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    // Set before any writer, since every seed path is built from root.
    root = argv[1];
    songParts();
    // qorIni makes the .work folder. lcdSettings, profilesAndRegistry, discFiles, discLyrics and
    // waveextractFiles write into it without making it themselves, so it must run before them.
    qorIni();
    synthFiles();
    midiFiles();
    rcpFiles();
    jukeboxFiles();
    profilesAndRegistry();
    projects();
    songDatabases();
    lcdSettings();
    encodedWaves();
    waveextractFiles();
    discFiles();
    legacyLyricSettings();
    discLyrics();
    lyricTextFiles();
    cueSheets();
    folderLists();
    mountInfo();
    waveFiles();
    windowRects();
    vakurotSettings();
    pictures();
    soundFonts();
    // Only the scratch folder is removed; the seeds stay.
    fs::remove_all(root / ".work");
    return 0;
}
