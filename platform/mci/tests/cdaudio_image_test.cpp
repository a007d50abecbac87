// Cue/bin images made by tools/cdimage at test time, checked against tools we did not write:
// our table of contents against cd-info's, the audio we play against bchunk's split tracks.

#include "cdaudio_test_support.h"

#include "platform/mci/cdaudio_image_drive.h"
#include "platform/mci/mci_process.h"
#include "platform/testing/regex.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>

using namespace cdtest;

namespace {

// Track starts and lead-out as cd-info lists them.
struct CdInfo {
    std::vector<std::int32_t> starts;
    std::vector<bool> audio;
    std::int32_t leadout = -1;
};

CdInfo cdInfo(const fs::path& cue) {
    testsupport::ToolOptions inFolder;
    inFolder.workingDir = cue.parent_path();
    const auto r = runTool({"cd-info", "--no-header", "--no-device-info", "--no-analyze", "--no-cddb", "--cue-file",
                            cue.string()},
                           inFolder);
    EXPECT_EQ(r.exitCode, 0) << "cd-info failed (package libcdio-utils): " << r.err;
    CdInfo info;
    const std::string line = R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+)\s+(\w+))";
    std::istringstream in(r.out);
    std::string s;
    while (std::getline(in, s)) {
        const auto m = testsupport::regexSearch(s, line);
        if (!m) continue;
        if ((*m)[3] == "leadout") {
            info.leadout = std::stoi((*m)[2]);
        } else {
            info.starts.push_back(std::stoi((*m)[2]));
            info.audio.push_back((*m)[3] == "audio");
        }
    }
    return info;
}

struct Variant {
    const char* name;
    std::vector<std::string> options;
    int tracks;
};

const std::vector<Variant>& variants() {
    static const std::vector<Variant> v = {
        {"one", {"--variant", "one", "--seconds", "2"}, 1},
        {"plain", {"--variant", "plain", "--seconds", "2.5"}, 3},
        {"many", {"--variant", "many", "--seconds", "1", "--signal", "click"}, 41},
        {"pregap", {"--variant", "pregap", "--seconds", "2"}, 3},
        {"datafirst", {"--variant", "data-first", "--seconds", "2"}, 4},
        {"datalast", {"--variant", "data-last", "--seconds", "2"}, 4},
        {"shortlast", {"--lengths", "2,0.04"}, 2},  // a last track of 3 sectors
    };
    return v;
}

// The images are made once for all tests; a failure to make them fails each test.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        static TempDir dir;
        static const bool made = [] {
            for (const auto& v : variants())
                if (!makeImage(dir.path(), v.name, v.options)) return false;
            return true;
        }();
        ASSERT_TRUE(made) << "tools/cdimage/make_cd_image.py failed in " << dir.path() << " (it needs python3 and sox)";
        dir_ = &dir;
    }
    fs::path cue(const std::string& name) const { return dir_->path() / (name + ".cue"); }
    TempDir* dir_ = nullptr;
};

std::string msfText(std::int64_t frames) {
    const Msf m = msfFromFrames(frames);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", m.minutes, m.seconds, m.frames);
    return buf;
}

// A string-face device over an image drive, playing into a WAVE file as fast as it can.
struct ImageRig {
    explicit ImageRig(const fs::path& cue, platform::audio::OutputTarget output = {}) {
        drive = std::make_shared<CdImageDrive>(CdImageDrive::Options{{cue}, {}, {}});
        CdAudioSetup setup;
        setup.makeSource = [d = drive]() -> std::expected<std::shared_ptr<CdSource>, std::string> { return d; };
        setup.output = output;
        cd = installCdAudio(mci, setup);
    }
    std::string str(const std::string& command) {
        std::string answer;
        lastError = mci.sendString(command, answer, sink);
        return answer;
    }
    std::shared_ptr<CdImageDrive> drive;
    MciSystem mci;
    std::shared_ptr<CdAudio> cd;
    std::shared_ptr<RecordingNotifySink> sink = std::make_shared<RecordingNotifySink>();
    MciError lastError = 0;
};

}  // namespace

