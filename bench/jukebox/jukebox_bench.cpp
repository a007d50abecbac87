// Loads and orders song lists of 20,000 lines. Run: build/bin/jukebox_bench
// Each case reports the time of one whole operation; the goal is under 50 ms (the list
// editor's automatic add of a 5,000-file folder into a 5,000-line list: under 100 ms; the
// play-list check of 5,000 songs named in another case in a folder of 20,000 files: under 200 ms).

#include "jukebox/list_editor.h"
#include "jukebox/list_line.h"
#include "jukebox/play_order.h"
#include "jukebox/setup_rules.h"
#include "jukebox/song_list.h"
#include "jukebox/text_util.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

constexpr int kLines = 20000;

// Names mix Japanese and ASCII, about one in ten is marked new, feels spread over L M S R,
// and a few lines are malformed.
std::vector<std::string> makeList() {
    std::mt19937 rng(42);
    const std::string kana = platform::text::toCp932("春夏秋冬の歌");
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::string name = (i % 10 == 0 ? "!1 " : "") + kana + " No." + std::to_string(rng() % 100000) +
                           " by Artist" + std::to_string(i % 300);
        std::string path = "/home/user/midi/" + std::to_string(i % 50) + "/song" + std::to_string(i) + ".mid";
        if (i % 1000 == 999) {
            lines.push_back(name + "\t" + path);  // malformed
            continue;
        }
        std::string vol = "+";
        vol += std::to_string(i % 6);
        lines.push_back(jukebox::joinListLine(name, path, vol, std::to_string(rng() % 4)));
    }
    return lines;
}

const std::vector<std::string>& list() {
    static const std::vector<std::string> l = makeList();
    return l;
}

const jukebox::ListText& listText() {
    static const jukebox::ListText t(jukebox::joinCrLf(list()));
    return t;
}

struct TempFolder {
    TempFolder() {
        std::string t = (std::filesystem::temp_directory_path() / "jukebox_bench.XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void LoadListForEditing(benchmark::State& state) {
    TempFolder dir;
    auto file = dir.path / "TONEK.DT0";
    if (!jukebox::writeListFile(file, list())) state.SkipWithError("cannot write the list");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir.path / "TONEK.NG0");  // each load writes its rejects afresh
        state.ResumeTiming();
        jukebox::SongList songs;
        auto report = songs.load(0, file, dir.path / "TONEK.NG0");
        benchmark::DoNotOptimize(songs.size());
        benchmark::DoNotOptimize(report.rejected);
    }
}
BENCHMARK(LoadListForEditing)->Unit(benchmark::kMillisecond);

void ReadListAndBuildOrder(benchmark::State& state) {
    TempFolder dir;
    auto file = dir.path / "TONEK.DT0";
    if (!jukebox::writeListFile(file, list())) state.SkipWithError("cannot write the list");
    const int order = static_cast<int>(state.range(0));
    jukebox::SeededRandom random(7);
    for (auto _ : state) {
        auto lines = jukebox::readListFile(file);
        auto built = jukebox::BuildPlayOrder(0, *lines, jukebox::ListText(), order, random);
        benchmark::DoNotOptimize(built.lines.data());
    }
    state.SetLabel(std::string(jukebox::orderName(order)));
}
BENCHMARK(ReadListAndBuildOrder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A hash of an order's lines and display lines: the same seed must give the same order.
std::string orderHash(const jukebox::PlayOrder& o) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const auto* lines : {&o.lines, &o.display})
        for (const std::string& l : *lines)
            for (char c : l + '\n') h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    char text[40];
    std::snprintf(text, sizeof text, "order %016llx", static_cast<unsigned long long>(h));
    return text;
}

