// A path on disk, kept in CP932 where the programs store paths, leads back to the same entry: a
// name in CP932 bytes on disk keeps its bytes, a UTF-8 name takes its CP932 form.
// The tests type whole paths as they read, so their folders stand where a user could type them.
#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"

#include "platform/testing/file_opens.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace platform::text;

namespace {

const std::string kVoiceCp932 = "\x89\xb9\x90\xba.wav";  // 音声.wav
const std::string kVoiceUtf8 = "音声.wav";
const std::string kSongFolderCp932 = "\x89\xcc";  // 歌
const std::string kSongFolderUtf8 = "歌";
const std::string kWaveDashUtf8 = "〜.wav";  // U+301C, whose CP932 form reads back as U+FF5E

TEST(Cp932Paths, APathOnDiskKeptInCp932LeadsBackToItself) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native() + "/", storedRoot = dir.stored() + "/";
    struct Case {
        const char* what;
        std::string onDisk;  // below the temp folder
        std::string kept;    // below the temp folder, CP932
    } cases[] = {
        {"CP932 bytes on disk stay as they are", kSongFolderCp932 + "/" + kVoiceCp932, kSongFolderCp932 + "/" + kVoiceCp932},
        {"UTF-8 names take their CP932 form", "u " + kSongFolderUtf8 + "/" + kVoiceUtf8, "u " + kSongFolderCp932 + "/" + kVoiceCp932},
        {"a CP932 file in a UTF-8 folder", "m " + kSongFolderUtf8 + "/" + kVoiceCp932, "m " + kSongFolderCp932 + "/" + kVoiceCp932},
        {"ASCII as it is", "plain/a.wav", "plain/a.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(root + c.onDisk, "RIFF");
        const std::optional<std::string> kept = cp932PathOf(root + c.onDisk);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, storedRoot + c.kept);
        EXPECT_EQ(cp932PathOnDisk(*kept), root + c.onDisk);
    }
}

TEST(Cp932Paths, APathWithoutAFormThatLeadsBackHasNone) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native() + "/", storedRoot = dir.stored() + "/";
    // Hangul has no CP932 form.
    EXPECT_EQ(cp932PathOf(root + "\xed\x95\x9c.wav"), std::nullopt);
    // The wave dash (U+301C) and the double vertical line (U+2016) share their CP932 codes with
    // the fullwidth tilde and the parallel sign, which those codes read as: such a form led to
    // another name.
    for (const char* name : {"\xe3\x80\x9c.wav", "a\xe2\x80\x96" "b/x.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cp932PathOf(root + name), std::nullopt);
    }
    EXPECT_EQ(cp932PathOf(root + "\xef\xbd\x9e.wav"), storedRoot + "\x81\x60.wav");  // the fullwidth tilde
    // The CP932 form of the UTF-8 name would reach its CP932-named twin.
    testsupport::writeFile(root + kVoiceCp932, "RIFF");
    testsupport::writeFile(root + kVoiceUtf8, "RIFF");
    EXPECT_EQ(cp932PathOf(root + kVoiceUtf8), std::nullopt);
    EXPECT_EQ(cp932PathOf(root + kVoiceCp932), storedRoot + kVoiceCp932);
}