TEST_F(Images, TableOfContentsMatchesCdInfo) {
    for (const auto& v : variants()) {
        SCOPED_TRACE(v.name);
        const CdInfo info = cdInfo(cue(v.name));
        ASSERT_EQ(static_cast<int>(info.starts.size()), v.tracks);
        ASSERT_GT(info.leadout, 0);

        auto toc = CdImageDrive::readToc(cue(v.name));
        ASSERT_TRUE(toc.has_value()) << toc.error().message;
        ASSERT_EQ(toc->trackCount(), v.tracks);
        EXPECT_EQ(toc->discLength(), info.leadout - info.starts.front());
        for (int n = 1; n <= v.tracks; ++n) {
            const std::int32_t next = n < v.tracks ? info.starts[static_cast<std::size_t>(n)] : info.leadout;
            EXPECT_EQ(toc->trackLength(n), next - info.starts[static_cast<std::size_t>(n - 1)]) << "track " << n;
            EXPECT_EQ(toc->isAudio(n), info.audio[static_cast<std::size_t>(n - 1)]) << "track " << n;
        }

        // The same through the device, as the players ask for it.
        ImageRig rig(cue(v.name), platform::audio::OutputTarget::null());
        ASSERT_EQ(rig.str("open cdaudio"), "1");
        rig.str("set cdaudio time format tmsf");
        EXPECT_EQ(rig.str("status cdaudio number of tracks"), std::to_string(v.tracks));
        EXPECT_EQ(rig.str("status cdaudio length"), msfText(info.leadout - info.starts.front()));
        for (int n = 1; n <= v.tracks; ++n) {
            const std::int32_t next = n < v.tracks ? info.starts[static_cast<std::size_t>(n)] : info.leadout;
            EXPECT_EQ(rig.str("status cdaudio length track " + std::to_string(n)),
                      msfText(next - info.starts[static_cast<std::size_t>(n - 1)]));
        }
    }
}

// Plays TMSF a..b into a WAVE file and compares every sample with bchunk's split tracks; the
// pregaps bchunk leaves out and data tracks must play as silence.
TEST_F(Images, PlayedAudioEqualsBchunksTracks) {
    struct Case {
        const char* image;
        const char* from;
        const char* to;
    } cases[] = {
        {"plain", "1:00:01:30", "3:00:01:00"},
        {"pregap", "1:00:01:00", "3:00:00:20"},
        {"datafirst", "2:00:01:00", "4:00:00:40"},
        {"datalast", "3:00:01:00", "4:00:01:00"},
        {"many", "39:00:00:10", "41:00:00:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const fs::path image = cue(c.image);
        TempDir out;
        const auto split = runTool({"bchunk", "-w", fs::path(image).replace_extension(".bin").string(), image.string(),
                                    (out.path() / "track").string()});
        ASSERT_EQ(split.exitCode, 0) << "bchunk failed (package bchunk): " << split.err;
        const Layout layout = readLayout(image);

        ImageRig rig(image, platform::audio::OutputTarget::waveFile(out / "played.wav", platform::audio::Pacing::Unpaced));
        ASSERT_EQ(rig.str("open cdaudio"), "1");
        rig.str("set cdaudio time format tmsf");
        rig.str(std::string("play cdaudio from ") + c.from + " to " + c.to + " notify");
        ASSERT_EQ(rig.lastError, MCIERR_NO_ERROR);
        ASSERT_TRUE(rig.sink->waitForSize(1, std::chrono::seconds(30)));
        EXPECT_EQ(rig.sink->take().front().result, MCI_NOTIFY_SUCCESSFUL);
        rig.str("close cdaudio");

        // The range in absolute sectors, from our own table (already checked against cd-info).
        auto toc = CdImageDrive::readToc(image).value();
        auto lbaOf = [&](const char* text) {
            int t, m, s, f;
            EXPECT_EQ(std::sscanf(text, "%d:%d:%d:%d", &t, &m, &s, &f), 4);
            return toc.fromTmsf({t, m, s, f}).value();
        };
        const std::int32_t from = lbaOf(c.from), to = lbaOf(c.to);

        const auto played = waveData(out / "played.wav");
        ASSERT_EQ(played.size(), static_cast<std::size_t>(to - from) * kCdBytesPerSector);
        std::map<int, std::vector<std::uint8_t>> tracks;
        for (std::int32_t lba = from; lba < to; ++lba) {
            const std::uint8_t* got = played.data() + static_cast<std::size_t>(lba - from) * kCdBytesPerSector;
            // Which bchunk track holds this sector: from its INDEX 01 up to the next INDEX 00 or 01.
            const Layout::Track* holder = nullptr;
            for (std::size_t k = 0; k < layout.tracks.size(); ++k) {
                const auto& t = layout.tracks[k];
                const int stop = k + 1 < layout.tracks.size()
                                     ? (layout.tracks[k + 1].index00 >= 0 ? layout.tracks[k + 1].index00 : layout.tracks[k + 1].index01)
                                     : layout.leadout;
                if (lba >= t.index01 && lba < stop) holder = &t;
            }
            if (!holder || !holder->audio) {
                ASSERT_TRUE(std::all_of(got, got + kCdBytesPerSector, [](std::uint8_t b) { return b == 0; }))
                    << "sector " << lba << " (pregap or data) is not silent";
                continue;
            }
            auto& wav = tracks[holder->number];
            if (wav.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "track%02d.wav", holder->number);
                wav = waveData(out / name);
            }
            const std::size_t offset = static_cast<std::size_t>(lba - holder->index01) * kCdBytesPerSector;
            ASSERT_LE(offset + kCdBytesPerSector, wav.size()) << "sector " << lba;
            ASSERT_TRUE(std::equal(got, got + kCdBytesPerSector, wav.data() + offset)) << "sector " << lba;
        }
    }
}