void BuildBothListsRandom(benchmark::State& state) {
    jukebox::SeededRandom first(9);
    const std::string hash = orderHash(jukebox::BuildPlayOrder(2, listText(), listText(), 2, first));
    jukebox::SeededRandom random(9);
    for (auto _ : state) {
        auto built = jukebox::BuildPlayOrder(2, listText(), listText(), 2, random);
        benchmark::DoNotOptimize(built.lines.data());
    }
    state.SetLabel(hash);
}
BENCHMARK(BuildBothListsRandom)->Unit(benchmark::kMillisecond);

void ArtistOrder(benchmark::State& state) {
    jukebox::SeededRandom random(3);
    std::vector<std::string> artists;
    for (int i = 0; i < 20; ++i) artists.push_back("Artist" + std::to_string(i * 7));
    for (auto _ : state) {
        auto built = jukebox::BuildArtistOrder(&listText(), &listText(), artists, 2, random);
        benchmark::DoNotOptimize(built.lines.data());
    }
}
BENCHMARK(ArtistOrder)->Unit(benchmark::kMillisecond);

// The list editor's automatic add: the folder listed, each missing file's title read and its
// line inserted in order, the list written. Half the folder is listed already.
void AutoAddFolder(benchmark::State& state) {
    constexpr int kFiles = 5000;
    TempFolder dir;
    const std::filesystem::path folder = dir.path / "songs";
    std::filesystem::create_directories(folder);
    // A Standard MIDI File head with a track name, as the title reader finds it.
    const std::string head = std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\x14\0\xFF\x03\x08", 26) + "Songname";
    std::vector<std::string> listed;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "Song" + std::to_string(i) + (i % 2 ? ".MID" : ".mid");
        if (!platform::files::writeFileAtomic(folder / name, head)) state.SkipWithError("cannot write a song");
        if (i % 2 == 0) listed.push_back(jukebox::joinListLine("Listed", (folder / name).string(), "+0", "1"));
    }
    for (int i = 0; static_cast<int>(listed.size()) < kFiles; ++i)
        listed.push_back(jukebox::joinListLine("Other", "/elsewhere/song" + std::to_string(i) + ".mid", "+0", "1"));
    const auto file = dir.path / "TONEK.DT0";
    std::size_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!jukebox::writeListFile(file, listed)) state.SkipWithError("cannot write the list");
        jukebox::SongList songs;
        (void)songs.load(0, file, dir.path / "TONEK.NG0");
        state.ResumeTiming();
        auto entries = jukebox::listFolderCounting(folder.string());
        if (!entries) state.SkipWithError("cannot list the folder");
        added = jukebox::addMissingSongs(songs, folder.string(), *entries).added;
        if (!jukebox::saveList(songs, file)) state.SkipWithError("cannot save the list");
    }
    state.SetLabel("added " + std::to_string(added));
}
BENCHMARK(AutoAddFolder)->Unit(benchmark::kMillisecond);

// The set-up's play-list check where every listed name differs in case from its file's (SONG1.MID
// for song1.mid, as a list from an old disk names them): each is found without regard to case.
// It read the whole folder for each song.
void CheckListOfNamesInAnotherCase(benchmark::State& state) {
    constexpr int kFiles = 20000, kSongs = 5000;
    TempFolder dir;
    const std::filesystem::path folder = dir.path / "songs";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) std::ofstream(folder / ("song" + std::to_string(i) + ".mid")) << "MThd";
    std::vector<std::string> lines;
    for (int i = 0; i < kSongs; ++i)
        lines.push_back(jukebox::joinListLine("Song", (folder / ("SONG" + std::to_string(i * 4) + ".MID")).string(), "+0", "1"));
    const auto file = dir.path / "TONEK.DT0";
    if (!jukebox::writeListFile(file, lines)) state.SkipWithError("cannot write the list");
    std::size_t missing = 0;
    for (auto _ : state) missing = jukebox::checkListPaths(file).missing.size();
    state.SetLabel("missing " + std::to_string(missing));
}
BENCHMARK(CheckListOfNamesInAnotherCase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
