/*
 * Tests CQorDoc, a song document that owns a line buffer. The tests cover insert, delete and
 * replace against the 3000-line limit and the spare record after it, tuplet and tie editing with
 * their repairs, the setters and the modified flag, new-song setup, the key, time and hold
 * dialogs, and the close guards. Lines are written and read as short tokens: load fills a document
 * from a token string through parseToken, and dump prints it back through tokenOf, so each edit is
 * a before and after string. ScriptedHost replays fixed dialog answers and records what the
 * document asks of its host.
 */
#include "composer/document/qor_doc.h"

#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;

namespace {

// Lines written as tokens: a letter for the kind (N quarter note, R quarter rest, B bar line 13,
// E bar line 14), an optional tuplet kind digit, an optional position (< first, . inner, > last)
// and an optional tie (( start, - continue). "N3<(" is a quarter note that starts a triplet and a tie.
LineRecord parseToken(const std::string& t) {
    // Starting from InitLine with default settings makes every field that the token does not name
    // equal a default line.
    LineRecord l{};
    InitLine(l, DefaultSongSettings());
    std::size_t i = 0;
    switch (t[i++]) {
    case 'N': l.kindDots = kQuarterNote; NoteSetAdd(60, l.notes); break;
    case 'R': l.kindDots = kQuarterRest; break;
    case 'B': l.kindDots = kBarLine; break;
    case 'E': l.kindDots = kBarLineEndsRow; break;
    default: ADD_FAILURE() << "bad token " << t;
    }
    // A single digit is the tuplet kind, kept in the low bits of tupletTie; the position and tie
    // flags are ORed into the same byte after it.
    if (i < t.size() && t[i] >= '0' && t[i] <= '9') l.tupletTie |= static_cast<std::uint8_t>(t[i++] - '0');
    if (i < t.size()) {
        if (t[i] == '<') { l.tupletTie |= kTupletFirst; ++i; }
        else if (t[i] == '.') { l.tupletTie |= kTupletInner; ++i; }
        else if (t[i] == '>') { l.tupletTie |= kTupletLast; ++i; }
    }
    if (i < t.size()) {
        if (t[i] == '(') { l.tupletTie |= kTieStart; ++i; }
        else if (t[i] == '-') { l.tupletTie |= kTieContinue; ++i; }
    }
    // Leftover characters fail the test instead of being ignored; this includes a tie written
    // before a position, as in "N(<".
    if (i != t.size()) ADD_FAILURE() << "bad token " << t;
    return l;
}

std::string tokenOf(const LineRecord& l) {
    std::string t;
    // Any kind other than the four token kinds prints as ?, so an unexpected kind still shows in a
    // dump.
    switch (LineKindOf(l)) {
    case kQuarterNote: t = "N"; break;
    case kQuarterRest: t = "R"; break;
    case kBarLine: t = "B"; break;
    case kBarLineEndsRow: t = "E"; break;
    default: t = "?"; break;
    }
    if (TupletKind(l)) t += static_cast<char>('0' + TupletKind(l));
    switch (TupletPosition(l)) {
    case kTupletFirst: t += '<'; break;
    case kTupletInner: t += '.'; break;
    case kTupletLast: t += '>'; break;
    default: break;
    }
    if (TieState(l) == kTieStart) t += '(';
    if (TieState(l) == kTieContinue) t += '-';
    // A tie state equal to kTieMask prints !, which no token can write, so it can only appear in a
    // failing dump.
    if (TieState(l) == kTieMask) t += '!';
    return t;
}

void load(CQorDoc& doc, const std::string& lines) {
    // An ASSERT inside a void helper returns only from load; the caller keeps running, and its
    // dump then shows the lines that are missing.
    ASSERT_TRUE(doc.AllocLines());
    std::istringstream in(lines);
    std::string tok;
    int i = 0;
    while (in >> tok) ASSERT_TRUE(doc.InsertLine(i++, parseToken(tok)));
    // Clearing the flag after loading leaves each case to check only what its own edit marks.
    doc.SetModifiedFlag(false);
}

std::string dump(const CQorDoc& doc) {
    std::string out;
    for (int i = 0; i < doc.GetLineCount(); ++i) {
        if (i) out += ' ';
        out += tokenOf(doc.GetLine(i));
    }
    return out;
}

// The tempo serves only as a tag, to tell copied and moved lines apart.
LineRecord quarter(int tempo) {
    LineRecord l{};
    InitLine(l, DefaultSongSettings());
    l.kindDots = kQuarterNote;
    l.tempo = static_cast<std::uint16_t>(tempo);
    return l;
}

// Compares every byte of the record, so a blank slot must equal InitLine's result exactly, not
// just in kind.
bool sameBytes(const LineRecord& a, const LineRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Builds a blank record as the document writes it into freed slots, from the given settings.
LineRecord blankFrom(const SongSettings& s) {
    LineRecord l{};
    InitLine(l, s);
    return l;
}

}  // namespace

TEST(QorDocLimits, InsertLinesStopsAt2999AndInsertLineAt3000) {
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    std::vector<LineRecord> block(2990, quarter(100));
    ASSERT_TRUE(doc.InsertLines(0, block.data(), 2990));
    EXPECT_EQ(doc.GetLineCount(), 2990);

    std::vector<LineRecord> ten(10, quarter(101));
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.InsertLines(5, ten.data(), 10)) << "2990 + 10 reaches 3000";
    EXPECT_EQ(doc.GetLineCount(), 2990);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetLine(5).tempo, 100);

    ASSERT_TRUE(doc.InsertLines(5, ten.data(), 9));
    EXPECT_EQ(doc.GetLineCount(), 2999);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetLine(4).tempo, 100);
    EXPECT_EQ(doc.GetLine(5).tempo, 101);
    EXPECT_EQ(doc.GetLine(13).tempo, 101);
    EXPECT_EQ(doc.GetLine(14).tempo, 100);

    // InsertLine may fill the last slot, reaching 3000 lines, but after that it refuses as well.
    EXPECT_TRUE(doc.InsertLine(2999, quarter(102)));
    EXPECT_EQ(doc.GetLineCount(), 3000);
    EXPECT_EQ(doc.GetLine(2999).tempo, 102);
    EXPECT_FALSE(doc.InsertLine(0, quarter(103)));
    EXPECT_EQ(doc.GetLineCount(), 3000);
    EXPECT_EQ(doc.GetLine(0).tempo, 100);
    // The spare record after a full song is still blank.
    EXPECT_EQ(LineKindOf(doc.GetLines()[3000]), kBlank);
}