TEST_F(Images, DoorSwapsImagesAndClosesByItself) {
    auto now = std::make_shared<CdImageDrive::Clock::time_point>();
    CdImageDrive drive({{cue("one"), cue("many")}, std::chrono::milliseconds(3000), [now] { return *now; }});
    EXPECT_EQ(drive.currentImage(), cue("one"));
    const auto first = drive.media();
    EXPECT_TRUE(first.present);
    EXPECT_EQ(drive.toc()->trackCount(), 1);

    ASSERT_TRUE(drive.openDoor());
    EXPECT_TRUE(drive.media().doorOpen);
    EXPECT_FALSE(drive.media().present);
    *now += std::chrono::milliseconds(2999);
    EXPECT_TRUE(drive.media().doorOpen);
    *now += std::chrono::milliseconds(1);
    const auto second = drive.media();  // the virtual user pushed the tray in with the next disc
    EXPECT_FALSE(second.doorOpen);
    EXPECT_TRUE(second.present);
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(drive.toc()->trackCount(), 41);

    ASSERT_TRUE(drive.openDoor());
    ASSERT_TRUE(drive.insert(cue("plain")));  // a disc put in by hand stays when the door closes
    ASSERT_TRUE(drive.closeDoor());
    EXPECT_EQ(drive.toc()->trackCount(), 3);
}

