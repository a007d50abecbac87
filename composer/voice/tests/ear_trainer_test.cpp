// The ear trainer on the player's manual clock and the recording MIDI device: asking, repeating,
// the hint, answers with the sharp, the judgement by pitch class, the score and the sounds, and
// closing while the note plays.
#include "composer/voice/ear_trainer.h"

#include "composer/voice/tests/trainer_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;
using namespace rukamo_test;

namespace {

// A host that records instead of showing: each message, how often the buttons were enabled, the
// last answer and question names, and the score joined into one string. Tests can therefore
// compare a whole score in one check, and the trainer's posts land in a queue that the tests drain
// themselves.
struct FakeEarHost : EarTrainerHost {
    platform::events::PosterPtr WindowPoster() override { return window; }
    Player* GetPlayer() override { return player; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void EnableButtons() override { ++enables; }
    void ShowAnswerName(const std::string& name) override { answerName = name; }
    void ShowQuestionName(const std::string& name) override { questionName = name; }
    // With ShowScore(5, 2, "40%"), for example, the stored score is "5 2 40%".
    void ShowScore(int q, int c, std::string_view rate) override {
        score = std::to_string(q) + " " + std::to_string(c) + " " + std::string(rate);
    }

    std::shared_ptr<QueuePoster> window = std::make_shared<QueuePoster>();
    Player* player = nullptr;
    std::vector<std::string> messages;
    int enables = 0;
    std::string answerName, questionName, score;
};

class QorEarTrainer : public ::testing::Test, public trainer_test::PlayerOnManualClock {
protected:
    // The host hands the trainer this fixture's player. The pointer is set in the constructor
    // body, so it is set only after every member, the trainer included, has been built.
    QorEarTrainer() { host.player = &player; }

    // Scripted random numbers, used in turn.
    void Script(std::vector<unsigned> values) { script = std::move(values); }
    // Steps the manual clock and, between steps, drains the window's posted messages. Each
    // WM_PLAYEND's wParam goes to OnPlayEnd, and every other message is dropped. The result is
    // true once at least one note end has been delivered before RunClockUntil gives up.
    bool RunNoteToEnd() {
        bool ended = false;
        return RunClockUntil([&] {
            for (const Message& m : host.window->takeAll()) {
                if (m.number != WM_PLAYEND) continue;
                trainer.OnPlayEnd(static_cast<std::uint32_t>(m.wParam));
                ended = true;
            }
            return ended;
        });
    }
    // While the note plays, neither judging nor asking again is allowed. Only after the note end
    // is delivered does the trainer wait for an answer.
    void Ask(EarOctaves octaves = {}, bool blackKeys = false) {
        trainer.OnQuestion(octaves, blackKeys);
        ASSERT_EQ(trainer.GetState(), kEarPlaying);
        EXPECT_FALSE(trainer.CanJudge());
        EXPECT_FALSE(trainer.CanAsk());
        ASSERT_TRUE(RunNoteToEnd());
        ASSERT_EQ(trainer.GetState(), kEarWaiting);
    }