// A path kept only to reach its entries again takes each part's CP932 form where it leads back,
// else the entry's own bytes; a part not there reads as its CP932 form.
TEST(Cp932Paths, APathKeptToReachItsEntryAgainKeepsTheBytesOfAPartWhoseFormLeadsElsewhere) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native() + "/", storedRoot = dir.stored() + "/";
    const std::string hangul = "\xed\x95\x9c";  // no CP932 form
    for (const std::string& made : {"c/" + kSongFolderCp932 + "/" + kVoiceCp932, "u/" + kSongFolderUtf8 + "/" + kVoiceUtf8,
                                    "t/" + kVoiceCp932, "t/" + kVoiceUtf8, "n/" + kVoiceCp932, "w/" + kWaveDashUtf8,
                                    "h/" + hangul + "/" + kVoiceCp932})
        testsupport::writeFile(root + made, "RIFF");
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        std::string onDisk;  // below the temp folder
        std::optional<std::string> kept, keptOrFails;  // below the temp folder; NoCp932Form::KeepsItsBytes, ::Fails
    } cases[] = {
        {"CP932 bytes on disk", "c/" + kSongFolderCp932 + "/" + kVoiceCp932, "c/" + kSongFolderCp932 + "/" + kVoiceCp932,
         "c/" + kSongFolderCp932 + "/" + kVoiceCp932},
        {"UTF-8 names", "u/" + kSongFolderUtf8 + "/" + kVoiceUtf8, "u/" + kSongFolderCp932 + "/" + kVoiceCp932,
         "u/" + kSongFolderCp932 + "/" + kVoiceCp932},
        {"a twin takes the CP932 form", "t/" + kVoiceUtf8, "t/" + kVoiceUtf8, "t/" + kVoiceUtf8},
        {"not there: the form, which reaches the twin that reads alike", "n/" + kVoiceUtf8, "n/" + kVoiceCp932, "n/" + kVoiceCp932},
        {"a form that reads back as other text", "w/" + kWaveDashUtf8, "w/" + kWaveDashUtf8, "w/" + kWaveDashUtf8},
        {"not there: the form as it reads", "w/x" + kWaveDashUtf8, "w/x\x81\x60.wav", "w/x\x81\x60.wav"},
        {"no form", "h/" + hangul + "/" + kVoiceCp932, "h/" + hangul + "/" + kVoiceCp932, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kept = cp932PathOrBytesOf(root + c.onDisk, NoCp932Form::KeepsItsBytes);
        ASSERT_TRUE(kept && c.kept);
        EXPECT_EQ(*kept, storedRoot + *c.kept);
        EXPECT_EQ(cp932PathOrBytesOf(root + c.onDisk, NoCp932Form::Fails), c.keptOrFails ? std::optional(storedRoot + *c.keptOrFails) : none);
        const std::size_t slash = c.onDisk.rfind('/') + 1;
        EXPECT_EQ(cp932NameOrBytesOf(root + c.onDisk.substr(0, slash), c.onDisk.substr(slash), NoCp932Form::KeepsItsBytes),
                  c.kept->substr(c.kept->rfind('/') + 1));
        if (std::filesystem::exists(root + c.onDisk)) {
            EXPECT_EQ(cp932PathOnDisk(*kept), root + c.onDisk);
        }
    }
}

// A path as it reads reaches its entry on disk part by part: the UTF-8 name where there is one,
// else the CP932 bytes, else another code of its characters (a name typed as 纊 missed the file
// named in NEC's code, ed 40, and a save made a new one beside it).
TEST(Cp932Paths, APathAsItReadsReachesItsEntryOnDisk) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string hangul = "\xed\x95\x9c";  // no CP932 form
    testsupport::writeFile(root + "/" + kSongFolderCp932 + "/" + kVoiceCp932, "RIFF");
    testsupport::writeFile(root + "/" + hangul + "/" + kVoiceCp932, "RIFF");
    testsupport::writeFile(root + "/u/" + kVoiceUtf8, "RIFF");
    // 纊 in NEC's code and ≒ in NEC's: the converter gives IBM's fa 5c and JIS's 81 e0.
    testsupport::writeFile(root + "/two/\xed\x40.wav", "RIFF");
    testsupport::writeFile(root + "/two/\x87\x90", "RIFF");
    const struct {
        std::string shown, onDisk;
    } cases[] = {
        {root + "/two/纊.wav", root + "/two/\xed\x40.wav"},
        {root + "/two/≒", root + "/two/\x87\x90"},
        {root + "/" + kSongFolderUtf8 + "/" + kVoiceUtf8, root + "/" + kSongFolderCp932 + "/" + kVoiceCp932},
        {root + "/" + hangul + "/" + kVoiceUtf8, root + "/" + hangul + "/" + kVoiceCp932},
        {root + "/u/./" + kVoiceUtf8, root + "/u/" + kVoiceUtf8},
        {root + "/u/missing.wav", ""},
        {root + "/" + hangul + "/" + hangul, ""},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shownPathOnDisk(c.shown), c.onDisk);
    }
}

