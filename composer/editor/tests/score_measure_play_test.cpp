// The measure under the anchor played through the player into the recording MIDI device.
#include "composer/document/tests/player_fixture.h"
#include "composer/editor/tests/score_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qor::score;
using namespace qor::score::testing;

namespace {

// Unlike ScoreFixture, the player, the recording device and the run loop come from PlayerFixture,
// and the editing object is built on the same document, positions and window that the tests set up
// here.
class ScoreMeasurePlay : public qor::testing::PlayerFixture {
protected:
    // Inserts the whole pattern in one call and rebuilds the rows so that anchor positions map
    // onto lines; the modified flag and the window record are left as they are.
    void load(std::string_view pattern) {
        const auto lines = Pattern(pattern);
        doc.AllocLines();
        doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
        window.RebuildRows();
    }
    // Note numbers of the note-ons that reached the device, in order.
    std::vector<int> notesOn() const {
        std::vector<int> out;
        // A note-on with velocity byte 0 counts as a note-off in MIDI, so only velocities above 0
        // give a played note.
        for (const auto& e : events({0x90}))
            if (e.bytes[2] != 0) out.push_back(e.bytes[1]);
        return out;
    }
    std::vector<int> channelsOn() const {
        std::vector<int> out;
        // The status byte's low nibble is the zero-based MIDI channel, so channel ten reads as 9.
        for (const auto& e : events({0x90})) out.push_back(e.bytes[0] & 0x0F);
        return out;
    }

    CQorDoc doc;
    FakeScoreWindow window{doc};
    ScorePositions state;
    UndoRing ring;
    ScoreEditing editing{doc, state, ring, window};
    // Passed both to PlayCurrentMeasure and to runUntilEnd, so playback and its end are posted
    // through the same queue.
    std::shared_ptr<qor::testing::QueuePoster> owner = std::make_shared<qor::testing::QueuePoster>();
};

TEST_F(ScoreMeasurePlay, SendsExactlyTheMeasureUnderTheAnchor) {
    // Notes 60 61 | 62 63 64 | 65 / 66 67
    load("qq|qqq|q/qq");
    state.anchor = state.caret = {0, 4};
    ASSERT_TRUE(editing.PlayCurrentMeasure(player, owner));
    EXPECT_EQ(player.GetPlayerState(), kPlayingEditor);
    EXPECT_EQ(player.Track(0).tempo.load(), 120);
    ASSERT_TRUE(runUntilEnd(*owner).has_value());
    player.OnPlayEnded(player.Generation());
    EXPECT_EQ(notesOn(), (std::vector<int>{62, 63, 64}));
    EXPECT_TRUE(player.IsPlayerIdle());

    // The last row has no bar line: the measure runs to its last line.
    capture->clear();
    state.anchor = state.caret = {1, 0};
    ASSERT_TRUE(editing.PlayCurrentMeasure(player, owner));
    ASSERT_TRUE(runUntilEnd(*owner).has_value());
    player.OnPlayEnded(player.Generation());
    EXPECT_EQ(notesOn(), (std::vector<int>{66, 67}));
}

// A rhythm part goes to track 9, with bank flag 0 and the part's own tempo in place of 120.
TEST_F(ScoreMeasurePlay, ARhythmPartPlaysOnChannelTenWithItsTempo) {
    load("qq|q");
    SongSettings s = doc.GetSettings();
    s.kind = kRhythmSong;
    s.tempo = 150;
    doc.SetSettings(s);
    state.anchor = state.caret = {0, 1};
    ASSERT_TRUE(editing.PlayCurrentMeasure(player, owner));
    EXPECT_EQ(player.Track(9).bankFlag.load(), 0);
    EXPECT_EQ(player.Track(9).tempo.load(), 150);
    ASSERT_TRUE(runUntilEnd(*owner).has_value());
    EXPECT_EQ(notesOn(), (std::vector<int>{60, 61}));
    const auto channels = channelsOn();
    EXPECT_TRUE(std::all_of(channels.begin(), channels.end(), [](int c) { return c == 9; }));
}

TEST_F(ScoreMeasurePlay, NothingPlaysOffANoteOrWhileThePlayerIsBusy) {
    load("qr|q");
    state.anchor = state.caret = {0, 1};  // a rest
    EXPECT_FALSE(editing.PlayCurrentMeasure(player, owner));
    state.anchor = state.caret = {0, 2};  // a bar line
    EXPECT_FALSE(editing.PlayCurrentMeasure(player, owner));
    state.anchor = state.caret = {0, 4};  // the append position
    EXPECT_FALSE(editing.PlayCurrentMeasure(player, owner));
    state.anchor = state.caret = {0, 0};
    player.SetPlayerState(kPlayingWindow);
    EXPECT_FALSE(editing.PlayCurrentMeasure(player, owner));
    // No refused call opens a device.
    EXPECT_TRUE(openedIds.empty());
}

}  // namespace