TEST_F(Images, BadImagesLeaveTheDriveEmptyWithAReason) {
    TempDir bad;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(bad / name, std::ios::binary) << text;
        return bad / name;
    };
    fs::copy_file(fs::path(cue("plain")).replace_extension(".bin"), bad / "short.bin");
    fs::resize_file(bad / "short.bin", 2352 * 100);  // track 2 would start beyond the end
    const auto plainBytes = readBytes(cue("plain"));
    std::string shortCue(plainBytes.begin(), plainBytes.end());
    shortCue.replace(shortCue.find("plain.bin"), 9, "short.bin");

    // A sheet of these lines after a FILE line naming a bin file that is there.
    auto sheet = [](const std::vector<std::string>& lines) {
        std::string text = "FILE \"short.bin\" BINARY\n";
        for (const auto& line : lines) text += "  " + line + "\n";
        return text;
    };
    // A bin file that ends 12 bytes (3 sample frames) into track 2 gives it no whole sector:
    // libcdio ends the disc where track 2 starts. That was refused as "the lead-out lies
    // before the end of the last track"; the reason is the bin file's end.
    const auto binHolding = [&](const std::string& name, std::uintmax_t bytes) {
        fs::copy_file(fs::path(cue("plain")).replace_extension(".bin"), bad / (name + ".bin"));
        fs::resize_file(bad / (name + ".bin"), bytes);
        return write(name + ".cue", "FILE \"" + name + ".bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
    };
    auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::vector<std::string> hundredTracks;  // a second each
    for (int track = 1; track <= 100; ++track) {
        hundredTracks.push_back("TRACK " + twoDigits(track % 100) + " AUDIO");
        hundredTracks.push_back("INDEX 01 " + twoDigits(track / 60) + ":" + twoDigits(track % 60) + ":00");
    }

    // A FIFO held the player in its open until a writer came.
    auto fifo = [&](const std::string& name) {
        EXPECT_EQ(::mkfifo((bad / name).c_str(), 0644), 0);
        return bad / name;
    };
    fifo("pipe.bin");
    // Links that loop: "a.loop" -> "b.loop" -> "a.loop".
    auto loop = [&](const std::string& a, const std::string& b) {
        fs::create_symlink(b, bad / a);
        fs::create_symlink(a, bad / b);
        return bad / a;
    };
    loop("loop.bin", "loop.bin.b");
    fs::create_symlink("/dev/null", bad / "device.bin");
    auto withBin = [](const std::string& bin) { return "FILE \"" + bin + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"; };
    fs::create_directory(bad / "\x89\xcc");

    const std::pair<fs::path, std::string> cases[] = {
        {bad / "absent.cue", "no such file"},
        {bad.path(), "not a file"},
        {fifo("fifo.cue"), "not a file"},
        {loop("loop.cue", "loop.cue.b"), "cannot be read: cannot open " + bad.shown("loop.cue") + ": Too many levels of symbolic links"},
        // A bin file that was a FIFO or a device was called missing.
        {write("pipe.cue", withBin("pipe.bin")), "pipe.bin is not a regular file"},
        {write("device.cue", withBin("device.bin")), "device.bin is not a regular file"},
        {write("loopbin.cue", withBin("loop.bin")), "loop.bin cannot be read: Too many levels of symbolic links"},
        // A byte-order mark before the FILE line was reported as a sheet without one; libcdio
        // (cd-info) takes a sheet that starts with one for no cue sheet at all.
        {write("bom.cue", "\xEF\xBB\xBF" + withBin("short.bin")), "it starts with a UTF-8 byte-order mark"},
        {write("garbage.cue", std::string("\x01\x02\xff not a cue sheet\n")), "disc image"},
        {write("nobin.cue", "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"), "missing.bin is missing"},
        // A sheet in a folder named in CP932 bytes (歌) naming a bin file so named: both were
        // named by their bytes, "…/��/nobin.cue".
        {write("\x89\xcc/nobin.cue", withBin("\x89\xcc.bin")),
         "disc image " + bad.shown("歌/nobin.cue") + ": its bin file " + bad.shown("歌/歌.bin") + " is missing"},
        {write("two.cue", "FILE a.bin BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\nFILE b.bin BINARY\n"), "more than one FILE"},
        {write("wave.cue", "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"), "must be BINARY"},
        {write("nofile.cue", "TRACK 01 AUDIO\n"), "no FILE line"},
        {write("short.cue", shortCue), "its bin file ends before track 2 starts at 00:02:38 (byte 442176; the file holds 235200 bytes)"},
        {binHolding("frames", 150 * 2352 + 12),
         "track 2 is shorter than one sector: its bin file holds 12 bytes of it after 00:02:00, and a sector is 2352"},
        {binHolding("endsat", 150 * 2352), "its bin file ends before track 2 starts at 00:02:00"},
        {write("huge.cue", std::string(2u << 20, 'x')), "too large"},
        // libcdio trusts the order of a sheet's tracks and indexes and read outside its tables
        // when track 99 came first; such sheets are refused before it sees them.
        {write("order.cue", sheet({"TRACK 99 AUDIO", "INDEX 01 00:00:00", "TRACK 01 AUDIO", "INDEX 01 00:01:00"})),
         "can read (line 2: TRACK 99 where TRACK 01 belongs)"},
        {write("skip.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 03 AUDIO", "INDEX 01 00:01:00"})),
         "TRACK 03 where TRACK 02 belongs"},
        {write("hundred.cue", sheet(hundredTracks)), "more than 99 tracks"},
        {write("nostart.cue", sheet({"TRACK 01 AUDIO", "INDEX 00 00:00:00", "TRACK 02 AUDIO", "INDEX 01 00:01:00"})),
         "track 1 has no INDEX 01"},
        {write("laststart.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO"})), "track 2 has no INDEX 01"},
        {write("back.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:02:00", "TRACK 02 AUDIO", "INDEX 01 00:01:00"})),
         "INDEX 01 earlier than the one before"},
        {write("same.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:01:00", "TRACK 02 AUDIO", "INDEX 01 00:01:00"})),
         "track 2 starts where track 1 starts"},
        {write("gapback.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:02:00", "TRACK 02 AUDIO", "INDEX 00 00:01:00"})),
         "INDEX 00 earlier than the one before"},
        {write("indexes.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:00:00", "INDEX 00 00:01:00"})), "INDEX 00 out of order"},
        {write("orphan.cue", sheet({"INDEX 01 00:00:00", "TRACK 01 AUDIO", "INDEX 01 00:00:00"})), "INDEX before the first TRACK"},
        {write("time.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 00:60:00"})), "INDEX wants a number and a time"},
        {write("minutes.cue", sheet({"TRACK 01 AUDIO", "INDEX 01 99999999999:00:00"})), "INDEX wants a number and a time"},
        {write("pregap.cue", sheet({"TRACK 01 AUDIO", "PREGAP 00:00:75", "INDEX 01 00:00:00"})), "PREGAP wants a time"},
        {write("nomode.cue", sheet({"TRACK 01", "INDEX 01 00:00:00"})), "TRACK wants a number and a mode"},
        {write("long.cue", sheet({"REM " + std::string(5000, 'x') + " TRACK 02 AUDIO", "TRACK 01 AUDIO", "INDEX 01 00:00:00"})),
         "line 2: a line too long"},
        {write("nul.cue", sheet({"TRACK 01 AUDIO", std::string("REM \0", 5), "INDEX 01 00:00:00"})), "a NUL byte"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.string());
        auto toc = CdImageDrive::readToc(path);
        ASSERT_FALSE(toc.has_value());
        EXPECT_NE(toc.error().message.find(reason), std::string::npos) << toc.error().message;

        CdImageDrive drive({{path}, {}, {}});
        EXPECT_FALSE(drive.media().present);
        EXPECT_FALSE(drive.lastError().empty());
    }

    // Through the device: the drive opens and answers "not ready".
    ImageRig rig(bad / "absent.cue", platform::audio::OutputTarget::null());
    ASSERT_EQ(rig.str("open cdaudio"), "1");
    EXPECT_EQ(rig.str("status cdaudio mode"), "not ready");
}