// A path box filled from a path on disk and edited. Only the names at either end that still read
// as loaded kept their bytes, so a name left untouched between two edits was looked up again by
// its text and reached nothing or its twin; a typed name reached only its UTF-8 entry or the one
// CP932 code the converter gives. Now every name the edit left keeps its bytes, an edited one
// reaches the entry that reads as it does in whatever code, else keeps its kept bytes, else
// stays as typed; a stand-in typed over names nothing.
TEST(Cp932Paths, AnEditedPathKeepsTheNamesLeftAsTheyReadAndFindsTheOthersOnDisk) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string noText = "\xff\xfe", fffd = "\xef\xbf\xbd";
    const std::string kou = "\xed\x40";  // 纊 in NEC's code; the converter gives IBM's fa 5c
    const std::string becauseNec = "\x87\x9a", becauseIbm = "\xfa\x5b";  // ∵, whose first code is 81 e6
    for (const std::string& folder : std::vector<std::string>{
             kSongFolderCp932 + "/" + noText, noText + "/sub", "twins/" + kSongFolderCp932, "twins/" + kSongFolderUtf8, "u",
             "b/" + kou, "two/" + becauseIbm, "two/" + becauseNec, "f/" + noText + "/x", "n/\xfa\x5c", "n/" + kou})
        std::filesystem::create_directories(root + "/" + folder);
    const std::string song = root + "/" + kSongFolderCp932, odd = root + "/" + noText;
    const struct {
        const char* what;
        std::string loaded, typed;
        std::optional<std::string> onDisk;
    } cases[] = {
        {"left as it reads", odd, pathForDisplay(odd), odd},
        {"a folder added", odd, pathForDisplay(odd) + "/sub", odd + "/sub"},
        {"the last folder taken off", odd + "/sub", pathForDisplay(odd), odd},
        {"a part edited to a CP932 folder", odd + "/sub", root + "/" + kSongFolderUtf8 + "/sub", song + "/sub"},
        {"UTF-8 comes first", root + "/u", root + "/twins/" + kSongFolderUtf8, root + "/twins/" + kSongFolderUtf8},
        {"a twin left as it reads keeps its bytes", root + "/twins/" + kSongFolderCp932,
         root + "/twins/" + kSongFolderUtf8 + "/new", root + "/twins/" + kSongFolderCp932 + "/new"},
        {"a folder to be made inside a CP932 one", root + "/u", root + "/" + kSongFolderUtf8 + "/新", song + "/新"},
        {"the end left as it reads keeps its bytes", root + "/u/" + noText,
         root + "/" + kSongFolderUtf8 + "/" + fffd + fffd, song + "/" + noText},
        {"nothing there: the text", odd, root + "/" + kSongFolderUtf8 + "2/" + kVoiceUtf8,
         root + "/" + kSongFolderUtf8 + "2/" + kVoiceUtf8},
        {"nothing loaded", "", root + "/" + kSongFolderUtf8, song},
        {"an untouched middle between two edits", root + "/f/" + noText + "/x", root + "/g/" + fffd + fffd + "/y",
         root + "/g/" + noText + "/y"},
        {"an untouched middle in another code", root + "/a/" + kou + "/b", root + "/c/纊/d", root + "/c/" + kou + "/d"},
        {"an untouched middle with a twin", root + "/m/" + kou + "/x", root + "/n/纊/y", root + "/n/" + kou + "/y"},
        {"a typed name in another code", root + "/u", root + "/b/纊", root + "/b/" + kou},
        {"a typed name in two other codes: the first by bytes", root + "/u", root + "/two/∵", root + "/two/" + becauseNec},
        {"an edited name to be made is its text", song, root + "/" + kSongFolderUtf8 + "2", root + "/" + kSongFolderUtf8 + "2"},
        {"kept stand-ins with a letter typed", odd, pathForDisplay(odd) + "x", odd + "x"},
        {"one of two stand-ins left, a letter typed", odd, root + "/" + fffd + "x", root + "/\xffx"},
        {"a stand-in typed", odd, root + "/" + fffd + fffd + fffd, std::nullopt},
        {"a stand-in in a folder added", odd, pathForDisplay(odd) + "/" + fffd, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editedPath(c.loaded, c.typed, PathBytes::OnDisk), c.onDisk);
    }
}

// The same step over a CP932 path, as the programs' settings keep one. A name with no CP932 form
// typed where nothing is named so was stored as its UTF-8 bytes, which read back as other
// characters (ü as ﾃｼ); a kept lead byte paired with a typed letter.
TEST(Cp932Paths, AnEditedCp932PathKeepsItsBytesAndStoresNothingThatReadsBackOtherwise) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string storedRoot = dir.stored();  // a path typed whole stores the temp folder so too
    const std::string fffd = "\xef\xbf\xbd", note = "\xf0\x9f\x8e\xb5", kou = "\xed\x40";
    for (const std::string& folder : std::vector<std::string>{"tk/\xff", "tk/" + note, "there/ü", "b/" + kou, "utf/テス",
                                                              "twins/テス", "twins/" + toCp932("テス")})
        std::filesystem::create_directories(root + "/" + folder);
    const std::string tk = root + "/tk/";
    const struct {
        const char* what;
        std::string loaded, typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"two edits around a stand-in", tk + "\xff/t.sh", root + "/tkx/" + fffd + "/t.sh2", root + "/tkx/\xff/t.sh2"},
        {"a UTF-8 name kept as its bytes", tk + note + "/", pathForDisplay(tk + note) + "/曲/", tk + note + "/" + toCp932("曲") + "/"},
        {"a UTF-8 folder typed takes its CP932 form", "", root + "/utf/テス/", storedRoot + "/utf/" + toCp932("テス") + "/"},
        {"beside its UTF-8 twin, its own bytes", root + "/utf/", root + "/twins/テス/", root + "/twins/" + toCp932("テス") + "/"},
        {"a typed name in another code", "", root + "/b/纊", storedRoot + "/b/" + kou},
        {"no CP932 form, a folder there", tk, tk + "../there/ü/", tk + "../there/ü/"},
        {"no CP932 form, nothing there", tk, tk + "ü/", std::nullopt},
        {"an emoji, nothing there", tk, tk + note + note + "/", std::nullopt},
        {"a form that reads back otherwise, nothing there", tk, tk + "〜/", std::nullopt},
        {"a kept lead byte with a letter typed after it", tk + "t\x82", tk + "t" + fffd + "x", std::nullopt},
        {"a kept lead byte with a letter typed before it", tk + "t\x82", tk + "tx" + fffd, tk + "tx\x82"},
        // A byte that cannot follow a lead byte leaves it alone, as it reads: a name typed on was
        // refused whatever came after the byte.
        {"a kept lead byte with \".txt\" typed after it", tk + "t\x82", tk + "t" + fffd + ".txt", tk + "t\x82.txt"},
        {"a kept lead byte with a digit typed after it", tk + "t\x82", tk + "t" + fffd + "1", tk + "t\x82" "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editedPath(c.loaded, c.typed, PathBytes::Cp932), c.stored);
    }
}

}  // namespace

