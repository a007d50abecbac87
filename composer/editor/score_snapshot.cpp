// qor_score_snapshot: draws a song part the way the score view shows it and saves the picture,
// for looking at the notation without starting the composer.
//
//   qor_score_snapshot out.png [song.qor] [--size WxH] [--scale N] [--row N] [--flat]
//                      [--save-demo demo.qor]
//
// Without a song part it draws a demonstration song in G major (a scale, chords with seconds,
// a triplet, ties across a bar line, rests, sharps and naturals, low notes, several rows);
// with --flat the same song a tone lower in F major, where the black keys are written as flats. Run it with QT_QPA_PLATFORM=offscreen where there is no display.

#include "composer/frame/frame_services.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_view.h"

#include <QApplication>
#include <QImage>
#include <QLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace qor;

// A frame with nothing behind it: the view asks, nobody answers.
class NoFrame final : public FrameServices {
public:
    bool IsScoreWindowActive() const override { return false; }
    bool IsActiveView(const ScoreViewBase*) const override { return false; }
    bool GetInsertMode() const override { return false; }
    void ToggleInsertMode() override {}
    void SetCaretLine(int) override {}
    void SetCaretBar(int) override {}
    void SetAnchorLineText(std::string_view) override {}
    void SetAnchorBarText(std::string_view) override {}
    Player& GetPlayer() override { std::abort(); }  // never asked: the view does not play here
    bool IsPlayerIdle() const override { return true; }
    void PlayFromEditor() override {}
    LineClipboard& Clipboard() override { std::abort(); }  // never asked either
    void ShowPalettes() override {}
    bool IsAutoTranspose() const override { return false; }
    bool IsPlayCopiedRange() const override { return false; }
    bool IsHummingSource(const CQorDoc&) const override { return false; }
    void SetKeySignatureAll(std::uint16_t) override {}
    void SetTimeSignatureAll(std::uint16_t) override {}
};

LineRecord line(const SongSettings& s, int kind, std::initializer_list<int> notes = {}, std::uint8_t flags = 0,
                int dots = 0) {
    LineRecord l{};
    InitLine(l, s);
    l.kindDots = static_cast<std::uint8_t>(kind | (dots << 6));
    l.tupletTie = flags;
    for (int n : notes) NoteSetAdd(n, l.notes);
    return l;
}

void fillDemo(CQorDoc& doc, bool flat) {
    doc.AllocLines();
    SongSettings s = doc.GetSettings();
    s.keySignature = flat ? 8 : 1;  // F major or G major
    s.timeSignature = 5;  // 4/4
    doc.SetSettings(s);
    const std::uint8_t t1 = 3 | kTupletFirst, t2 = 3 | kTupletInner, t3 = 3 | kTupletLast;
    const std::vector<LineRecord> lines = {
        // Bar 1: the G major scale in eighths. Bar 2: G major and D7 (with a second) as halves.
        line(s, kEighthNote, {67}), line(s, kEighthNote, {69}), line(s, kEighthNote, {71}), line(s, kEighthNote, {72}),
        line(s, kEighthNote, {74}), line(s, kEighthNote, {76}), line(s, kEighthNote, {78}), line(s, kEighthNote, {79}),
        line(s, kBarLine),
        line(s, kHalfNote, {67, 71, 74}), line(s, kHalfNote, {69, 72, 74, 78}),
        line(s, kBarLineEndsRow),
        // Bar 3: a triplet, a quarter, a rest, G sharp and A. Bar 4: F natural, E, D tied on.
        line(s, kEighthNote, {74}, t1), line(s, kEighthNote, {72}, t2), line(s, kEighthNote, {71}, t3),
        line(s, kQuarterNote, {69}), line(s, kQuarterRest), line(s, kEighthNote, {68}), line(s, kEighthNote, {69}),
        line(s, kBarLine),
        line(s, kQuarterNote, {77}), line(s, kQuarterNote, {76}), line(s, kHalfNote, {74}, kTieStart),
        line(s, kBarLineEndsRow),
        // Bar 5: the tie ends, a dotted quarter. Bar 6: down into the bass with sixteenths.
        line(s, kQuarterNote, {74}, kTieContinue), line(s, kQuarterNote, {72}), line(s, kQuarterNote, {71}, 0, 1),
        line(s, kEighthNote, {69}),
        line(s, kBarLine),
        line(s, kQuarterNote, {55}), line(s, kQuarterNote, {50}), line(s, kSixteenthNote, {47}),
        line(s, kSixteenthNote, {48}), line(s, kEighthNote, {45}, kTieStart), line(s, kQuarterNote, {45}, kTieContinue),
        line(s, kBarLineEndsRow),
        // Bar 7: B flat, a dotted half, and rests. Bar 8: a whole-note chord over middle C.
        line(s, kHalfNote, {58}, 0, 1), line(s, kEighthRest), line(s, kSixteenthRest), line(s, kSixteenthNote, {62}),
        line(s, kBarLine),
        line(s, kWholeNote, {55, 59, 62, 67}),
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        LineRecord l = lines[static_cast<std::size_t>(i)];
        if (flat) {
            NoteSet lower{};
            NoteSetClear(lower);
            for (int n = NoteSetNext(l.notes, 24); n >= 0; n = NoteSetNext(l.notes, n + 1)) NoteSetToggle(n - 2, lower);
            l.notes = lower;
        }
        doc.InsertLine(i, l);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string out, song, demoOut;
    int width = 760, height = 4 * 139 + 4, scale = 1;
    bool flat = false;
    int topRow = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (a == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else if (a == "--row" && i + 1 < argc) {
            topRow = std::atoi(argv[++i]);
        } else if (a == "--flat") {
            flat = true;
        } else if (a == "--save-demo" && i + 1 < argc) {
            demoOut = argv[++i];
        } else if (out.empty()) {
            out = a;
        } else {
            song = a;
        }
    }
    if (out.empty() || width < 50 || height < 50 || scale < 1 || scale > 16) {
        std::fprintf(stderr, "usage: qor_score_snapshot out.png [song.qor] [--size WxH] [--scale N] [--row N] [--flat] [--save-demo demo.qor]\n");
        return 2;
    }
    NoFrame frame;
    CQorDoc doc;
    if (song.empty()) {
        fillDemo(doc, flat);
    } else if (auto opened = doc.OnOpenDocument(song); !opened) {
        std::fprintf(stderr, "%s: %s\n", song.c_str(), opened.error().message.c_str());
        return 1;
    }
    if (!demoOut.empty()) {
        if (auto saved = doc.OnSaveDocument(demoOut); !saved) {
            std::fprintf(stderr, "%s: %s\n", demoOut.c_str(), saved.error().message.c_str());
            return 1;
        }
    }
    CQorView view(doc, frame);
    view.resize(width, height);
    view.layout()->activate();
    view.OnInitialUpdate();
    view.SetTopRow(topRow);
    QImage shot = view.grab().toImage();
    if (scale > 1) shot = shot.scaled(shot.width() * scale, shot.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!shot.save(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