// libcdio reads a cue sheet's keywords and track modes in capitals only. A sheet written in lower
// case was refused as one with "no TRACK", though its FILE line was found whatever its case; the
// reason now names the word and its case. cd-info refuses each of these sheets as well.
TEST_F(Images, KeywordsNotInCapitalsAreRefusedWithTheirCaseAsTheReason) {
    TempDir dir;
    fs::copy_file(fs::path(cue("plain")).replace_extension(".bin"), dir / "a.bin");
    struct Case {
        const char* name;
        std::string sheet;
        std::string reason;
    };
    const Case cases[] = {
        {"lower", "file \"a.bin\" binary\n  track 01 audio\n    index 01 00:00:00\n",
         "line 1: the keyword \"file\" is in lower case; libcdio reads FILE in capitals only"},
        {"index", "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    index 01 00:00:00\n",
         "line 3: the keyword \"index\" is in lower case; libcdio reads INDEX in capitals only"},
        {"mixed", "FILE \"a.bin\" BINARY\n  Track 01 AUDIO\n    INDEX 01 00:00:00\n",
         "line 2: the keyword \"Track\" is in mixed case; libcdio reads TRACK in capitals only"},
        {"remark", "FILE \"a.bin\" BINARY\n  rem made by hand\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "line 2: the keyword \"rem\" is in lower case; libcdio reads REM in capitals only"},
        {"mode", "FILE \"a.bin\" BINARY\n  TRACK 01 audio\n    INDEX 01 00:00:00\n",
         "line 2: the track mode \"audio\" is in lower case; libcdio reads AUDIO in capitals only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sheet = dir / (std::string(c.name) + ".cue");
        std::ofstream(sheet, std::ios::binary) << c.sheet;
        auto toc = CdImageDrive::readToc(sheet);
        ASSERT_FALSE(toc.has_value());
        EXPECT_EQ(toc.error().message, "disc image " + platform::text::pathForDisplay(sheet) + ": not a cue sheet libcdio can read (" + c.reason + ")");

        // cd-info reads the sheet with its bin file under the sheet's own name.
        fs::copy_file(dir / "a.bin", fs::path(sheet).replace_extension(".bin"));
        testsupport::ToolOptions inFolder;
        inFolder.workingDir = dir.path();
        const auto r = runTool({"cd-info", "--no-header", "--no-device-info", "--no-analyze", "--no-cddb", "--cue-file",
                                sheet.string()},
                               inFolder);
        EXPECT_NE(r.exitCode, 0) << "cd-info read it:\n" << r.out;
    }
    // A FILE type in lower case is no keyword: libcdio and we read it.
    const fs::path binary = dir / "binary.cue";
    std::ofstream(binary, std::ios::binary) << "FILE \"a.bin\" binary\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    EXPECT_TRUE(CdImageDrive::readToc(binary).has_value());
}

// libcdio only reads a bin file named like its cue sheet; sheets that name another file are
// read all the same.
TEST_F(Images, ACueSheetMayNameABinFileOfAnotherName) {
    TempDir own;
    fs::copy_file(fs::path(cue("plain")).replace_extension(".bin"), own / "Disc 1 (audio).bin");
    auto sheet = readBytes(cue("plain"));
    std::string text(sheet.begin(), sheet.end());
    text.replace(text.find("plain.bin"), 9, "Disc 1 (audio).bin");
    std::ofstream(own / "Album.cue", std::ios::binary) << text;

    auto toc = CdImageDrive::readToc(own / "Album.cue");
    ASSERT_TRUE(toc.has_value()) << toc.error().message;
    EXPECT_EQ(*toc, CdImageDrive::readToc(cue("plain")).value());

    ImageRig rig(own / "Album.cue", platform::audio::OutputTarget::waveFile(own / "out.wav", platform::audio::Pacing::Unpaced));
    ASSERT_EQ(rig.str("open cdaudio"), "1");
    rig.str("play cdaudio from 00:02:00 to 00:02:10 notify");
    ASSERT_TRUE(rig.sink->waitForSize(1, std::chrono::seconds(30)));
    rig.str("close cdaudio");
    const auto played = waveData(own / "out.wav");
    const auto bin = readBytes(own / "Disc 1 (audio).bin");
    ASSERT_EQ(played.size(), 10u * kCdBytesPerSector);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), bin.begin()));
}