// The step matched whole names by how they read before it matched characters, so a name took
// the bytes of another that reads alike (the untouched ≒ took NEC's code from the edited one; a
// typed 歌 took the CP932 bytes of 歌 a level up, where a UTF-8 歌 was there), an edit beside one
// of two stand-in names was refused, and a name moved to another folder kept bytes that read
// there as another name. Now the path's characters are matched as a whole, '/' among them.
TEST(Cp932Paths, AnEditedPathMatchesItsCharactersNotWholeNamesThatReadAlike) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string fffd = "\xef\xbf\xbd";
    const std::string top = root + "/" + kSongFolderCp932;  // 歌 in CP932
    for (const std::string& folder : std::vector<std::string>{"tk/\x87\x90/\x81\xe0", "tk2/\x87\x90/\x81\xe0", "tk2/\x87\x90" "B/\x81\xe0",
                                                              "tk/\xff/\xfe", kSongFolderCp932 + "/twins/" + kSongFolderCp932,
                                                              kSongFolderCp932 + "/twins/" + kSongFolderUtf8, "e/\xc3\xa9"})
        std::filesystem::create_directories(root + "/" + folder);
    const struct {
        const char* what;
        PathBytes kind;
        std::string loaded, typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"B after the first of two ≒, nothing named so", PathBytes::Cp932, root + "/tk/\x87\x90/\x81\xe0/t.sh", root + "/tk/≒B/≒/t.sh",
         root + "/tk/\x87\x90" "B/\x81\xe0/t.sh"},
        {"B after the first of two ≒, a folder named so", PathBytes::Cp932, root + "/tk2/\x87\x90/\x81\xe0/t.sh",
         root + "/tk2/≒B/≒/t.sh", root + "/tk2/\x87\x90" "B/\x81\xe0/t.sh"},
        {"a typed name reads as a name a level up: UTF-8 comes first", PathBytes::OnDisk, top + "/u",
         pathForDisplay(top) + "/twins/" + kSongFolderUtf8, top + "/twins/" + kSongFolderUtf8},
        {"B after the first of two stand-in names", PathBytes::Cp932, root + "/tk/\xff/\xfe/t.sh", root + "/tk/" + fffd + "B/" + fffd + "/t.sh",
         root + "/tk/\xff" "B/\xfe/t.sh"},
        {"B after the second", PathBytes::Cp932, root + "/tk/\xff/\xfe/t.sh", root + "/tk/" + fffd + "/" + fffd + "B/t.sh",
         root + "/tk/\xff/\xfe" "B/t.sh"},
        {"x typed before the first stand-in", PathBytes::OnDisk, root + "/\xff/x\xfe", root + "/x" + fffd + "/x" + fffd,
         root + "/x\xff/x\xfe"},
        {"the '/' between a stand-in and a letter deleted", PathBytes::OnDisk, root + "/\xff/a", root + "/" + fffd + "a", root + "/\xff" "a"},
        {"a name CP932 lacks moved whole to a folder where its bytes read otherwise", PathBytes::Cp932, root + "/e/\xc3\xa9",
         root + "/e/new/é", std::nullopt},
        {"the same name left where it is", PathBytes::Cp932, root + "/e/\xc3\xa9", root + "/e/é/x", root + "/e/\xc3\xa9/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editedPath(c.loaded, c.typed, c.kind), c.stored);
    }
}

