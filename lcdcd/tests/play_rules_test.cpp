// The play modes: the rule table itself, and the modes and programmes played through on the
// manual clock.

#include "lcdcd/play_rules.h"
#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;
using Strings = std::vector<std::string>;

// One row of the rule table: the player state playRule sees (mode, Play_State, Cur_Pos, an
// optional programme, the disc's track count and Stop_Flag), the track the head is on, and the
// PlayStep it must return. The what strings pair mode 1 with normal, 2 with single, 3 with repeat
// 1, 4 with repeat all and 5 with random.
struct Case {
    const char* what;
    int mode, playState, pos;
    std::vector<int> programme;  // empty: the disc order
    int discTracks, head, stopFlag;
    PlayStep want;
};

TEST(PlayRule, Table) {
    using A = PlayAction;
    // Programme rows count positions in the programme. In "moved on to 7", Cur_Pos 2 is the second
    // 3 of {3, 3, 7} and the head has gone on to 4, while entry 3 holds track 7, so the step jumps
    // to position 3. In "landed on the next entry" the head is already on 5, which is entry 2 of
    // {4, 5}, so position 2 is only marked.
    const Case cases[] = {
        {"normal, disc order, stopped on the last track", 1, 0, 5, {}, 5, 5, 0, {1, A::Halt}},
        {"normal, disc order, follows the head", 1, 2, 2, {}, 5, 3, 0, {3, A::Show}},
        {"normal, disc order, a head on no track", 1, 2, 2, {}, 5, 0, 0, {2, A::Show}},
        {"normal, disc order, after the user's stop", 1, 0, 5, {}, 5, 5, -1, {5, A::Show}},
        {"normal, programme, moved on: next entry elsewhere", 1, 2, 1, {3, 3, 7}, 7, 4, 0, {2, A::Jump}},
        {"normal, programme, moved on to 7", 1, 2, 2, {3, 3, 7}, 7, 4, 0, {3, A::Jump}},
        {"normal, programme, ran out", 1, 0, 3, {3, 3, 7}, 7, 7, 0, {1, A::Halt}},
        {"normal, programme, on its track", 1, 2, 1, {3, 3, 7}, 7, 3, 0, {1, A::Show}},
        {"normal, programme, after the user's stop", 1, 2, 1, {3, 3, 7}, 7, 4, -1, {1, A::Show}},
        {"normal, programme, landed on the next entry", 1, 2, 1, {4, 5}, 7, 5, 0, {2, A::Mark}},
        {"normal, programme, last entry moved on", 1, 2, 2, {4, 5}, 7, 6, 0, {1, A::Halt}},
        {"single, entered a later track", 2, 2, 1, {3, 5}, 7, 4, 0, {1, A::Halt}},
        {"single, stopped at the end", 2, 0, 2, {3, 5}, 7, 5, 0, {2, A::Halt}},
        {"single, disc order, disc end", 2, 0, 1, {}, 1, 1, 0, {1, A::Halt}},
        {"single, on its track", 2, 2, 1, {3, 5}, 7, 3, 0, {1, A::Show}},
        {"repeat 1, moved on", 3, 2, 2, {}, 5, 3, 0, {2, A::Jump}},
        {"repeat 1, moved on after a stop", 3, 2, 2, {}, 5, 3, -1, {2, A::Jump}},
        {"repeat 1, stopped by the user", 3, 0, 2, {}, 5, 2, -1, {2, A::Show}},
        {"repeat all, disc order, end", 4, 0, 5, {}, 5, 5, 0, {1, A::Jump}},
        {"repeat all, disc order, follows", 4, 2, 1, {}, 5, 2, 0, {2, A::Show}},
        {"repeat all, programme wraps", 4, 2, 2, {3, 3}, 7, 4, 0, {1, A::Jump}},
        {"repeat all, programme lands", 4, 2, 1, {4, 5}, 7, 5, 0, {2, A::Mark}},
        {"random, moved on", 5, 2, 1, {}, 4, 2, 0, {3, A::Jump, true}},
        {"random, playing its track", 5, 2, 1, {}, 4, 1, 0, {1, A::Show}},
        {"random, at the end", 5, 0, 4, {}, 4, 4, 0, {3, A::Jump, true}},
    };
    for (const Case& c : cases) {
        CdPlayerState st;
        // Column 0 is the disc order: position i holds track i for every i up to kMaxTracks, and
        // List_Count[0] then limits it to the disc's tracks.
        for (int i = 0; i <= kMaxTracks; ++i) st.List_Track[static_cast<std::size_t>(i)][0] = static_cast<std::int16_t>(i);
        st.List_Count[0] = static_cast<std::int16_t>(c.discTracks);
        // A programme goes into list 1 from index 1 and Cur_List 1 puts it in force; disc-order
        // rows leave Cur_List untouched.
        if (!c.programme.empty()) {
            st.Cur_List = 1;
            st.List_Count[1] = static_cast<std::int16_t>(c.programme.size());
            for (std::size_t i = 0; i < c.programme.size(); ++i) st.List_Track[i + 1][1] = static_cast<std::int16_t>(c.programme[i]);
        }
        st.Play_Mode = static_cast<std::int16_t>(c.mode);
        st.Play_State = static_cast<std::int16_t>(c.playState);
        st.Cur_Pos = static_cast<std::int16_t>(c.pos);
        st.Stop_Flag = static_cast<std::int16_t>(c.stopFlag);
        // The random source always answers 0.5, so the random rows that expect position 3 repeat;
        // the row's text names a failing case.
        EXPECT_EQ(playRule(st, c.head, [] { return 0.5; }), c.want) << c.what;
    }
}

