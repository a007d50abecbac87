// When the main frame's Play and Tools commands are enabled, by player state, humming mode,
// the active child window, the project and the line clipboard.
#include "composer/app/frame_rules.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Starts from FrameStatus's defaults and changes only what makes a score window with a view
// active, holding `lines` lines; the rows below then change one more field each.
FrameStatus score(int lines) {
    FrameStatus s;
    s.child = ActiveChild::Score;
    s.hasActiveView = true;
    s.activeDocumentLines = lines;
    return s;
}

// The seven expected answers, in the order the test checks them: CanPlay, CanStop,
// CanUsePlayerSettings, CanPracticeVocals, CanToggleHumming, CanChooseWaveDevice and
// IsScoreWindowActive.
struct FrameCase {
    const char* name;
    FrameStatus status;
    bool play, stop, settings, practice, humming, wave, scoreActive;
};

// Takes the status by value, so each lambda changes its own copy. Captureless lambdas convert to
// this function pointer.
FrameStatus with(FrameStatus s, void (*change)(FrameStatus&)) {
    change(s);
    return s;
}

// Each row names a state and its seven answers. For example, "minimised score" differs from "score
// with lines" only in play and scoreActive, both false, and "score without lines" loses only play.
const FrameCase kFrameCases[] = {
    {"no child window", FrameStatus{}, false, false, true, false, false, true, false},
    {"score with lines", score(5), true, false, true, false, true, true, true},
    {"score without lines", score(0), false, false, true, false, true, true, true},
    {"minimised score", with(score(5), [](FrameStatus& s) { s.childMinimised = true; }), false, false, true, false, true,
     true, false},
    {"playing", with(score(5), [](FrameStatus& s) { s.playerIdle = false; }), false, true, false, false, false, false,
     true},
    {"humming mode", with(score(5), [](FrameStatus& s) { s.hummingMode = true; }), false, false, true, false, true, true,
     true},
    {"humming window busy", with(score(5), [](FrameStatus& s) { s.hummingWindowIdle = false; }), true, false, true, false,
     true, false, true},
    {"clipboard holds lines", with(score(5), [](FrameStatus& s) { s.clipboardLines = 3; }), true, false, true, true, true,
     true, true},
    {"clipboard while playing", with(score(5), [](FrameStatus& s) {
         // With lines in the clipboard and the player busy, practice stays off as in "playing":
         // the clipboard enables it only while the player is idle.
         s.clipboardLines = 3;
         s.playerIdle = false;
     }),
     false, true, false, false, false, false, true},
    {"clipboard without a child", with(FrameStatus{}, [](FrameStatus& s) { s.clipboardLines = 1; }), false, false, true,
     true, false, true, false},
    {"mixer with a project", with(FrameStatus{}, [](FrameStatus& s) {
         // With the mixer active, play follows projectOpen rather than a document's lines, as the
         // next row, without a project, shows.
         s.child = ActiveChild::Mixer;
         s.projectOpen = true;
     }),
     true, false, true, false, false, true, false},
    {"mixer without a project", with(FrameStatus{}, [](FrameStatus& s) { s.child = ActiveChild::Mixer; }), false, false,
     true, false, false, true, false},
    {"minimised mixer", with(FrameStatus{}, [](FrameStatus& s) {
         s.child = ActiveChild::Mixer;
         s.projectOpen = true;
         s.childMinimised = true;
     }),
     false, false, true, false, false, true, false},
    {"humming mode with the player busy", with(score(5), [](FrameStatus& s) {
         // Unlike "playing", the humming toggle stays enabled here while the player is busy.
         s.hummingMode = true;
         s.playerIdle = false;
     }),
     false, true, false, false, true, false, true},
};

}  // namespace

// SCOPED_TRACE puts the row's name on every failed expectation inside the loop.
TEST(QorFrameRules, CommandsByPlayerClipboardAndActiveWindow) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanPlay(c.status), c.play);
        EXPECT_EQ(CanStop(c.status), c.stop);
        EXPECT_EQ(CanUsePlayerSettings(c.status), c.settings);
        EXPECT_EQ(CanPracticeVocals(c.status), c.practice);
        EXPECT_EQ(CanToggleHumming(c.status), c.humming);
        EXPECT_EQ(CanChooseWaveDevice(c.status), c.wave);
        EXPECT_EQ(IsScoreWindowActive(c.status), c.scoreActive);
    }
}

TEST(QorFrameRules, ExportNeedsAProjectAndAnIdlePlayer) {
    struct Case {
        bool idle, project, expected;
    };
    // Of the four combinations, only an idle player with an open project allows the export.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}}) {
        FrameStatus s;
        s.playerIdle = c.idle;
        s.projectOpen = c.project;
        EXPECT_EQ(CanExportMidiFile(s), c.expected) << c.idle << c.project;
    }
}