// Of two folders that read alike, the first was taken and the next never tried, so a file in
// the other could not be reached by its path as it reads (the file dialog could not open it).
TEST(Cp932Paths, APathAmongTwinsReachesTheTwinThatHoldsTheRest) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string cp932 = toCp932("テス");
    std::filesystem::create_directories(root + "/t/テス");
    testsupport::writeFile(root + "/t/" + cp932 + "/a.txt", "x");
    EXPECT_EQ(shownPathOnDisk(root + "/t/テス/a.txt"), root + "/t/" + cp932 + "/a.txt");
    EXPECT_EQ(shownPathOnDisk(root + "/t/テス"), root + "/t/テス");
    EXPECT_EQ(shownPathOnDisk(root + "/t/テス/b.txt"), "");
    for (const PathBytes kind : {PathBytes::OnDisk, PathBytes::Cp932}) {
        EXPECT_EQ(editedPath(root + "/t", root + "/t/テス/a.txt", kind), root + "/t/" + cp932 + "/a.txt");
    }
    EXPECT_EQ(editedPath(root + "/t", root + "/t/テス/new", PathBytes::OnDisk), root + "/t/テス/new");
}

// A line box takes a paste of 32,767 characters, and the path step went down a call per name:
// 20,000 names ran out of stack and ended the program; tens of thousands took seconds and
// gigabytes; a folder of links back to itself under names that read alike tripled the time with
// each level typed. A path no disk can hold is refused before anything is matched; any other is
// taken at any depth, and a folder reached again at a level is not searched again.
TEST(Cp932Paths, APathNoDiskCanHoldIsRefusedAtOnceAndAnyOtherIsFoundAtAnyDepth) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    std::string aa;
    while (aa.size() < 100000) aa += "/a";
    std::string kanji;
    for (int i = 0; i < 128; ++i) kanji += "曲";
    std::string longest = root;  // 4,096 bytes, names of at most 255
    while (longest.size() < 4096) longest += "/" + std::string(std::min<std::size_t>(255, 4096 - longest.size() - 1), 'n');
    const struct {
        const char* what;
        std::string typed;
        std::optional<PathRefusal> refusal;  // none: taken
    } cases[] = {
        {"20,000 slashes", "/tmp" + std::string(20000, '/'), PathRefusal::TooLong},
        {"100,000 characters of names", aa, PathRefusal::TooLong},
        {"a name of 256 letters", root + "/" + std::string(256, 'n'), PathRefusal::TooLong},
        {"4,097 bytes", longest + "n", PathRefusal::TooLong},
        {"a name of 128 kanji: 256 bytes as stored", root + "/" + kanji, PathRefusal::TooLong},
        // On /tmp, not the test folder: a long temporary folder would take it past 4,096 bytes.
        {"4,000 slashes", "/tmp" + std::string(4000, '/'), std::nullopt},
        {"a name of 255 letters", root + "/" + std::string(255, 'n'), std::nullopt},
        {"4,096 bytes", longest, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PathBytes kind : {PathBytes::OnDisk, PathBytes::Cp932}) {
            const auto stored = editedPathOrRefusal(root, c.typed, kind);
            if (c.refusal) {
                EXPECT_EQ(stored, std::unexpected(*c.refusal));
            } else {
                EXPECT_EQ(stored, c.typed);
            }
        }
    }

    // Three links named ≒ (in JIS's, NEC's and UTF-8's codes), each back to their folder, and 40
    // levels typed below it: 3^40 ways, one folder.
    const std::string loop = root + "/loop";
    std::filesystem::create_directory(loop);
    for (const char* name : {"\x81\xE0", "\x87\x90", "≒"}) std::filesystem::create_directory_symlink(".", loop + "/" + name);
    testsupport::writeFile(loop + "/f", "x");
    std::string levels = loop, stored = loop;
    for (int n = 0; n < 40; ++n) {
        levels += "/≒";
        stored += "/\x81\xE0";  // UTF-8 first, whose CP932 form is JIS's, there too: as the form
    }
    EXPECT_EQ(editedPath(loop, levels + "/f", PathBytes::Cp932), stored + "/f");
    EXPECT_EQ(editedPath(loop, levels + "/none", PathBytes::Cp932), stored + "/none");
    EXPECT_EQ(shownPathOnDisk(levels + "/none"), "");
    EXPECT_FALSE(shownPathOnDisk(levels + "/f").empty());
}