TEST(QorDocLimits, InsertLinesMayTakeItsSourceFromTheSameBuffer) {
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.InsertLine(i, quarter(10 + i)));
    ASSERT_TRUE(doc.InsertLines(0, doc.GetLines() + 1, 2));  // copy lines 1..2 to the front
    std::vector<int> tempos;
    for (int i = 0; i < doc.GetLineCount(); ++i) tempos.push_back(doc.GetLine(i).tempo);
    EXPECT_EQ(tempos, (std::vector<int>{11, 12, 10, 11, 12, 13}));
}

TEST(QorDocLimits, RefusedArgumentsChangeNothing) {
    CQorDoc doc;
    LineRecord l = quarter(90);
    // Index 0 on an empty buffer would be allowed, but only after AllocLines; none of the refused
    // calls or empty deletes below marks the song.
    EXPECT_FALSE(doc.InsertLine(0, l)) << "no buffer yet";
    ASSERT_TRUE(doc.AllocLines());
    EXPECT_FALSE(doc.InsertLine(1, l)) << "past the end";
    EXPECT_FALSE(doc.InsertLines(-1, &l, 1));
    EXPECT_FALSE(doc.InsertLines(0, nullptr, 1));
    doc.DeleteLine(0);
    doc.DeleteLines(0, 0);
    doc.DeleteLines(1, 0);
    EXPECT_EQ(doc.GetLineCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST(QorDocLimits, DeletingLeavesBlankRecordsBehind) {
    CQorDoc doc;
    SongSettings s = DefaultSongSettings();
    s.tempo = 77;
    s.velocity = 99;
    // The settings are 77 and 99 before AllocLines, so freed slots must carry these values rather
    // than zeros or defaults.
    doc.SetSettings(s);
    ASSERT_TRUE(doc.AllocLines());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(doc.InsertLine(i, quarter(10 + i)));
    const LineRecord blank = blankFrom(s);

    doc.DeleteLine(4);  // the last line
    EXPECT_EQ(doc.GetLineCount(), 4);
    EXPECT_TRUE(sameBytes(doc.GetLine(4), blank));
    EXPECT_TRUE(sameBytes(doc.GetLine(5), blank));

    doc.DeleteLine(1);
    EXPECT_EQ(doc.GetLineCount(), 3);
    EXPECT_EQ(doc.GetLine(0).tempo, 10);
    EXPECT_EQ(doc.GetLine(1).tempo, 12);
    EXPECT_EQ(doc.GetLine(2).tempo, 13);
    EXPECT_TRUE(sameBytes(doc.GetLine(3), blank));

    // DeleteLines takes an inclusive first and last index: 0 to 1 removes tempos 10 and 12 and
    // leaves 13.
    doc.DeleteLines(0, 1);
    EXPECT_EQ(doc.GetLineCount(), 1);
    EXPECT_EQ(doc.GetLine(0).tempo, 13);
    EXPECT_TRUE(sameBytes(doc.GetLine(1), blank));
    EXPECT_TRUE(sameBytes(doc.GetLine(2), blank));

    // With one line left, 0 to 0 empties the song, and all six records compared, the old live ones
    // among them, are blank.
    doc.DeleteLines(0, 0);
    EXPECT_EQ(doc.GetLineCount(), 0);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(sameBytes(doc.GetLine(i), blank)) << i;
}

TEST(QorDocLimits, DeleteLineOfAFullSong) {
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    std::vector<LineRecord> block(2999, quarter(100));
    ASSERT_TRUE(doc.InsertLines(0, block.data(), 2999));
    ASSERT_TRUE(doc.InsertLine(2999, quarter(101)));
    doc.DeleteLine(0);
    EXPECT_EQ(doc.GetLineCount(), 2999);
    EXPECT_EQ(doc.GetLine(2998).tempo, 101);
    EXPECT_EQ(LineKindOf(doc.GetLine(2999)), kBlank);
}

TEST(QorDocLimits, ReplaceKeepsTheCountAndMarks) {
    CQorDoc doc;
    load(doc, "N N N");
    const LineRecord two[2] = {parseToken("R"), parseToken("B")};
    doc.ReplaceLines(1, 2, two);
    EXPECT_EQ(dump(doc), "N R B");
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    doc.ReplaceLines(0, 0, nullptr);
    EXPECT_TRUE(doc.IsModified()) << "an empty replace still marks the song";
    doc.SetModifiedFlag(false);
    // Start 3000 with count 2 would write past the spare record, so nothing changes.
    doc.ReplaceLines(3000, 2, two);
    EXPECT_FALSE(doc.IsModified()) << "a copy past the buffer is refused";
    doc.ReplaceLine(0, parseToken("E"));
    EXPECT_EQ(dump(doc), "E R B");
}

namespace {

// One row of the edit table: the song before, the edit as a call on the document, the expected
// dump after, and whether the edit sets the modified flag.
struct EditCase {
    const char* name;
    const char* before;
    std::function<void(CQorDoc&)> edit;
    const char* after;
    bool marks;
};

}  // namespace

TEST(QorDocTupletsAndTies, TableOfEditsAndRepairs) {
    // SetTie makes the first note a start and each later note a continuation, stepping over rests;
    // when the range starts with a rest, only continuations are set. Clearing the middle of a
    // chain frees the start, and the next continuation becomes a start only when another follows
    // it. RepairTieAt on a plain bar line acts on the next line, but not on a row-ending one.
    // RepairTieAfter and RepairTieBefore change lines without marking, and RepairTieBefore looks
    // back one note line only.
    const EditCase cases[] = {
        {"tuplet over one line is first only", "N N N N", [](CQorDoc& d) { d.SetTuplet(1, 1, 3); },
         "N N3< N N", true},
        {"tuplet over two lines is first and last", "N N N N", [](CQorDoc& d) { d.SetTuplet(0, 1, 5); },
         "N5< N5> N N", true},
        {"tuplet covers rests and bar lines, ties stay", "N( B N- R", [](CQorDoc& d) { d.SetTuplet(0, 3, 3); },
         "N3<( B3. N3.- R3>", true},
        {"tuplet kind 2 is refused", "N N", [](CQorDoc& d) { d.SetTuplet(0, 1, 2); }, "N N", false},
        {"clear tuplet keeps ties", "N3<( N3.- N3> N", [](CQorDoc& d) { d.ClearTuplet(0, 1); },
         "N( N- N3> N", true},
        {"break at an inner line", "N N3< N3. N3> N", [](CQorDoc& d) { d.BreakTupletAt(2); }, "N N N N N", true},
        {"break at the first line", "N N3< N3. N3> N", [](CQorDoc& d) { d.BreakTupletAt(1); }, "N N N N N", true},
        {"break without a last line leaves the rest", "N3< N3. N3.", [](CQorDoc& d) { d.BreakTupletAt(1); },
         "N N3. N3.", true},
        {"break around a cut group", "N3< N3. N3. N3> N", [](CQorDoc& d) { d.BreakTupletsAround(1, 2); },
         "N N3. N3. N N", true},
        {"break around from line 0 looks only after", "N3< N3> N", [](CQorDoc& d) { d.BreakTupletsAround(0, 0); },
         "N3< N N", true},
        {"break around a whole group changes nothing", "N N3< N3> N",
         [](CQorDoc& d) { d.BreakTupletsAround(1, 2); }, "N N3< N3> N", true},
        {"break around at the end of the song", "N3< N3.", [](CQorDoc& d) { d.BreakTupletsAround(2, 2); },
         "N N", true},
        {"clear forward stops at the last line", "N3< N3. N3> N3< N3>",
         [](CQorDoc& d) { d.ClearTupletForward(1); }, "N3< N N N3< N3>", true},
        {"clear backward stops at the first line", "N3< N3> N3< N3. N3>",
         [](CQorDoc& d) { d.ClearTupletBackward(3); }, "N3< N3> N N N3>", true},
        {"tie marks the first line and continues", "N N R N", [](CQorDoc& d) { d.SetTie(0, 3); }, "N( N- R N-",
         true},
        {"tie over a range that starts with a rest", "R N N", [](CQorDoc& d) { d.SetTie(0, 2); }, "R N- N-", true},
        {"clear the middle of a chain that goes on", "N( N- N- N-", [](CQorDoc& d) { d.ClearTie(1, 1); },
         "N N N( N-", true},
        {"clear the middle when the next note is free", "N( N- N- N", [](CQorDoc& d) { d.ClearTie(1, 1); },
         "N N N N", true},
        {"clear the middle when no note follows", "N( N- N-", [](CQorDoc& d) { d.ClearTie(1, 1); }, "N N N-",
         true},
        {"repairs step over rests and bar lines", "N( B N- R N-", [](CQorDoc& d) { d.ClearTie(2, 2); },
         "N B N R N-", true},
        {"repair at a bar line acts on the next line", "N( B N- N", [](CQorDoc& d) { d.RepairTieAt(1); },
         "N B N N", true},
        {"repair at a row-ending bar line does not move", "N( E N-", [](CQorDoc& d) { d.RepairTieAt(1); },
         "N( E N-", false},
        {"repair at a free note changes nothing", "N N", [](CQorDoc& d) { d.RepairTieAt(0); }, "N N", false},
        {"repair inside a chain splits it", "N( N- N- N-", [](CQorDoc& d) { d.RepairTieAt(1); }, "N N N( N-",
         true},
        {"repair after does not mark", "N N- N-", [](CQorDoc& d) { d.RepairTieAfter(0); }, "N N( N-", false},
        {"repair before does not mark", "N( R B", [](CQorDoc& d) { d.RepairTieBefore(2); }, "N R B", false},
        {"repair before looks at one note line only", "N( N- R", [](CQorDoc& d) { d.RepairTieBefore(2); },
         "N( N- R", false},
    };
    // Each case builds a fresh document, so no state carries between rows, and the case name
    // labels each failure.
    for (const auto& c : cases) {
        CQorDoc doc;
        load(doc, c.before);
        c.edit(doc);
        EXPECT_EQ(dump(doc), c.after) << c.name;
        EXPECT_EQ(doc.IsModified(), c.marks) << c.name;
    }
}

// The range widens outward from a and b to the nearest lines carrying no tuplet or tie flag. A
// reversed pair, 3 and 1, gives the same 0 to 4 as 1 and 3, and -1 to 5 on three free lines gives
// 0 to 2.
TEST(QorDocTupletsAndTies, FindUnflaggedRangeWidensToFreeLines) {
    const struct {
        const char* lines;
        int a, b, first, last;
    } cases[] = {
        {"N N3< N3. N3> N", 2, 2, 0, 4},
        {"N N3< N3. N3> N N", 3, 1, 0, 4},
        {"N( N- N N", 1, 1, 0, 2},   // nothing free at or before 1: first stays 0
        {"B N N( N-", 3, 3, 1, 3},  // nothing free at or after 3: last stays count-1
        {"N N N", -1, 5, 0, 2},
    };
    for (const auto& c : cases) {
        CQorDoc doc;
        load(doc, c.lines);
        // -9 shows any output the call failed to write.
        int first = -9, last = -9;
        doc.FindUnflaggedRange(c.a, c.b, first, last);
        EXPECT_EQ(first, c.first) << c.lines;
        EXPECT_EQ(last, c.last) << c.lines;
    }
}

TEST(QorDocNotes, SetNotesTouchesNoteLinesOnly) {
    CQorDoc doc;
    load(doc, "N R B N");
    // Rests and bar lines keep an empty note set; only the two note lines take the chord.
    NoteSet chord{};
    NoteSetAdd(60, chord);
    NoteSetAdd(64, chord);
    NoteSetAdd(67, chord);
    doc.SetNotes(0, 3, chord);
    EXPECT_EQ(doc.GetLine(0).notes.count, 3);
    EXPECT_EQ(doc.GetLine(1).notes.count, 0);
    EXPECT_EQ(doc.GetLine(2).notes.count, 0);
    EXPECT_EQ(doc.GetLine(3).notes.count, 3);
    EXPECT_TRUE(doc.IsModified());
}

TEST(QorDocSettings, PlainSettersDoNotMarkButSetSettingsDoes) {
    CQorDoc doc;
    ASSERT_TRUE(doc.AllocLines());
    // The single-field setters change the settings without marking the song, and SetProgram also
    // sets the bank variation from its second argument.
    doc.SetTempo(90);
    doc.SetProgram(5, 8);
    doc.SetVelocity(1);
    doc.SetVolume(2);
    doc.SetPan(3);
    doc.SetModulation(4);
    doc.SetHold(127);
    doc.SetReverb(6);
    doc.SetChorus(7);
    doc.SetGateTime(99);
    doc.SetPitchBend(-5);
    doc.SetKeySignature(9);
    doc.SetTimeSignature(3);
    NoteSet n{};
    NoteSetAdd(40, n);
    doc.SetDefaultNotes(n);
    EXPECT_FALSE(doc.IsModified());
    const SongSettings s = doc.GetSettings();
    EXPECT_EQ(s.tempo, 90);
    EXPECT_EQ(s.program, 5);
    EXPECT_EQ(s.bankVariation, 8);
    EXPECT_EQ(s.hold, 127);
    EXPECT_EQ(s.gateTime, 99);
    EXPECT_EQ(s.pitchBend, -5);
    EXPECT_EQ(s.keySignature, 9);
    EXPECT_EQ(s.timeSignature, 3);
    EXPECT_TRUE(NoteSetHas(doc.GetDefaultNotes(), 40));
    // Handing the same settings back through SetSettings still marks the song.
    doc.SetSettings(s);
    EXPECT_TRUE(doc.IsModified());
}

namespace {

// Scripted answers for the dialogs and a record of what the document asked for.
class ScriptedHost : public SongPartHost {
public:
    // An empty optional answers a dialog as cancelled; songKind starts as a melody song so that
    // OnNewDocument succeeds.
    std::optional<std::uint16_t> songKind = kMelodySong;
    std::optional<SignatureChoice> key, time;
    std::optional<std::uint8_t> hold;
    bool playing = false, humming = false;
    std::vector<std::string> messages;
    // These counters and lists record each redraw, close, message and apply-to-all call for the
    // tests to read.
    int viewUpdates = 0, closes = 0;
    std::vector<std::uint16_t> keyAll, timeAll;

    void UpdateAllViews(CQorDoc&) override { ++viewUpdates; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::optional<std::uint16_t> AskSongKind(std::uint16_t) override { return songKind; }
    std::optional<SignatureChoice> AskKeySignature(std::uint16_t) override { return key; }
    std::optional<SignatureChoice> AskTimeSignature(std::uint16_t) override { return time; }
    std::optional<std::uint8_t> AskHold(std::uint8_t) override { return hold; }
    void SetKeySignatureAll(std::uint16_t c) override { keyAll.push_back(c); }
    void SetTimeSignatureAll(std::uint16_t c) override { timeAll.push_back(c); }
    bool IsDocumentPlaying(const CQorDoc&) override { return playing; }
    bool IsHummingSource(const CQorDoc&) override { return humming; }
    void CloseDocument(CQorDoc&) override { ++closes; }
};

}  // namespace

TEST(QorDocNew, ANewSongHasDefaultsAndNote36) {
    ScriptedHost host;
    CQorDoc doc(&host);
    // A new song has no lines, tempo 120 and the single default note 36. It is unmodified and
    // redrawn once, and its spare record at 3000 already carries the song tempo.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetLineCount(), 0);
    EXPECT_EQ(doc.GetSettings().kind, kMelodySong);
    EXPECT_EQ(doc.GetSettings().tempo, 120);
    const NoteSet n = doc.GetDefaultNotes();
    EXPECT_EQ(n.count, 1);
    EXPECT_EQ(NoteSetNext(n, 0), 36);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(host.viewUpdates, 1);
    ASSERT_NE(doc.GetLines(), nullptr);
    EXPECT_EQ(doc.GetLine(3000).tempo, 120);
}

TEST(QorDocNew, RhythmSongGetsProgramZeroAndCancelCreatesNothing) {
    ScriptedHost host;
    host.songKind = kRhythmSong;
    CQorDoc doc(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetSettings().kind, kRhythmSong);
    EXPECT_EQ(doc.GetSettings().program, 0);

    // Cancelling the kind dialog makes OnNewDocument fail before any buffer exists.
    host.songKind.reset();
    CQorDoc cancelled(&host);
    EXPECT_FALSE(cancelled.OnNewDocument());
    EXPECT_EQ(cancelled.GetLines(), nullptr);
}

// Regression: a key, time or hold value changed through its dialog left the song unmodified,
// so closing the window lost it.
TEST(QorDocDialogs, AChangedKeyTimeOrHoldMarksTheSong) {
    ScriptedHost host;
    CQorDoc doc(&host);
    ASSERT_TRUE(doc.OnNewDocument());

    // The flag in SignatureChoice decides the apply-to-all host call: false leaves keyAll empty,
    // and true sends 7 to SetTimeSignatureAll.
    host.key = SignatureChoice{3, false};
    doc.EditKeySignature();
    EXPECT_EQ(doc.GetSettings().keySignature, 3);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(host.keyAll.empty());

    doc.SetModifiedFlag(false);
    // The dialog answers 3 again, the current key, so nothing is marked.
    doc.EditKeySignature();  // same value again
    EXPECT_FALSE(doc.IsModified());

    host.time = SignatureChoice{7, true};
    doc.EditTimeSignature();
    EXPECT_EQ(doc.GetSettings().timeSignature, 7);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(host.timeAll, std::vector<std::uint16_t>{7});

    doc.SetModifiedFlag(false);
    host.hold = 127;
    // The hold dialog marks the song but makes no UpdateAllViews call.
    const int updates = host.viewUpdates;
    doc.EditHold();
    EXPECT_EQ(doc.GetSettings().hold, 127);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(host.viewUpdates, updates) << "the hold dialog does not redraw";
}

TEST(QorDocDialogs, CancelChangesNothingButStillRedraws) {
    ScriptedHost host;
    CQorDoc doc(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    const int updates = host.viewUpdates;
    doc.EditKeySignature();
    doc.EditTimeSignature();
    doc.EditHold();
    // The key and time dialogs redraw even when cancelled and the hold dialog does not, which
    // makes two updates; keys 0 and 5 are the defaults left in place.
    EXPECT_EQ(host.viewUpdates, updates + 2);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetSettings().keySignature, 0);
    EXPECT_EQ(doc.GetSettings().timeSignature, 5);
}

TEST(QorDocClose, GuardsRefuseWhilePlayingOrHumming) {
    ScriptedHost host;
    CQorDoc doc(&host);
    host.playing = true;
    // While playing, CanCloseFrame and CloseIfIdle both refuse and each shows the same text, which
    // is why it appears twice; while humming, a different text is shown.
    EXPECT_FALSE(doc.CanCloseFrame());
    doc.CloseIfIdle();
    EXPECT_EQ(host.closes, 0);
    host.playing = false;
    host.humming = true;
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"演奏を止めてから、閉じて下さい。", "演奏を止めてから、閉じて下さい。",
                                                       "ルカモを終了してから閉じて下さい。"}));
    host.humming = false;
    EXPECT_TRUE(doc.CanCloseFrame());
    // CloseIfIdle asks the host to close only when neither guard holds, and then only once.
    doc.CloseIfIdle();
    EXPECT_EQ(host.closes, 1);
}
