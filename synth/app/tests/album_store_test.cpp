// The album store: reading and writing "album.txt", the store's refusals and editing, and the
// titles of song, MIDI and RCP files made by real tools.

#include "synth/app/album_store.h"
#include "synth/app/tests/fakes.h"

#include "platform/files/files.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "synth/mml/mml_compiler.h"
#include "synth/tests/logged_path.h"

#include <gtest/gtest.h>

using namespace synth;
using namespace synth::app;
using synth::app::testing::RecordingBoxes;

namespace {

struct AlbumsSeen {
    std::string name;
    std::vector<std::string> files;
    friend bool operator==(const AlbumsSeen&, const AlbumsSeen&) = default;
};

std::ostream& operator<<(std::ostream& os, const AlbumsSeen& a) {
    os << "[" << a.name << "]";
    for (const auto& f : a.files) os << " '" << f << "'";
    return os;
}

// Two stand-ins for the sample albums, then the file's albums.
std::vector<AlbumsSeen> readThrough(std::string_view file) {
    AlbumStore store;
    store.album_add("sample");
    store.album_add("korg");
    readAlbumText(file, store);
    std::vector<AlbumsSeen> out;
    for (int k = 0; k < store.count(); ++k) out.push_back({store.album(k)->name, store.album(k)->files});
    return out;
}

}  // namespace