// A box whose file keeps fewer bytes than a disk path may have (a settings field of 246 or 255)
// gave its cap to nobody: a text past it by its bytes, within it by its characters, was looked for
// on disk, folder by folder, and refused after. The step takes the cap and meets it, and the
// disk's limits, by the fewest bytes each character takes however it is stored, before any folder
// is read; a path it finds is held to the cap as stored.
TEST(Cp932Paths, ABoxsOwnCapIsMetByTheFewestBytesItsTextTakesBeforeAnyFolderIsRead) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native(), shown = dir.shown(), stored = dir.stored();
    const std::string fffd = "\xef\xbf\xbd";
    std::filesystem::create_directory(root + "/\x81\x60");  // ～, which "〜" is written as
    std::filesystem::create_directory(root + "/\\");       // \, which "¥" is written as
    {
        SCOPED_TRACE("a path stored at the fewest bytes its text takes fits a cap of its length, and no less");
        const struct {
            const char* what;
            PathBytes kind;
            std::string loaded, typed, stored;
        } cases[] = {
            {"kanji: two bytes each", PathBytes::Cp932, stored, shown + "/曲曲曲", stored + "/\x8b\xc8\x8b\xc8\x8b\xc8"},
            {"half-width kana: one each", PathBytes::Cp932, stored, shown + "/ｿｿｿ", stored + "/\xbf\xbf\xbf"},
            {"a kana and its voiced mark: one character", PathBytes::Cp932, stored, shown + "/か\u3099", stored + "/\x82\xaa"},
            {"a letter CP932 lacks: its UTF-8 bytes", PathBytes::OnDisk, root, shown + "/ééé", root + "/ééé"},
            {"a kept stand-in: the byte it stood for", PathBytes::OnDisk, root + "/\xff", shown + "/" + fffd + "a", root + "/\xff" "a"},
            {"〜 reaching the entry of the code it is written as", PathBytes::OnDisk, root, shown + "/〜", root + "/\x81\x60"},
            {"¥ the same", PathBytes::OnDisk, root, shown + "/¥", root + "/\\"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(editedPathOrRefusal(c.loaded, c.typed, c.kind, {c.stored.size()}), c.stored);
            EXPECT_EQ(editedPathOrRefusal(c.loaded, c.typed, c.kind, {c.stored.size() - 1}), std::unexpected(PathRefusal::OverCap));
        }
    }
    {
        SCOPED_TRACE("past a limit by its bytes, within it by its characters: refused before the folder is listed");
        // Looking ≒ up lists the folder it stands in, for its twins in other codes.
        testsupport::FileOpens opens(root);
        ASSERT_TRUE(opens.active());
        const std::string looked = shown + "/≒/";
        // The temporary folder by its own bytes, which its shown form reaches (歌 as 89 cc, say).
        ASSERT_EQ(editedPathOrRefusal(root, looked + "曲", PathBytes::OnDisk), root + "/≒/曲");
        ASSERT_GT(opens.take(), 0) << "a search lists the folder";
        std::string longName, longPath = looked;
        for (int i = 0; i < 128; ++i) longName += "曲";
        while (codePoints(longPath) < 2100) longPath += longName.substr(0, 3 * 100) + "/";  // 201 bytes each
        const struct {
            const char* what;
            std::string typed;
            PathRefusal why;
            std::size_t cap;  // over the typed text's characters
        } cases[] = {
            {"kanji", "曲", PathRefusal::OverCap, 25},
            {"a letter CP932 lacks", "é", PathRefusal::OverCap, 25},
            {"a character written as a neighbour's code", "〜", PathRefusal::OverCap, 25},
            {"a character of four bytes", "\xf0\x9f\x8e\xb5", PathRefusal::OverCap, 25},
            {"a name of 128 kanji", longName, PathRefusal::TooLong, kMostPathBytes},
            {"a path of 4,096 bytes of kanji", longPath, PathRefusal::TooLong, kMostPathBytes},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::string typed = c.typed;
            if (codePoints(typed) == 1)
                for (int i = 1; i < 50; ++i) typed += c.typed;
            typed = looked + typed;
            const PathCap cap{std::min(codePoints(typed) + c.cap, kMostPathBytes)};
            for (const PathBytes kind : {PathBytes::OnDisk, PathBytes::Cp932}) {
                EXPECT_EQ(editedPathOrRefusal(kind == PathBytes::OnDisk ? root : stored, typed, kind, cap), std::unexpected(c.why));
                EXPECT_EQ(opens.take(), 0);
            }
        }
    }
    if (const auto form = cp932PathOf(root)) {
        SCOPED_TRACE("a box of paths on disk that keeps their CP932 form: its cap counts that form");
        const std::string typed = shown + "/曲曲曲曲", onDisk = root + "/曲曲曲曲";
        const std::size_t bytes = form->size() + 1 + 8;
        EXPECT_EQ(editedPathOrRefusal(root, typed, PathBytes::OnDisk, {bytes, PathCap::Of::Cp932Form}), onDisk);
        EXPECT_EQ(editedPathOrRefusal(root, typed, PathBytes::OnDisk, {bytes - 1, PathCap::Of::Cp932Form}),
                  std::unexpected(PathRefusal::OverCap));
        EXPECT_EQ(editedPathOrRefusal(root, typed, PathBytes::OnDisk, {bytes}), std::unexpected(PathRefusal::OverCap));
    }
    {
        SCOPED_TRACE("a folder box whose file keeps the folder without its final '/': that '/' does not count");
        const std::string typed = shown + "/曲曲", kept = stored + "/\x8b\xc8\x8b\xc8";
        const PathCap free{kept.size(), PathCap::Of::Path, PathCap::FinalSlash::Free};
        EXPECT_EQ(editedPathOrRefusal(stored, typed + "/", PathBytes::Cp932, free), kept + "/");
        EXPECT_EQ(editedPathOrRefusal(stored, typed, PathBytes::Cp932, free), kept);
        EXPECT_EQ(editedPathOrRefusal(stored, typed + "/", PathBytes::Cp932, {kept.size()}), std::unexpected(PathRefusal::OverCap));
        const PathCap lessFree{kept.size() - 1, PathCap::Of::Path, PathCap::FinalSlash::Free};
        EXPECT_EQ(editedPathOrRefusal(stored, typed + "/", PathBytes::Cp932, lessFree), std::unexpected(PathRefusal::OverCap));
        EXPECT_TRUE(free.holds(kept + "/"));
        EXPECT_FALSE(free.holds(kept + "//"));
        EXPECT_FALSE(lessFree.holds(kept + "/"));
    }
}

