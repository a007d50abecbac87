// The lyric timing dialog's work over the player on the manual clock: marking lines while the
// song plays, saving the times (read back by Python's configparser), check mode, the dialog's
// own transport and seeking, and the questions and refusals.

#include "lyriccd/timing.h"
#include "lyric_test_support.h"
#include "platform/text/cp932.h"

#include <deque>

namespace {

using namespace zeltest;
using platform::text::toCp932;

struct RecordingTimingView final : TimingView {
    void setTime(const std::string& t) override { time = t; }
    void setLine(const std::string& t) override { line = t; }
    void setMode(const std::string& t) override { mode = t; }
    void selectSong(int i) override { selected = i; }
    bool confirm(const std::string& text, MessageIcon) override {
        asked.push_back(text);
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void inform(const std::string& text, MessageIcon) override { told.push_back(text); }
    void end() override { ended = true; }

    std::string time, line, mode;
    int selected = -1;
    std::vector<std::string> asked, told;
    std::deque<bool> answers;
    bool ended = false;
};

// The times of track `t` as Python's configparser reads them.
std::string storedTimes(const fs::path& file, int t) { return sectionAsRead(file, "時刻_" + std::to_string(t)); }

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rig::Options o;
        o.workdir = dir / "work";
        rig = std::make_unique<Rig>(std::make_shared<mci::CdMemoryDisc>(mci::CdMemoryDisc::audioToc({1500, 750})), o);
        rig->start();
        ASSERT_EQ(rig->st().disc_present, 1);
        ASSERT_TRUE(rig->player->discFile().change([](platform::profile::Profile& p) {
            for (int i = 1; i <= 4; ++i)
                (void)p.setString(disc_keys::linesSection(1), std::to_string(i), toCp932("行" + std::to_string(i)));
            (void)p.setString(disc_keys::linesSection(2), "1", toCp932("二曲目"));
        }));
        ASSERT_TRUE(rig->player->beginTiming());
        session = std::make_unique<TimingSession>(rig->player->discFile(), 2, rig->player->trackSeconds(), *rig->player,
                                                  view, rig->player->timerHost());
        rig->player->setTiming(session.get());
        ASSERT_TRUE(session->start());
    }
    void TearDown() override {
        if (rig->player->state().device_fault == 0) rig->player->endTiming();
    }
    fs::path file() const { return rig->player->discFile().path(); }

    TempDir dir;
    std::unique_ptr<Rig> rig;
    RecordingTimingView view;
    std::unique_ptr<TimingSession> session;
};

TEST_F(TimingTest, MarksWhilePlayingAreSavedAsWholeSeconds) {
    EXPECT_EQ(view.time, "00:00");
    EXPECT_EQ(view.mode, "ﾀｲﾐﾝｸﾞ設定");
    session->play();
    EXPECT_EQ(session->line(), 1);  // line 1 is marked at 0 at once
    EXPECT_EQ(view.line, "行1");
    rig->run(3400);
    session->mark();
    EXPECT_EQ(view.line, "行2");
    rig->run(4500);
    session->mark();
    EXPECT_EQ(view.time, "00:07");
    EXPECT_TRUE(session->dirty());

    // Saving and leaving are refused while playing.
    session->save();
    EXPECT_FALSE(session->leave());
    EXPECT_EQ(view.told, (std::vector<std::string>{"CD再生中は、保存できません", "CD再生中は、終了できません"}));
    session->stop();
    EXPECT_EQ(view.time, "00:00");
    EXPECT_EQ(view.line, " ");
    session->save();
    EXPECT_EQ(view.asked.back(), "歌詞表示ﾀｲﾐﾝｸﾞをﾌｧｲﾙに保存してよろしいですか?");
    EXPECT_EQ(storedTimes(file(), 1), "1=0,2=3,3=7");
    EXPECT_FALSE(session->dirty());
    EXPECT_TRUE(session->leave());
    EXPECT_FALSE(rig->timers.running(kTimerTiming));
}

// Marks taken over older times can leave a later line starting before an earlier one.
TEST_F(TimingTest, OutOfOrderTimesAreRaisedAndKeysBeyondTheLastAreDeleted) {
    ASSERT_TRUE(rig->player->discFile().change([](platform::profile::Profile& p) {
        for (int i = 1; i <= 8; ++i) {
            (void)p.setInt(disc_keys::timesSection(1), std::to_string(i), i - 1);
            (void)p.setString(disc_keys::linesSection(1), std::to_string(i), "x" + std::to_string(i));
        }
    }));
    session->songChosen(0);  // loads the eight times
    ASSERT_EQ(session->times()[8], 7u);
    session->play();
    rig->run(6200);
    session->mark();  // line 2 at 6, after the older times of lines 3 to 6
    session->stop();
    session->save();
    EXPECT_EQ(storedTimes(file(), 1), "1=0,2=6,3=6,4=6,5=6,6=6,7=6,8=7");

    // Five times saved where eight were stored: keys 6 to 8 go.
    ASSERT_TRUE(rig->player->discFile().change([](platform::profile::Profile& p) {
        for (int i = 6; i <= 8; ++i) p.removeKey(disc_keys::linesSection(1), std::to_string(i));
    }));
    session->songChosen(1);
    session->songChosen(0);
    ASSERT_EQ(session->times()[5], 6u);
    ASSERT_EQ(session->times()[6], static_cast<std::uint32_t>(kMissingInt));
    session->save();
    EXPECT_EQ(storedTimes(file(), 1), "1=0,2=6,3=6,4=6,5=6");
}