    FakeEarHost host;
    std::vector<std::string> sounds;
    std::vector<unsigned> script;
    // The index of the next scripted value. Once the script is used up, the random source yields
    // 0.
    std::size_t next = 0;
    // The trainer's sounds are logged by name and stopping does nothing. Its random numbers come
    // from the script in turn. It is declared after host, sounds, script and next, so all four
    // exist before it is built.
    EarTrainer trainer{host,
                       {.playToEnd = [this](std::string_view n) { sounds.emplace_back(n); }, .stop = [] {}},
                       [this] { return next < script.size() ? script[next++] : 0u; }};
};

TEST_F(QorEarTrainer, AskRepeatHintAndJudge) {
    Script({4, 0});  // G in "Middle C": 67
    Ask();
    EXPECT_EQ(trainer.QuestionNote(), 67);
    EXPECT_TRUE(trainer.CanJudge());

    // Asking again while waiting replays the same note without a draw. The hint plays 60, and the
    // question sound is heard only on the first asking.
    trainer.OnQuestion({}, false);  // repeats: nothing new is drawn
    ASSERT_TRUE(RunNoteToEnd());
    trainer.OnHint();
    ASSERT_TRUE(RunNoteToEnd());
    EXPECT_EQ(NotesPlayed(), (std::vector<int>{67, 67, 60}));
    EXPECT_EQ(sounds, std::vector<std::string>{"prob.wav"});
    EXPECT_EQ(next, 2u);

    // G is pitch class 7, and the question 67 is 5 × 12 + 7, so the judgement counts it right.
    trainer.OnLetter('G', false);
    EXPECT_EQ(host.answerName, "G");
    trainer.OnJudge();
    EXPECT_EQ(host.score, "1 1 100%");
    EXPECT_EQ(host.questionName, "G");
    EXPECT_EQ(trainer.GetState(), kEarIdle);
    EXPECT_FALSE(trainer.CanJudge());
    EXPECT_EQ(sounds.back(), "pinpon.wav");
    EXPECT_EQ(trainer.Answer(), 7) << "the answer stays after the judgement";
}

// A letter chosen while the box is ticked is named with '#'. Ticking the box after a letter shows
// the raised note's own name instead. B raised gives 12, not 0, so the answer is not wrapped into
// 0..11.
TEST_F(QorEarTrainer, TheSharpBoxRaisesTheAnswerItself) {
    const struct {
        std::vector<std::pair<char, int>> steps;  // letter, or '#' with 1 ticked / 0 cleared
        std::string shown;
        int answer;
    } cases[] = {
        {{{'#', 1}}, "C#", 1},
        {{{'#', 1}, {'B', 1}}, "B#", 12},
        {{{'B', 0}, {'#', 1}}, "C", 12},
        {{{'B', 0}, {'#', 1}, {'#', 0}}, "B", 11},
        {{{'E', 0}, {'#', 1}}, "F", 5},
    };
    for (const auto& c : cases) {
        bool sharp = false;
        // Each case starts from C with the box cleared. The local `sharp` mirrors the box because
        // OnLetter takes its state as an argument.
        trainer.OnLetter('C', false);  // a fresh start
        for (auto [step, ticked] : c.steps) {
            if (step == '#') {
                sharp = ticked != 0;
                trainer.OnSharp(sharp);
            } else {
                trainer.OnLetter(step, sharp);
            }
        }
        EXPECT_EQ(host.answerName, c.shown) << c.shown;
        EXPECT_EQ(trainer.Answer(), c.answer) << c.shown;
    }
}

// B# is 12, and 12 and 60 are both pitch class 0, so the first answer is right. Two right out of
// five makes 40%. "ganba.wav" follows the third wrong answer in this run.
TEST_F(QorEarTrainer, ScoreRateAndTheEncouragement) {
    // Questions: C (60) three times, then E (64) twice; answers B#, D, D, D, E.
    Script({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0});
    const struct {
        char letter;
        bool sharp;
        bool right;
    } answers[] = {{'B', true, true}, {'D', false, false}, {'D', false, false}, {'D', false, false}, {'E', false, true}};
    for (const auto& a : answers) {
        Ask();
        trainer.OnLetter(a.letter, a.sharp);
        trainer.OnJudge();
    }
    EXPECT_EQ(host.score, "5 2 40%");
    EXPECT_EQ(sounds, (std::vector<std::string>{"prob.wav", "pinpon.wav", "prob.wav", "buu.wav", "prob.wav", "buu.wav",
                                                "prob.wav", "buu.wav", "ganba.wav", "prob.wav", "pinpon.wav"}));
}

TEST_F(QorEarTrainer, NoOctaveTickedAsksNothing) {
    trainer.OnQuestion({.upper = false, .middle = false, .lower = false}, true);
    EXPECT_EQ(host.messages, std::vector<std::string>{"音域を指定して下さい。"});
    EXPECT_EQ(trainer.GetState(), kEarIdle);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(NotesPlayed().empty());
}

// After Close, a note end still queued from the stopped note is delivered late on purpose. The
// trainer must stay idle rather than start waiting for an answer.
TEST_F(QorEarTrainer, ClosingWhileTheNotePlaysStopsThePlayer) {
    trainer.OnQuestion({}, false);
    ASSERT_TRUE(player.IsDeviceOpen());
    trainer.Close();
    EXPECT_FALSE(player.IsDeviceOpen());
    // A note-end queued before the stop is not taken for the next one.
    timer.advanceMs(2000);
    for (const Message& m : host.window->takeAll())
        if (m.number == WM_PLAYEND) trainer.OnPlayEnd(static_cast<std::uint32_t>(m.wParam));
    EXPECT_EQ(trainer.GetState(), kEarIdle);
}

}  // namespace