TEST(KvxAlbumFile, ReadsAsTheReaderSplitsIt) {
    const std::string longName(300, 'n');
    const struct {
        const char* what;
        std::string file;
        std::vector<AlbumsSeen> albums;
    } cases[] = {
        {"header, path, empty line, header",
         "[A]\r\n/x/a.fm\r\n\r\n[B]\r\n",
         {{"sample", {}}, {"korg", {}}, {"A", {"/x/a.fm"}}, {"B", {}}}},
        {"a header over 256 characters is cut; the rest of its line is a path",
         "[" + longName + "]\r\n",
         {{"sample", {}}, {"korg", {}}, {std::string(256, 'n'), {std::string(44, 'n') + "]"}}}},
        {"'[' inside a file line drops what comes before it and starts an album",
         "[A]\r\n/x/a[B]\r\n/y.fm\r\n",
         {{"sample", {}}, {"korg", {}}, {"A", {}}, {"B", {"/y.fm"}}}},
        {"a file line before any header joins the last sample album",
         "/early.fm\r\n[A]\r\n",
         {{"sample", {}}, {"korg", {"/early.fm"}}, {"A", {}}}},
        {"leading spaces stay on the first line after a header only",
         "[A]\r\n  /one.fm\r\n  /two.fm\r\n",
         {{"sample", {}}, {"korg", {}}, {"A", {"  /one.fm", "/two.fm"}}}},
        {"inner spaces, bare LF line ends, no end of line at the end",
         "[My Album]\n/a b/c.fm\n/d.mid",
         {{"sample", {}}, {"korg", {}}, {"My Album", {"/a b/c.fm", "/d.mid"}}}},
        {"an empty file", "", {{"sample", {}}, {"korg", {}}}},
        {"a header cut by the end of the file", "[Unfinished", {{"sample", {}}, {"korg", {}}, {"Unfinished", {}}}},
        // "データ" holds "ー" (0x81 0x5B), "ゾウ" "ゾ" (0x83 0x5D), "ユーザー" two of "ー": the
        // second byte of a character is no bracket.
        {"brackets as second bytes of double-byte characters",
         "[\x83\x66\x81\x5B\x83\x5E]\r\n/home/\x83\x86\x81\x5B\x83\x55\x81\x5B/a.fm\r\n[\x83\x5D\x83\x45]\r\n",
         {{"sample", {}}, {"korg", {}}, {"データ", {"/home/ユーザー/a.fm"}}, {"ゾウ", {}}}},
        {"a header is cut at 256 bytes before a character that would pass them",
         "[" + std::string(255, 'n') + "\x83\x5D]\r\n",
         {{"sample", {}}, {"korg", {}}, {std::string(255, 'n'), {"ゾ]"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(readThrough(c.file), c.albums) << c.what;
}

TEST(KvxAlbumFile, JapaneseAlbumsRoundTripAsCp932WithCrLf) {
    testsupport::TempDir dir;
    AlbumStore store;
    store.album_add("sample");
    store.album_add("korg");
    store.album_add("ドライブ用の曲");
    store.album_add_file(2, "/home/ゆうざ/音楽/夜明け.fm");
    store.album_add_file(2, "/home/ゆうざ/ﾃﾞｰﾀ/表.mid");  // '表' has the trail byte 0x5C
    store.album_add("空のアルバム");
    const auto path = dir.path() / "album.txt";
    ASSERT_TRUE(saveAlbumFile(path, store));

    // Python's codec reads what we wrote.
    const auto py = testsupport::runTool(
        {"/usr/bin/python3", "-c",
         "import sys\nd=open(sys.argv[1],'rb').read()\nassert b'\\n' not in d.replace(b'\\r\\n',b'')\n"
         "sys.stdout.buffer.write(repr(d.decode('cp932').split('\\r\\n')).encode())",
         path.string()});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    EXPECT_EQ(py.out, "['[ドライブ用の曲]', '/home/ゆうざ/音楽/夜明け.fm', '/home/ゆうざ/ﾃﾞｰﾀ/表.mid', '', "
                      "'[空のアルバム]', '', '']");

    AlbumStore again;
    buildStartupAlbums(again, dir.path() / "no data", path, 3);
    ASSERT_EQ(again.count(), 4);
    EXPECT_EQ(again.album(2)->name, "ドライブ用の曲");
    EXPECT_EQ(again.album(2)->files, store.album(2)->files);
    EXPECT_EQ(again.album(3)->name, "空のアルバム");
    EXPECT_EQ(again.currentAlbum, 3);
}

TEST(KvxAlbumFile, MissingFileGivesThePlaceholderAndTheCurrentAlbumIsClamped) {
    testsupport::TempDir dir;
    AlbumStore store;
    buildStartupAlbums(store, dir.path(), dir.path() / "album.txt", 9);
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.album(2)->name, kOtherAlbumName);
    EXPECT_EQ(store.currentAlbum, 2);
}

// A store read from a hand-made file can hold what would not read back: a path with leading blanks
// that the 256-album limit moved behind another album's path. Names keep the bytes they were read
// in, whatever they read as.
TEST(KvxAlbumFile, AStoreThatWouldNotReadBackIsNotSavedAndTheOldFileStays) {
    testsupport::TempDir dir;
    // In a folder named in CP932 bytes (歌), which the message names as it reads.
    std::filesystem::create_directory(dir.path() / "\x89\xcc");
    const auto path = dir.path() / "\x89\xcc" / "album.txt";
    const std::string old = "[old]\r\n/a.fm\r\n\r\n";
    std::string past256;
    for (int k = 2; k < AlbumStore::kMaxAlbums; ++k) past256 += "[a" + std::to_string(k) + "]\r\n";
    past256 += "/last.fm\r\n[one too many]\r\n  /leading blanks.fm\r\n";
    {
        const std::string& file = past256;
        platform::files::writeFileAtomic(path, old);
        AlbumStore store;
        store.album_add("sample 1");
        store.album_add("sample 2");
        readAlbumText(file, store);
        ASSERT_TRUE(albumFileRefusal(store));
        const auto saved = saveAlbumFile(path, store);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().text.starts_with("Can not open " + dir.shown("歌/album.txt") + "!\n"))
            << saved.error().text;
        EXPECT_EQ(testsupport::readFile(path), old);
    }

    AlbumStore fine;
    fine.album_add("sample 1");
    fine.album_add("sample 2");
    // "ゼ" (0x83 0x5B) in a name; "褜" in the second of its two codes (0xED 0x41, not 0xFA 0x5D);
    // 0x85 0x40, which no character has, and ff fe, which no code reads.
    readAlbumText("[x\x88\x9F]\r\n/b.fm\r\n[\x83\x5B]\r\n[x\xED\x41]\r\n  /first.fm\r\n/second.fm\r\n"
                  "[x\x85\x40]\r\n[\xFF\xFE]\r\n",
                  fine);
    ASSERT_EQ(fine.count(), 7);
    EXPECT_FALSE(albumFileRefusal(fine));
    ASSERT_TRUE(saveAlbumFile(path, fine));
    EXPECT_EQ(testsupport::readFile(path), "[x\x88\x9F]\r\n/b.fm\r\n\r\n[\x83\x5B]\r\n\r\n[x\xED\x41]\r\n  /first.fm\r\n"
                                          "/second.fm\r\n\r\n[x\x85\x40]\r\n\r\n[\xFF\xFE]\r\n\r\n");
    AlbumStore again;
    again.album_add("sample 1");
    again.album_add("sample 2");
    EXPECT_EQ(loadAlbumFile(path, again), AlbumFileRead::Whole);
    for (int k = 2; k < 7; ++k) {
        EXPECT_EQ(again.album(k)->nameBytes, fine.album(k)->nameBytes);
        EXPECT_EQ(again.album(k)->files, fine.album(k)->files);
    }
}

// A song named in CP932 bytes on disk was refused as holding characters outside Shift-JIS: its
// bytes were converted to CP932 once more. The album file holds them as they are, a UTF-8 name in
// its CP932 form, and each leads back to its file; a song gone from the disk meanwhile does not
// keep the albums from being written. A path without a CP932 form is still refused.
TEST(KvxAlbumFile, PathsAreKeptInCp932AndLeadBackToTheirFiles) {
    testsupport::TempDir dir;
    const std::string root = dir.path().native();
    const std::string cp932Song = root + "/\x89\xcc/\x89\xb9\x90\xba.fm";  // 歌/音声.fm
    const std::string utf8Song = root + "/u 歌/音声.fm";
    for (const std::string& f : {cp932Song, utf8Song}) testsupport::writeFile(f, "song");
    AlbumStore store;
    store.album_add("sample 1");
    store.album_add("sample 2");
    store.album_add("歌");
    for (const std::string& f : {cp932Song, utf8Song}) {
        ASSERT_TRUE(albumFileStorable(store, 2, f)) << f;
        ASSERT_TRUE(store.album_add_file(2, f));
    }
    EXPECT_FALSE(albumFileStorable(store, 2, root + "/\xed\x95\x9c.fm")) << "Hangul has no CP932 form";
    // The wave dash's CP932 code reads back as the fullwidth tilde: kept so, it named another file.
    const std::string waveDash = root + "/\xe3\x80\x9c.fm";
    testsupport::writeFile(waveDash, "song");
    EXPECT_FALSE(albumFileStorable(store, 2, waveDash));
    const auto path = dir.path() / "album.txt";
    ASSERT_TRUE(saveAlbumFile(path, store));
    // Python reads it as CP932 text; the test folder's own name stays in the bytes it is kept in.
    const auto read = testsupport::runTool(
        {"python3", "-c", "import sys\nd = open(sys.argv[1], 'rb').read()\nd.decode('cp932')\nsys.stdout.buffer.write(d)",
         path.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::string storedRoot = platform::text::cp932PathOf(root).value_or("(no CP932 form)");
    EXPECT_EQ(read.out, platform::text::toCp932("[歌]\r\n") + storedRoot + platform::text::toCp932("/歌/音声.fm\r\n") + storedRoot + platform::text::toCp932("/u 歌/音声.fm\r\n\r\n"));
    const std::string written = testsupport::readFile(path);

    AlbumStore again;
    again.album_add("sample 1");
    again.album_add("sample 2");
    EXPECT_EQ(loadAlbumFile(path, again), AlbumFileRead::Whole);
    ASSERT_EQ(again.count(), 3);
    EXPECT_EQ(again.album(2)->files, (std::vector<std::string>{cp932Song, utf8Song}));

    std::filesystem::remove(cp932Song);
    EXPECT_FALSE(albumFileRefusal(store));
    ASSERT_TRUE(saveAlbumFile(path, store));
    EXPECT_EQ(testsupport::readFile(path), written);
}

// Only what the reader would not give back is refused: CP932 has no "é", a '[' starts an album
// in a path line and a ']' ends a name, lines end at CR and LF, and the reader takes 256 bytes.
TEST(KvxAlbumFile, OnlyWhatWouldNotReadBackIsRefused) {
    AlbumStore store;
    store.album_add("sample 1");
    store.album_add("sample 2");
    store.album_add("empty");
    store.album_add("holds one");
    store.album_add_file(3, "/a.fm");
    const std::string folder = "/" + std::string(250, 'd');  // 251 bytes
    const struct {
        std::string path;
        bool first, later;  // storable as an album's first path, and behind another
    } paths[] = {
        {"/home/u/曲/a.fm", true, true},
        {"/home/ユーザー/ミュージック/m.mid", true, true},
        {"/home/ゾウ/ゼロ.fm", true, true},
        {"/home/u/a]b.fm", true, true},
        {folder + "/a.fm", true, true},   // 256 bytes
        {folder + "/ab.fm", false, false},  // 257
        {folder + "/" + "\xE3\x83\xBC.f", true, true},  // 256 with "ー"
        {"/x/Café.mid", false, false},
        {"/x/[1].fm", false, false},
        {"/x/a\nb.fm", false, false},
        {"/x/a\rb.fm", false, false},
        {"/x/\xF0\x9F\x8E\xB5.fm", false, false},
        {"  /blank first.fm", true, false},
        {"/trailing blank.fm ", true, true},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(albumFileStorable(store, 2, p.path), p.first) << p.path;
        EXPECT_EQ(albumFileStorable(store, 3, p.path), p.later) << p.path;
    }
    EXPECT_FALSE(albumFileStorable(store, 9, "/a.fm"));

    for (const char* good : {"お気に入り", "データ", "コーヒー", "ゾウ", "[a", "その他のデータ(名前は変更してね)", " blank", ""})
        EXPECT_TRUE(albumNameBytesStorable(platform::text::toCp932(good))) << good;
    for (const char* bad : {"a]b", "a\nb", "a\rb"}) EXPECT_FALSE(albumNameBytesStorable(bad)) << bad;
    EXPECT_TRUE(albumNameBytesStorable(std::string(256, 'n')));
    EXPECT_FALSE(albumNameBytesStorable(std::string(257, 'n')));
    EXPECT_TRUE(albumNameBytesStorable("\xFF\xFE"));

    // The name dialogs take the first line, cut at 255 CP932 bytes without splitting a character,
    // and keep the bytes of what is left as loaded.
    EXPECT_EQ(albumNameFromEdit("", "first\nsecond"), "first");
    std::string kana;
    for (int i = 0; i < 200; ++i) kana += "あ";
    const auto cut = albumNameFromEdit("", "x" + kana);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 255u);
    EXPECT_EQ(albumNameFromEdit("", kana)->size(), 127u * 2);
    for (const char* bad : {"Café", "\xF0\x9F\x8E\xB5"}) EXPECT_FALSE(albumNameFromEdit("", bad)) << bad;
    EXPECT_EQ(albumNameFromEdit("\xFF\xFE", "\uFFFD\uFFFD\u6B4C"), "\xFF\xFE\x89\xCC");
    EXPECT_FALSE(albumNameFromEdit("\xFF\xFE", "\uFFFD\uFFFD\uFFFD"));  // a stand-in typed
}

// An album file larger than the store: what fits is read, the rest is said once, and the file is
// never written over. One that cannot be read at all gives the placeholder album and is kept too.
TEST(KvxAlbumFile, AFileTheStoreCannotHoldIsSaidOnceAndKept) {
    testsupport::TempDir dir;
    // In a folder named in CP932 bytes (歌), which the box names as it reads.
    std::filesystem::create_directory(dir.path() / "\x89\xcc");
    const auto path = dir.path() / "\x89\xcc" / "album.txt";
    std::string overPool;
    for (int k = 0; k < 4; ++k) {
        overPool += "[big " + std::to_string(k) + "]\r\n";
        for (int f = 0; f < 300; ++f) overPool += "/" + std::string(240, 'p') + "/" + std::to_string(f) + ".fm\r\n";
    }
    std::string overCount;
    for (int k = 0; k < 300; ++k) overCount += "[a" + std::to_string(k) + "]\r\n/a.fm\r\n";
    const struct {
        const char* what;
        std::string file;
        AlbumFileRead read;
        const char* said;
    } cases[] = {
        {"past the pool", overPool, AlbumFileRead::Partly, " のアルバムが入りきらないため、入る分だけを読み込みました"},
        {"past 256 albums", overCount, AlbumFileRead::Partly, " のアルバムが入りきらないため、入る分だけを読み込みました"},
        {"past what is read at all", std::string(std::size_t{5} << 20, 'x'), AlbumFileRead::Unreadable, " を読み込めません"},
    };
    for (const auto& c : cases) {
        platform::files::writeFileAtomic(path, c.file);
        AlbumStore store;
        RecordingBoxes boxes;
        store.boxes = &boxes;
        buildStartupAlbums(store, dir.path(), path, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, "アルバムファイル " + dir.shown("歌/album.txt") + c.said + "\n（このファイルは書き換えません）") << c.what;
        EXPECT_TRUE(store.keepAlbumFile) << c.what;
        if (c.read == AlbumFileRead::Unreadable) {
            ASSERT_EQ(store.count(), 3) << c.what;
            EXPECT_EQ(store.album_name(2), kOtherAlbumName);
        } else {
            EXPECT_GT(store.count(), 3) << c.what;
        }
        // Editing goes on as usual; the file stays as it was.
        store.album_add("new");
        EXPECT_TRUE(saveAlbumFile(path, store)) << c.what;
        EXPECT_EQ(testsupport::readFile(path), c.file) << c.what;
        AlbumStore direct;
        EXPECT_EQ(loadAlbumFile(path, direct), c.read) << c.what;
    }
    std::filesystem::remove(path);
    AlbumStore none;
    EXPECT_EQ(loadAlbumFile(path, none), AlbumFileRead::Missing);
    EXPECT_FALSE(none.keepAlbumFile);
}

// --- the store ---

namespace {

struct KvxAlbumStore : ::testing::Test {
    KvxAlbumStore() {
        store.boxes = &boxes;
        store.album_add("sample");
        store.album_add("korg");
    }
    AlbumStore store;
    RecordingBoxes boxes;
};

}  // namespace

TEST_F(KvxAlbumStore, SampleAlbumsCannotBeRenamedOrDeleted) {
    for (int k : {0, 1}) {
        EXPECT_EQ(store.album_rename(k, "x"), 1);
        EXPECT_EQ(store.album_delete(k), 1);
    }
    EXPECT_EQ(store.album_name(0), "sample");
    EXPECT_EQ(store.count(), 2);
    ASSERT_EQ(boxes.boxes.size(), 4u);
    EXPECT_EQ(boxes.boxes[0].text, "このアルバムはＫＶＸ９５で予約されているので\n名前の変更はできません");
    EXPECT_EQ(boxes.boxes[1].text, "このアルバムはＫＶＸ９５で予約されているので\n削除することはできません");
    EXPECT_EQ(boxes.boxes[1].caption, "確認メッセージ");
}

TEST_F(KvxAlbumStore, The257thAlbumAndAFullPoolAreRefused) {
    for (int k = 2; k < AlbumStore::kMaxAlbums; ++k) ASSERT_TRUE(store.album_add("a" + std::to_string(k)));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(store.album_add("one too many"));
    EXPECT_EQ(store.count(), 256);
    EXPECT_EQ(store.currentAlbum, 255);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "アルバム数が２５６を超えます\nこれ以上追加することはできません");

    // Fill the pool to its last byte: a file one byte too long is refused, one that fits is not.
    const std::size_t room = AlbumStore::kPoolBytes - store.usedBytes();
    const std::string path(200, 'p');  // 201 bytes with its terminator
    for (std::size_t left = room; left >= 2 * 201; left -= 201) ASSERT_TRUE(store.album_add_file(2, path));
    const std::size_t last = AlbumStore::kPoolBytes - store.usedBytes();
    EXPECT_FALSE(store.album_add_file(2, std::string(last, 'q')));
    EXPECT_TRUE(store.album_add_file(2, std::string(last - 1, 'q')));
    EXPECT_EQ(store.usedBytes(), AlbumStore::kPoolBytes);
    EXPECT_EQ(store.album_rename(3, "longer"), 1);  // the rename would not fit either
    EXPECT_EQ(store.album_name(3), "a3");
    EXPECT_EQ(store.album_rename(3, "b"), 0);  // a shorter one does
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[1].text, "アルバムの記録領域がいっぱいです\nこれ以上追加することはできません");
}

TEST_F(KvxAlbumStore, RenamingKeepsTheLaterAlbums) {
    for (const char* n : {"two", "three", "four", "five"}) store.album_add(n);
    store.album_add_file(4, "/four/1.fm");
    store.album_add_file(5, "/five/1.fm");
    store.album_add_file(5, "/five/2.fm");
    for (const char* name : {"a much longer name than before", "x"}) {
        EXPECT_EQ(store.album_rename(3, name), 0);
        EXPECT_EQ(store.album_name(3), name);
        EXPECT_EQ(store.album_name(4), "four");
        EXPECT_EQ(store.album(4)->files, (std::vector<std::string>{"/four/1.fm"}));
        EXPECT_EQ(store.album(5)->files, (std::vector<std::string>{"/five/1.fm", "/five/2.fm"}));
        EXPECT_EQ(store.album(5)->currentFile, 1);
    }
}

TEST_F(KvxAlbumStore, DeletingFilesFromTheFrontEndsWithNone) {
    store.album_add("mine");
    for (const char* f : {"/a.fm", "/b.fm", "/c.fm"}) store.album_add_file(2, f);
    EXPECT_EQ(store.album(2)->currentFile, 2);
    const int expected[] = {1, 0, -1};
    for (int step : expected) {
        store.album_delete_file(2, 0);
        EXPECT_EQ(store.album(2)->currentFile, step);
    }
    EXPECT_TRUE(store.album(2)->files.empty());
    EXPECT_FALSE(store.album_file(2, 0));
}

TEST_F(KvxAlbumStore, DeletingAnAlbumWithFilesAsksFirst) {
    store.album_add("keep");
    store.album_add("full");
    store.album_add_file(3, "/a.fm");
    store.album_add("empty");

    boxes.answers = {false};
    EXPECT_EQ(store.album_delete(3), 1);
    EXPECT_EQ(store.count(), 5);
    boxes.answers = {true};
    EXPECT_EQ(store.album_delete(3), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[0].question);
    EXPECT_EQ(boxes.boxes[0].text, "アルバム内に演奏ファイルが記録されています\nすべて削除してもいいですか？");
    EXPECT_EQ(store.album_name(3), "empty");

    // An empty album goes without a question; deleting the current last album moves the current
    // album onto the new last one, any other leaves it where it was.
    store.currentAlbum = 3;
    EXPECT_EQ(store.album_delete(3), 0);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(store.currentAlbum, 2);
    store.album_add("again");
    store.album_add("more");
    store.currentAlbum = 3;
    EXPECT_EQ(store.album_delete(2), 0);
    EXPECT_EQ(store.currentAlbum, 3);
    EXPECT_EQ(store.album_name(3), "more");
}

// --- titles ---

namespace {

std::vector<std::uint8_t> textBytes(std::string_view s) { return {s.begin(), s.end()}; }

// MIDI files written by mido into `dir`: name -> path.
std::map<std::string, std::filesystem::path> midoFiles(const std::filesystem::path& dir) {
    const char* script = R"(
import sys, mido
d = sys.argv[1]
def save(name, tracks, type=1):
    f = mido.MidiFile(type=type)
    for t in tracks:
        f.tracks.append(mido.MidiTrack(t))
    f.save(d + '/' + name + '.mid')
notes = [mido.Message('program_change', program=5), mido.Message('note_on', note=60, velocity=90),
         mido.Message('note_on', note=60, velocity=0, time=96), mido.Message('pitchwheel', pitch=100)]
save('first', [[mido.MetaMessage('track_name', name='Song A')] + notes], type=0)
save('sysex', [[mido.MetaMessage('set_tempo', tempo=500000), mido.Message('sysex', data=[0x41] * 300),
                mido.Message('control_change', control=7, value=100),
                mido.MetaMessage('track_name', name='After SysEx')] + notes], type=0)
save('none', [notes])
long = ('\u3042' * 150).encode('cp932').decode('latin-1')
save('long', [[mido.MetaMessage('track_name', name=long)] + notes], type=0)
save('second', [[mido.MetaMessage('set_tempo', tempo=500000)], [mido.MetaMessage('track_name', name='Only here')] + notes])
)";
    const auto run = testsupport::runTool({"/usr/bin/python3", "-c", script, dir.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::filesystem::path> out;
    for (const char* n : {"first", "sysex", "none", "long", "second"}) out[n] = dir / (std::string(n) + ".mid");
    return out;
}

// Every shorter piece of a file is read without a fault; a piece cut before the title's end has
// no title.
void eachPrefixIsSafe(const std::vector<std::uint8_t>& bytes, std::optional<std::string> (*title)(std::span<const std::uint8_t>),
                      std::size_t titleEnd) {
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const auto t = title(std::span(bytes.data(), n));
        if (n < titleEnd) {
            EXPECT_FALSE(t) << "cut at " << n;
        }
    }
}

}  // namespace

TEST(KvxTitles, MidiFilesWrittenByMido) {
    testsupport::TempDir dir;
    const auto files = midoFiles(dir.path());
    MessageBuffer msgbuf;
    std::string longTitle;
    for (int i = 0; i < 127; ++i) longTitle += "\x82\xA0";  // 254 bytes: the 128th character would split
    const std::pair<const char*, std::optional<std::string>> expected[] = {
        {"first", "Song A"}, {"sysex", "After SysEx"}, {"none", std::nullopt}, {"long", longTitle}, {"second", std::nullopt},
    };
    // Where each name starts in the file and how long it is there.
    const std::map<std::string, std::pair<std::string, std::size_t>> stored = {
        {"first", {"Song A", 6}}, {"sysex", {"After SysEx", 11}}, {"long", {"\x82\xA0\x82\xA0", 300}}};
    for (const auto& [name, title] : expected) {
        EXPECT_EQ(peek_mid_title(files.at(name), msgbuf), title) << name;
        const auto bytes = testsupport::readBytes(files.at(name));
        std::size_t titleEnd = 0;
        if (const auto it = stored.find(name); it != stored.end())
            titleEnd = std::string(bytes.begin(), bytes.end()).find(it->second.first) + it->second.second;
        eachPrefixIsSafe(bytes, midTitle, titleEnd);
    }
    EXPECT_TRUE(msgbuf.empty());
    EXPECT_EQ(selectedFileTitle(files.at("first").string(), msgbuf), "Song A");
    EXPECT_EQ(selectedFileTitle(files.at("none").string(), msgbuf), "no title");
}

TEST(KvxTitles, SongsFromTheMmlCompiler) {
    testsupport::TempDir dir;
    MessageBuffer log;
    const auto titled = mml::compileMml(textBytes("T120,192\r\nV0,piano\r\n!\x96\xE9\x96\xBE\x82\xAF Dawn\r\nA o4 c4 d8\r\n"),
                                        {}, log);
    const auto untitled = mml::compileMml(textBytes("T120,192\r\nV0,piano\r\nA o4 c4 d8\r\n"), {}, log);
    ASSERT_TRUE(titled && untitled) << log.text();
    testsupport::writeBytes(dir / "t.FM", *titled);
    testsupport::writeBytes(dir / "u.fm", *untitled);
    MessageBuffer msgbuf;
    EXPECT_EQ(peek_fm_title(dir / "t.FM", msgbuf), "\x96\xE9\x96\xBE\x82\xAF Dawn");
    EXPECT_EQ(selectedFileTitle((dir / "t.FM").string(), msgbuf), "夜明け Dawn");
    EXPECT_EQ(selectedFileTitle((dir / "u.fm").string(), msgbuf), "no title");
    const std::size_t offset = (*titled)[11] | (*titled)[12] << 8;
    for (std::size_t n = 0; n < titled->size(); ++n) {
        const auto t = fmTitle(std::span(titled->data(), n));
        if (n <= offset) {
            EXPECT_FALSE(t) << n;
        }
    }
    EXPECT_TRUE(msgbuf.empty());
}

TEST(KvxTitles, RcpHeaders) {
    std::string header = "RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0";
    header.resize(32);
    std::string title = "\x83\x65\x83\x58\x83\x67 song";  // "テスト song", space padded as the sequencer writes it
    title.resize(64, ' ');
    const std::string file = "junk" + header + title + std::string(300, '\0');
    const auto bytes = textBytes(file);
    const auto got = rcpTitle(bytes);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, title.substr(0, 63));
    eachPrefixIsSafe(bytes, rcpTitle, 4 + 32 + 64);
    EXPECT_TRUE(rcpTitle(textBytes(file.substr(0, 4 + 32 + 64))));
    // A NUL ends the title; a double-byte character is never split at 63 bytes.
    std::string nul = header + "abc" + std::string(61, '\0');
    EXPECT_EQ(rcpTitle(textBytes(nul)), "abc");
    std::string split = header + std::string(62, 'a') + "\x83\x65";
    EXPECT_EQ(rcpTitle(textBytes(split)), std::string(62, 'a'));
    EXPECT_FALSE(rcpTitle(textBytes("no signature here")));

    testsupport::TempDir dir;
    testsupport::writeFile(dir / "s.RCP", file);
    MessageBuffer msgbuf;
    EXPECT_EQ(selectedFileTitle((dir / "s.RCP").string(), msgbuf), "テスト song" + std::string(52, ' '));
}

TEST(KvxTitles, OtherFilesHaveNoneAndUnreadableOnesAreLogged) {
    testsupport::TempDir dir;
    MessageBuffer msgbuf;
    // A song's type is read from its name as it reads, in either code, as the sample album
    // finds its songs: the type was taken byte by byte, so the trail byte of a CP932 character
    // (Ｇ, 82 66) passed for the 'f' of "fm".
    const struct {
        const char* name;
        bool song;  // read for a title: a missing one has none
    } names[] = {
        {"x.wav", false},         {"x.txt", false},         {"\x82\x66m", false},  {"\x82\x66M", false},
        {"\x8b\xc8.fm", true},  {"曲.FM", true},          {"\x8b\xc8.mId", true}, {"曲.rcp", true},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        MessageBuffer log;
        EXPECT_EQ(selectedFileTitle((dir / n.name).string(), log), n.song ? "no title" : "");
        EXPECT_EQ(log.empty(), !n.song);
    }
    const auto missing = (dir / "gone.Mid").string();
    EXPECT_EQ(selectedFileTitle(missing, msgbuf), "no title");
    EXPECT_EQ(platform::text::toUtf8(msgbuf.text()), "ERROR! Unable to open " + synth::testing::loggedPath(missing) + "\n");
}