// Where the edit could have kept either of two characters that read alike, it kept the first,
// and the path it stored was not there: one of two ≒ (NEC's and JIS's codes) deleted with its
// '/', one of two stand-in names deleted, two stand-in names with their letters typed over
// crosswise. Of the alike characters the edit could have kept, the one under which the path is
// there wins, as it does for a typed name; where none is, the first.
TEST(Cp932Paths, AKeptCharacterAmongAlikeOnesTakesTheBytesUnderWhichThePathIsThere) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string fffd = "\xef\xbf\xbd";
    for (const std::string& file : std::vector<std::string>{"tk/\x87\x90/\x81\xe0/t.sh", "tk/\x81\xe0/t.sh", "sb/\xff/\xfe/t.sh",
                                                            "sb/\xfe/t.sh", "sw/\xff" "a/\xfe" "b/x", "sw/\xfe" "b/\xff" "a/x"})
        testsupport::writeFile(root + "/" + file, "x");
    const struct {
        const char* what;
        std::string loaded, typed, stored;
    } cases[] = {
        {"the first ≒ and its '/' deleted", root + "/tk/\x87\x90/\x81\xe0/t.sh", root + "/tk/≒/t.sh", root + "/tk/\x81\xe0/t.sh"},
        {"the same, nothing there", root + "/tk/\x87\x90/\x81\xe0/t.sh", root + "/tk/≒/u.sh", root + "/tk/\x87\x90/u.sh"},
        {"the first stand-in name deleted", root + "/sb/\xff/\xfe/t.sh", root + "/sb/" + fffd + "/t.sh", root + "/sb/\xfe/t.sh"},
        {"two stand-in names, their letters swapped", root + "/sw/\xff" "a/\xfe" "b/x", root + "/sw/" + fffd + "b/" + fffd + "a/x",
         root + "/sw/\xfe" "b/\xff" "a/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PathBytes kind : {PathBytes::OnDisk, PathBytes::Cp932}) EXPECT_EQ(editedPath(c.loaded, c.typed, kind), c.stored);
    }
}

// A name the edit left whole kept its own bytes under an edited folder even where that folder
// holds only its twin: ≒.mid in JIS's code (81 e0) moved under a folder typed over as 〜, which
// holds it only in NEC's (87 90), was stored as a path to nothing. Of the entries that read as
// the kept name, the one under which the path is there wins, its own bytes first.
TEST(Cp932Paths, ANameLeftWholeUnderAnEditedFolderTakesTheTwinThatIsThere) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string jis = "\x81\xe0.mid", nec = "\x87\x90.mid", utf8 = "≒.mid", dash = "\xe3\x80\x9c";  // 〜 in UTF-8
    for (const std::string& file : std::vector<std::string>{"nec/\x95\x5c/" + jis, "nec/〜/" + nec, "both/〜/" + jis, "both/〜/" + nec,
                                                            "utf/〜/" + utf8})
        testsupport::writeFile(root + "/" + file, "x");
    std::filesystem::create_directories(root + "/none/〜");
    const struct {
        const char* what;
        std::string folder;
        std::string onDisk, cp932;  // the name stored under the folder typed, in a path of each kind
    } cases[] = {
        {"only NEC's code there", "nec", nec, nec},
        {"both there: its own", "both", jis, jis},
        {"only the UTF-8 name there", "utf", utf8, jis},  // a CP932 path reaches it by its CP932 form
        {"nothing there: its own", "none", jis, jis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string loaded = root + "/" + c.folder + "/\x95\x5c/" + jis, typed = root + "/" + c.folder + "/〜/≒.mid";
        const std::string under = root + "/" + c.folder + "/" + dash + "/";
        EXPECT_EQ(editedPath(loaded, typed, PathBytes::OnDisk), under + c.onDisk);
        EXPECT_EQ(editedPath(loaded, typed, PathBytes::Cp932), under + c.cp932);
    }
}

