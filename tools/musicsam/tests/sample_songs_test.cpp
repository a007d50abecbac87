// The sample songs the build compiles into <data>/musicsam: on a fresh install the first sample
// album lists them, the open dialog starts in their folder, and each plays, with the shipped
// voices, for a short while and audibly.

#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"
#include "synth/app/album_store.h"
#include "synth/engine.h"
#include "synth/player_settings.h"
#include "synth/song_loader.h"
#include "synth/tests/sox_stat.h"
#include "synth/tests/wave_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

fs::path dataFolder() { return testsupport::buildDir() / "share" / "kvxwin"; }

// The songs the source tree holds, by the name their compiled file has.
std::set<std::string> sourceSongs() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(testsupport::sourceDir() / "tools/musicsam/songs"))
        if (entry.path().extension() == ".mml") names.insert(entry.path().stem().string() + ".fm");
    return names;
}

// Both sample albums were empty on a fresh install and the open dialog's folder did not exist.
TEST(SampleSongs, FirstAlbumListsEverySongAndTheOpenDialogFolderExists) {
    testsupport::TempDir dir;
    synth::app::AlbumStore store;
    synth::app::buildStartupAlbums(store, dataFolder(), dir / "album.txt", 0);
    const synth::app::Album* album = store.album(0);
    ASSERT_NE(album, nullptr);
    std::set<std::string> listed;
    for (const std::string& path : album->files) {
        EXPECT_EQ(fs::path(path).parent_path(), dataFolder() / "musicsam");
        listed.insert(fs::path(path).filename().string());
    }
    EXPECT_EQ(listed, sourceSongs());
    EXPECT_GE(listed.size(), 3u);
    EXPECT_EQ(album->currentFile, 0);
    EXPECT_TRUE(fs::is_directory(synth::PlayerSettings::defaults(dataFolder().string()).openFolder));
}

TEST(SampleSongs, EachSongHasATitleAndPlaysAudiblyForAShortWhile) {
    const std::string data = dataFolder().string();
    for (const std::string& name : sourceSongs()) {
        SCOPED_TRACE(name);
        auto loaded = synth::load_song(dataFolder() / "musicsam" / name, data + "/pcm*", data);
        ASSERT_TRUE(loaded) << loaded.error().message;
        EXPECT_NE(loaded->titleLine(), "Title : None");
        synth::Engine engine;
        ASSERT_TRUE(engine.start(*loaded, {0, 2, 1}));
        testsupport::TempDir dir;
        const std::string wave = dir.str("song.wav");
        const std::size_t frames = synth::testing::renderToWave(engine, wave, 1000);
        const double seconds = static_cast<double>(frames) / 44100;
        EXPECT_GT(seconds, 5);
        EXPECT_LT(seconds, 40) << "the song ends by itself";
        const std::string stat = synth::testing::soxStatText(wave);
        EXPECT_GT(synth::testing::soxStat(stat, "RMS\\s+amplitude"), 0.01) << stat;
        EXPECT_LT(std::max(-synth::testing::soxStat(stat, "Minimum amplitude"),
                           synth::testing::soxStat(stat, "Maximum amplitude")),
                  0.9)
            << stat;
    }
}

}  // namespace