// The section name of a disc in memory of tracks of these lengths.
std::string discKey(const std::vector<double>& seconds) {
    // Frames are summed track by track, then packed as minutes + seconds × 256 + frames × 65536 at
    // 75 frames a second: 1050 frames are 0 minutes, 14 seconds and 0 frames, giving "3584".
    int frames = 0;
    for (double s : seconds) frames += cdFrames(s);
    return std::to_string(frames / 4500 + (frames / 75 % 60) * 256 + (frames % 75) * 65536);
}

// The plays and stops the deck sent.
Strings transport(Strings sent) {
    // Status queries and seeks are dropped, keeping only the commands that start or stop the
    // sound.
    Strings out;
    for (auto& s : sent)
        if (s.starts_with("play") || s == "stop cdaudio") out.push_back(s);
    return out;
}

const std::vector<double> kSeven(7, 2.0);

// P1 holds the programme as two-digit track numbers and PROGMODE=1 puts it in force at start;
// extra goes into the same section.
Rig programmeRig(const std::string& p1, const char* extra = "") {
    return Rig(memoryDisc(kSeven), {.ini = "[" + discKey(kSeven) + "]\r\nP1=" + p1 + "\r\nPROGMODE=1\r\n" + extra});
}

TEST(PlayModes, ProgrammeRepeatsATrackThenJumpsAndHalts) {
    Rig rig = programmeRig("030307");
    rig.start();
    EXPECT_EQ(rig.st().Cur_List, 1);
    EXPECT_EQ(rig.view.programme, "PROGRAM-1");
    EXPECT_TRUE(rig.view.keys[Key::P1].pressed);
    EXPECT_FALSE(rig.view.keys[Key::P2].enabled);
    EXPECT_EQ(rig.view.buttons[0].caption, "03");
    rig.take();
    rig.click(Key::Play);
    rig.run(12000);
    // Each entry is played from its own start, the second 3 included, and after 7 the programme
    // has run out, so the deck stops and goes back to the first entry.
    EXPECT_EQ(transport(rig.take()), (Strings{"play cdaudio from 3:00:00:00", "stop cdaudio", "play cdaudio from 3:00:00:00",
                                              "stop cdaudio", "play cdaudio from 7:00:00:00", "stop cdaudio"}));
    EXPECT_EQ(rig.st().Cur_Pos, 1);
    EXPECT_EQ(rig.st().Stop_Flag, -1);
    EXPECT_EQ(rig.view.state, "STOP");
    EXPECT_FALSE(rig.view.keys[Key::Play].pressed);
}

TEST(PlayModes, AProgrammeWhoseNextEntryFollowsIsOnlyMarked) {
    Rig rig = programmeRig("0405");
    rig.start();
    rig.click(Key::Play);
    rig.take();
    rig.run(2200);  // track 4 ends, the drive goes on into track 5
    EXPECT_EQ(rig.st().Cur_Pos, 2);
    EXPECT_TRUE(transport(rig.take()).empty()) << "no command: the drive is already there";
    EXPECT_EQ(rig.view.digits[S_I_01], 5);
    EXPECT_TRUE(rig.view.buttons[1].lit);
}