// What a user without a drive does: SUITE_CDAUDIO_IMAGE names the images, and the programs'
// process-wide device plays them.
TEST_F(Images, TheEnvironmentPointsTheProgramsAtImages) {
    const std::string list = cue("one").string() + ":" + cue("plain").string();
    ::setenv("SUITE_CDAUDIO_IMAGE", list.c_str(), 1);
    ::setenv("SUITE_CDAUDIO_DOOR_MS", "0", 1);
    ::setenv("SUITE_AUDIO_OUT", "null-unpaced", 1);
    MciSystem& mci = processSystem();
    std::string answer;
    ASSERT_EQ(mci.sendString("open cdaudio", answer), MCIERR_NO_ERROR);
    ASSERT_EQ(mci.sendString("status cdaudio number of tracks", answer), MCIERR_NO_ERROR);
    EXPECT_EQ(answer, "1");
    ASSERT_EQ(mci.sendString("set cdaudio door open", answer), MCIERR_NO_ERROR);
    ASSERT_EQ(mci.sendString("status cdaudio mode", answer), MCIERR_NO_ERROR);
    EXPECT_EQ(answer, "open");  // SUITE_CDAUDIO_DOOR_MS=0: it stays open
    ASSERT_EQ(mci.sendString("set cdaudio door closed", answer), MCIERR_NO_ERROR);
    ASSERT_EQ(mci.sendString("status cdaudio number of tracks", answer), MCIERR_NO_ERROR);
    EXPECT_EQ(answer, "3");  // the next image of the list
    EXPECT_EQ(processAux().auxGetNumDevs(), 1u);
    ASSERT_EQ(mci.sendString("close cdaudio", answer), MCIERR_NO_ERROR);
}