// A folder whose name ends in a lead byte (which pairs with nothing there) deleted with the stand-
// in name after it: the stand-in left was taken for the lead byte's, which then paired with ".",
// and the path was refused. A lone lead byte is kept only where it still ends its name.
TEST(Cp932Paths, AStandInLeftWhereANameEndingInALeadByteWasDeletedKeepsItsOwnBytes) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    for (const PathBytes kind : {PathBytes::OnDisk, PathBytes::Cp932}) {
        EXPECT_EQ(editedPath(root + "/none/a\x81/\xff.dat", root + "/none/\xef\xbf\xbd.dat", kind), root + "/none/\xff.dat");
        EXPECT_EQ(editedPath(root + "/none/a\x81/\xff.dat", root + "/none/a\xef\xbf\xbd", kind), root + "/none/a\x81");
    }
}

// A name typed or pasted in decomposed form (か and a combining voiced mark) reaches the entry of
// its own bytes first, so a file named so is found; else the entries its composed form names.
TEST(Cp932Paths, ADecomposedNameReachesItsOwnEntryFirstThenTheComposedForms) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string decomposed = "か\u3099", composed = "が";
    for (const std::string& file : std::vector<std::string>{"d/" + decomposed, "d/" + composed, "c/\x82\xaa", "u/" + composed})
        testsupport::writeFile(root + "/" + file, "x");
    EXPECT_EQ(shownPathOnDisk(root + "/d/" + decomposed), root + "/d/" + decomposed);
    EXPECT_EQ(shownPathOnDisk(root + "/c/" + decomposed), root + "/c/\x82\xaa");
    EXPECT_EQ(shownPathOnDisk(root + "/u/" + decomposed), root + "/u/" + composed);
    EXPECT_EQ(editedPath(root, root + "/d/" + decomposed, PathBytes::OnDisk), root + "/d/" + decomposed);
    EXPECT_EQ(editedPath(root, root + "/c/" + decomposed, PathBytes::OnDisk), root + "/c/\x82\xaa");
    EXPECT_EQ(editedPath(root, root + "/c/" + decomposed, PathBytes::Cp932), root + "/c/\x82\xaa");
    EXPECT_EQ(editedPath(root, root + "/new/" + decomposed, PathBytes::Cp932), root + "/new/\x82\xaa");
    EXPECT_EQ(editedPath(root, root + "/new/" + decomposed, PathBytes::OnDisk), root + "/new/" + decomposed);
}

// A box refusing a path says why: a stand-in rewritten, a kept byte that would pair with the
// character typed after it (nothing was rewritten there), a name CP932 cannot hold, or a path no
// disk holds.
TEST(Cp932Paths, ARefusedPathSaysWhy) {
    testsupport::TempDir dir(testsupport::typableTempFolder());
    const std::string root = dir.path().native();
    const std::string fffd = "\xef\xbf\xbd";
    const struct {
        const char* what;
        PathBytes kind;
        std::string loaded, typed;
        PathRefusal why;
    } cases[] = {
        {"a stand-in typed", PathBytes::OnDisk, root + "/\xff", root + "/" + fffd + fffd, PathRefusal::StandInTyped},
        {"a letter typed after a lone lead byte", PathBytes::OnDisk, root + "/g/\x89/y", root + "/g/" + fffd + "a/y",
         PathRefusal::KeptBytePairs},
        {"the same in a CP932 path", PathBytes::Cp932, root + "/t\x82", root + "/t" + fffd + "x", PathRefusal::KeptBytePairs},
        {"no CP932 form", PathBytes::Cp932, root + "/", root + "/ü/", PathRefusal::CannotHold},
        {"no CP932 form beside a kept stand-in", PathBytes::OnDisk, root + "/\xff", root + "/" + fffd + "ü", PathRefusal::CannotHold},
        {"a name of 300 letters", PathBytes::OnDisk, root, root + "/" + std::string(300, 'x'), PathRefusal::TooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(editedPathOrRefusal(c.loaded, c.typed, c.kind), std::unexpected(c.why)) << c.what;
}