// A backward seek shows the line of the time it reaches, so the next mark follows it.
TEST_F(TimingTest, SeekingBackShowsTheEarlierLineAndPlayResumesASecondAfterRelease) {
    session->play();
    rig->run(6200);
    session->mark();  // line 2 at 6
    session->seekPress(false);
    EXPECT_EQ(rig->count(mci::MCI_STOP), 1);  // playback stops while seeking
    rig->run(400);    // one second per 100 ms: 0:02
    EXPECT_EQ(view.time, "00:02");
    EXPECT_EQ(view.line, "行1");
    session->seekRelease();
    const auto plays = rig->plays().size();
    rig->run(900);
    EXPECT_EQ(rig->plays().size(), plays);
    rig->run(200);
    ASSERT_EQ(rig->plays().size(), plays + 1);
    EXPECT_EQ(rig->plays().back().from, tmsf(1, 0, 2));
    session->mark();  // line 2 again, at 2
    EXPECT_EQ(session->times()[2], 2u);
}

TEST_F(TimingTest, CheckModeFollowsTheTimesAndTheMarkWorksOnlyBeforeTheFirstLine) {
    ASSERT_TRUE(rig->player->discFile().change([](platform::profile::Profile& p) {
        for (int i = 1; i <= 4; ++i) (void)p.setInt(disc_keys::timesSection(1), std::to_string(i), 2 * (i - 1));
    }));
    session->songChosen(0);
    session->toggleMode();
    EXPECT_EQ(view.mode, "確認");
    session->play();  // marks line 1 at once: no line was shown
    EXPECT_EQ(session->line(), 1);
    rig->run(2600);
    EXPECT_EQ(view.line, "行2");  // follows the times
    session->mark();  // a line is shown: nothing
    EXPECT_EQ(session->line(), 2);
    EXPECT_FALSE(session->dirty());
    // Back in record mode the next mark records the following line; past the last nothing.
    session->toggleMode();
    session->mark();
    EXPECT_EQ(session->line(), 3);
    EXPECT_EQ(session->times()[3], 2u);
    EXPECT_TRUE(session->dirty());
    rig->run(4000);
    EXPECT_EQ(view.line, "行3");  // record mode does not follow the times
    session->mark();
    session->mark();
    EXPECT_EQ(session->line(), 4);
    EXPECT_EQ(view.line, "行4");
}

TEST_F(TimingTest, FastForwardToTheEndStopsAtTheStart) {
    session->play();
    session->seekPress(true);
    rig->run(25000);
    EXPECT_FALSE(session->playing());
    EXPECT_EQ(view.time, "00:00");
    session->seekRelease();
    EXPECT_TRUE(session->leave());
}

TEST_F(TimingTest, TheEndOfTheSongEndsTheDialogsPlayback) {
    session->songChosen(1);
    session->play();
    rig->run(11000);
    EXPECT_FALSE(session->playing());
    EXPECT_EQ(view.time, "00:00");
    EXPECT_EQ(session->line(), 0);
}

TEST_F(TimingTest, UnsavedTimesAreAskedForAndAFailedSaveKeepsThem) {
    session->play();
    rig->run(1200);
    session->mark();
    session->songChosen(1);  // refused while playing
    EXPECT_EQ(view.selected, 0);
    session->stop();
    view.answers = {false};
    session->songChosen(1);
    EXPECT_EQ(view.asked.back(), "変更した歌詞表示ﾀｲﾐﾝｸﾞを保存していません。\n保存しなくて良いですか?");
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(session->track(), 1);
    view.answers = {false};
    EXPECT_FALSE(session->leave());

    // The file cannot be replaced: the times stay unsaved and leaving asks again.
    const std::string before = readFile(file());
    withTinyFileSizeLimit([&] { session->save(); });
    EXPECT_EQ(view.told.back(), "ﾀｲﾄﾙや歌詞のﾌｧｲﾙに書き込めません。\n" + platform::text::pathForDisplay(file()));
    EXPECT_TRUE(session->dirty());
    EXPECT_EQ(readFile(file()), before);
    view.answers = {true};
    EXPECT_TRUE(session->leave());
}

}  // namespace

namespace {

// Told to end, the program closed the dialog through "終了", which is refused while the dialog
// plays and asks about unsaved times. Abandoning asks nothing and tells nothing: the disc and
// the dialog's timer stop, and the marks taken are not written.
TEST_F(TimingTest, AbandoningStopsTheDiscAsksNothingAndWritesNothing) {
    session->play();
    rig->run(1200);
    session->mark();
    ASSERT_TRUE(session->dirty());
    const std::string before = readFile(file());
    const int stops = rig->count(mci::MCI_STOP);
    session->abandon();
    EXPECT_EQ(rig->count(mci::MCI_STOP), stops + 1);
    EXPECT_FALSE(session->playing());
    EXPECT_FALSE(rig->timers.running(kTimerTiming));
    EXPECT_TRUE(view.asked.empty());
    EXPECT_TRUE(view.told.empty());
    EXPECT_EQ(readFile(file()), before);
    rig->run(2000);
    EXPECT_EQ(rig->count(mci::MCI_STOP), stops + 1) << "its timer is gone";
}

}  // namespace