TEST(PlayModes, DiscOrderNormalEndsStoppedOnTrackOne) {
    Rig rig(memoryDisc({2, 2}));
    rig.start();
    rig.click(Key::Play);
    rig.run(6000);
    EXPECT_EQ(rig.st().Cur_Pos, 1);
    EXPECT_EQ(rig.st().Play_State, 0);
    const Strings sent = rig.take();
    EXPECT_EQ(transport(sent), (Strings{"play cdaudio from 1:00:00:00", "stop cdaudio"})) << "the drive ran through by itself";
    // The halt at the disc's end seeks back to track 1, as the table's "stopped on the last track"
    // row returns position 1 with Halt.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "seek cdaudio to 1"), sent.end());
    for (const Key k : {Key::Play, Key::Pause}) {
        EXPECT_TRUE(rig.view.keys[k].enabled);
        EXPECT_FALSE(rig.view.keys[k].pressed);
    }
}

TEST(PlayModes, RepeatAllWrapsToTrackOne) {
    Rig rig(memoryDisc({2, 2}));
    rig.start();
    rig.click(Key::ReA);
    rig.click(Key::Play);
    rig.take();
    rig.run(5500);
    // After the last track the repeat stops the drive and starts track 1 again, which is the Jump
    // of the "repeat all, disc order, end" row.
    EXPECT_EQ(transport(rig.take()), (Strings{"stop cdaudio", "play cdaudio from 1:00:00:00"}));
    EXPECT_EQ(rig.view.state, "PLAY");
}

TEST(PlayModes, AOneTrackDiscHaltsAtTheFirstTick) {
    Rig rig(memoryDisc({2}));
    rig.start();
    rig.take();
    rig.run(300);
    // The first tick polls mode and position, and on the lone track the halt sends stop and a seek
    // to track 1.
    EXPECT_EQ(rig.take(), (Strings{"status cdaudio mode", "status cdaudio position", "stop cdaudio", "seek cdaudio to 1"}));
    EXPECT_EQ(rig.st().Stop_Flag, -1);
}

TEST(PlayModes, RepeatOneRestartsTheTrackUntilStopped) {
    Rig rig(memoryDisc({2, 2, 2}));
    rig.start();
    rig.click(Key::Re1);
    rig.click(Key::Play);
    rig.take();
    rig.run(2400);
    // Repeat 1 restarts track 1 rather than letting the drive run on into track 2.
    EXPECT_EQ(transport(rig.take()), (Strings{"stop cdaudio", "play cdaudio from 1:00:00:00"}));
    rig.run(1500);
    rig.click(Key::Stop);
    rig.take();
    rig.run(5000);
    EXPECT_TRUE(transport(rig.take()).empty()) << "after Stop nothing restarts";
}

TEST(PlayModes, ProgrammeKeysToggleTheListInForce) {
    // There is no PROGMODE here, so the disc order is in force at start and only the P1 key turns
    // the programme on.
    Rig rig(memoryDisc(kSeven), {.ini = "[" + discKey(kSeven) + "]\r\nP1=0205\r\n"});
    rig.start();
    EXPECT_TRUE(rig.view.keys[Key::P1].enabled);
    EXPECT_FALSE(rig.view.keys[Key::P2].enabled);
    rig.click(Key::P1);
    EXPECT_EQ(rig.st().Cur_List, 1);
    EXPECT_EQ(rig.view.programme, "PROGRAM-1");
    EXPECT_EQ(rig.view.digits[S_I_01], 2);
    // Turning the programme on seeks to its first entry, track 2.
    EXPECT_EQ(rig.take().back(), "seek cdaudio to 2");
    rig.click(Key::P1);
    EXPECT_EQ(rig.st().Cur_List, 0);
    EXPECT_EQ(rig.view.programme, "");
    EXPECT_FALSE(rig.view.keys[Key::P1].pressed);
    // Back in disc order the position returns to 1 and the buttons show the disc's tracks.
    EXPECT_EQ(rig.st().Cur_Pos, 1);
    EXPECT_EQ(rig.view.buttons[6].caption, "07") << "the disc order on the buttons";
    // Programme 2 is empty: its key stays off, and a press would leave the disc order.
    rig.deck->toolbarClick(Key::P2, true);
    EXPECT_EQ(rig.st().Cur_List, 0);
}

}  // namespace
