/*
 * Builds the tool bar bitmaps from character grids in which each letter is one pixel of a fixed
 * colour and '.' is the strips' light grey. The main and database strips lay 16 x 15 grids side by
 * side, picture i starting at x = 16i on a light-grey strip. The humming strip instead composes
 * each 24 x 19 picture from smaller glyph grids placed at offsets inside its cell, so one glyph
 * serves several pictures. ProgramIcon doubles the note palette grid onto a 32 x 32 white icon.
 * PictureProblems checks every grid's size and letters and every glyph's placement without
 * drawing, because the drawing code silently skips letters it has no colour for.
 */
#include "composer/app/toolbar_pictures.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace qor {
namespace {

using platform::ui::Bitmap;
using platform::ui::Rgb;

// '.' is the strip's light grey (shown transparent); the other letters are the colours of the
// 16-colour palette that tool bar pictures of the time were drawn in.
std::optional<Rgb> colourOf(char c) {
    // Each listed character maps to one fixed colour; any other character gives nullopt, which put
    // skips and checkGrid reports.
    switch (c) {
    // '.' still has a colour so that put can paint it when transparentBackground is false; it is
    // the same grey the strips start with.
    case '.': return platform::ui::colors::lightGrey;
    case 'k': return Rgb(0, 0, 0);
    case 'w': return Rgb(255, 255, 255);
    case 'g': return Rgb(128, 128, 128);
    case 'y': return Rgb(255, 255, 0);
    case 'o': return Rgb(128, 128, 0);
    case 'r': return Rgb(255, 0, 0);
    case 'm': return Rgb(128, 0, 0);
    case 'b': return Rgb(0, 0, 255);
    case 'n': return Rgb(0, 0, 128);
    case 'G': return Rgb(0, 128, 0);
    case 'L': return Rgb(0, 255, 0);
    case 'c': return Rgb(0, 255, 255);
    case 't': return Rgb(0, 128, 128);
    case 'p': return Rgb(128, 0, 128);
    default: return std::nullopt;
    }
}

// A picture as rows of characters, top row first, one character per pixel: the number of rows is
// its height and a row's length its width.
struct Grid {
    // Used only to label the messages of PictureProblems.
    std::string_view name;
    std::initializer_list<std::string_view> rows;
};

// --- main tool bar, 16 x 15 -------------------------------------------------------------------

const Grid kNew{"new", {
    "................",
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwwwwwwkkkk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...",
    "..kkkkkkkkkkk...",
    "................"}};

const Grid kOpen{"open", {
    "................",
    "..........kkk...",
    ".........k...k.k",
    "..............kk",
    ".kkk.........kkk",
    "kyoyokkkkkk.....",
    "kwyoyoyoyok.....",
    "kyoyoyoyoyk.....",
    "kwyoyokkkkkkkkk.",
    "kyoyokoooooooook",
    "kwyokoooooooook.",
    "kyokoooooooook..",
    "kwkoooooooook...",
    "kkkkkkkkkkkk....",
    "................"}};

const Grid kSave{"save", {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kgkwwwwwwwwkgk.",
    ".kgkwwwwwwwwkgk.",
    ".kgkwwwwwwwwkgk.",
    ".kgkwwwwwwwwkgk.",
    ".kggkkkkkkkkggk.",
    ".kggggggggggggk.",
    ".kggkkkkkkkkggk.",
    ".kggkggkwwwkggk.",
    ".kggkggkwwwkggk.",
    ".kggkggkwwwkggk.",
    "..kgkkkkkkkkkgk.",
    "...kkkkkkkkkkkk.",
    "................"}};

const Grid kCut{"cut", {
    "................",
    "...k.....k......",
    "...k.....k......",
    "...k.....k......",
    "...kk...kk......",
    "....k...k.......",
    "....kk.kk.......",
    ".....kkk........",
    "......k.........",
    ".....nkn........",
    "...nnn.nnn......",
    "..n..n.n..n.....",
    "..n..n.n..n.....",
    "..n..n.n..n.....",
    "...nn...nn......"}};

const Grid kCopy{"copy", {
    "kkkkkk..........",
    "kwwwwkk.........",
    "kwkkwkwk........",
    "kwwwwkkkk.......",
    "kwkkkwwwk.......",
    "kwwwwwnnnnnn....",
    "kwkkkknwwwwnn...",
    "kwwwwwnwkkwnwn..",
    "kwkkkknwwwwnnnn.",
    "kwwwwwnwkkkwwwn.",
    "kkkkkknwwwwwwwn.",
    "......nwkkkkkwn.",
    "......nwwwwwwwn.",
    "......nnnnnnnnn.",
    "................"}};

const Grid kPaste{"paste", {
    ".....kkkkk......",
    "..kkkkyyykkkk...",
    "..kookkkkkook...",
    "..kooooooooook..",
    "..koonnnnnnnn...",
    "..koonwwwwwwnn..",
    "..koonwkkkkwnwn.",
    "..koonwwwwwwnnnn",
    "..koonwkkkkkwwwn",
    "..koonwwwwwwwwwn",
    "..koonwkkkkkkkwn",
    "..kkknwwwwwwwwwn",
    ".....nwkkkkkkkwn",
    ".....nwwwwwwwwwn",
    ".....nnnnnnnnnnn"}};

const Grid kRowMark{"row mark", {
    ".k..............",
    ".krr............",
    ".krrrr..........",
    ".krrrrrr........",
    ".krrrr..........",
    ".krr............",
    ".k..............",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "................"}};

const Grid kRowMarkUp{"row mark upward", {
    ".k.........b....",
    ".krr......bbb...",
    ".krrrr...bbbbb..",
    ".krrrrr.bbbbbbb.",
    ".krrrr....bbb...",
    ".krr......bbb...",
    ".k........bbb...",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "................"}};

const Grid kRowMarkDown{"row mark downward", {
    ".k........bbb...",
    ".krr......bbb...",
    ".krrrr....bbb...",
    ".krrrrr.bbbbbbb.",
    ".krrrr...bbbbb..",
    ".krr......bbb...",
    ".k.........b....",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "kkkkkkkkkkkkkkkk",
    "yyyyyyyyyyyyyyyy",
    "................"}};

const Grid kNotePalette{"note palette", {
    "................",
    "........kk......",
    "........kkk.....",
    "........k.kk....",
    "........k..kk...",
    "........k...k...",
    "........k...k...",
    "........k.......",
    "........k.......",
    "....kkkkk.......",
    "...kkkkkk.......",
    "...kkkkkk.......",
    "....kkkk........",
    "................",
    "................"}};

const Grid kChordPalette{"chord palette", {
    "................",
    "..........k.....",
    "..........k.....",
    "..........k.....",
    "......kkkkk.....",
    ".....kkkkkk.....",
    "..........k.....",
    "......kkkkk.....",
    ".....kkkkkk.....",
    "..........k.....",
    "......kkkkk.....",
    ".....kkkkkk.....",
    "......kkkk......",
    "................",
    "................"}};

const Grid kZoomPalette{"enlarged-edit palette", {
    "................",
    "...kkkk.........",
    "..kwwwwk........",
    ".kwwkwwwk.......",
    ".kwkkkwwk.......",
    ".kwwkwwwk.......",
    ".kwwwwwwk.......",
    "..kwwwwk........",
    "...kkkkkk.......",
    "........kk......",
    ".........kk.....",
    "..........kk....",
    "...........kk...",
    "................",
    "................"}};

const Grid kKeyboardPalette{"keyboard palette", {
    "................",
    "................",
    "kkkkkkkkkkkkkkkk",
    "kwkkwkkwwkwkkwwk",
    "kwkkwkkwwkwkkwwk",
    "kwkkwkkwwkwkkwwk",
    "kwkkwkkwwkwkkwwk",
    "kwkkwkkwwkwkkwwk",
    "kwkkwkkwwkwkkwwk",
    "kwwkwwkwwkwwkwwk",
    "kwwkwwkwwkwwkwwk",
    "kwwkwwkwwkwwkwwk",
    "kwwkwwkwwkwwkwwk",
    "kkkkkkkkkkkkkkkk",
    "................"}};

const Grid kEffectPalette{"effect palette", {
    "................",
    ".k..............",
    ".k.........rr...",
    ".k........r..r..",
    ".k.......r....r.",
    ".k......r.......",
    ".k.....r........",
    ".k....r.........",
    ".k...r..........",
    ".k..r...........",
    ".k.r............",
    ".krr............",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................"}};

const Grid kHummingTool{"humming tool", {
    "................",
    "......kkkk......",
    ".....kggggk.....",
    ".....kgwggk.....",
    ".....kgwggk.....",
    ".....kggggk.....",
    "...k.kggggk.k...",
    "...k.kggggk.k...",
    "...k..kkkk..k...",
    "....k......k....",
    ".....kkkkkk.....",
    ".......kk.......",
    ".......kk.......",
    "....kkkkkkkk....",
    "................"}};

const Grid kAllTracks{"all tracks", {
    "................",
    ".rrrrrrrrrrrrrr.",
    "................",
    ".yyyyyyyyyyyyyy.",
    "................",
    ".LLLLLLLLLLLLLL.",
    "................",
    ".cccccccccccccc.",
    "................",
    ".bbbbbbbbbbbbbb.",
    "................",
    ".pppppppppppppp.",
    "................",
    ".kkkkkkkkkkkkkk.",
    "................"}};

// Drawn both as the main strip's 17th picture and, at (4, 2), as humming picture 702; in that cell
// 4 + 16 = 20 and 2 + 15 = 17 both fit inside 24 x 19.
const Grid kRepeat{"repeat", {
    "................",
    ".....GGGGGG.....",
    "....G......G....",
    "...G........G...",
    "..GGG.......G...",
    ".GGGGG......G...",
    "...G........G...",
    "...G........G...",
    "...G........G...",
    "...G......GGGGG.",
    "...G.......GGG..",
    "....G.......G...",
    ".....GGGGGG.....",
    "................",
    "................"}};

// Index 17 in the main strip, so its cell starts at x = 272; row 7, column 5 is 'L', which the
// test reads as pure green at (277, 7). It is also the database strip's twelfth picture.
const Grid kPlay{"play", {
    "................",
    "...k............",
    "...kk...........",
    "...kLk..........",
    "...kLLk.........",
    "...kLLLk........",
    "...kLLLLk.......",
    "...kLLLLLk......",
    "...kLLLLk.......",
    "...kLLLk........",
    "...kLLk.........",
    "...kLk..........",
    "...kk...........",
    "...k............",
    "................"}};

// Shared by the main strip at index 18 and the database strip at index 12.
const Grid kStop{"stop", {
    "................",
    "................",
    "................",
    "...kkkkkkkkkk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...krrrrrrrrk...",
    "...kkkkkkkkkk...",
    "................",
    "................"}};

const Grid kChordIdentification{"chord identification", {
    "................",
    "................",
    "................",
    "...bbbb...kkk...",
    "..b....b.k...k..",
    ".b...........k..",
    ".b..........k...",
    ".b.........k....",
    ".b.........k....",
    "..b....b........",
    "...bbbb....k....",
    "................",
    "................",
    "................",
    "................"}};

const Grid kContextHelp{"context help", {
    "k...............",
    "kk..............",
    "kwk.............",
    "kwwk.....nnnn...",
    "kwwwk...n....n..",
    "kwwwwk.......n..",
    "kwwwwwk.....n...",
    "kwwkkkkk...n....",
    "kwk.kw.....n....",
    "kk..kw..........",
    "k....kw....n....",
    ".....kw.........",
    "......k.........",
    "................",
    "................"}};

// --- humming tool bar, 24 x 19: small glyphs put together -------------------------------------

const Grid kGlyphPlay{"glyph play", {
    "k......",
    "kk.....",
    "kLk....",
    "kLLk...",
    "kLLLk..",
    "kLLLLk.",
    "kLLLk..",
    "kLLk...",
    "kLk....",
    "kk.....",
    "k......"}};

// 9 x 9 and placed three times. In 705 it is drawn after the stop glyph and overlaps it at cell
// columns 14 to 15, rows 5 to 9, where its '.' corners must leave the stop's pixels in place; that
// is why the humming strip draws with '.' transparent.
const Grid kGlyphRecord{"glyph record", {
    "...kkk...",
    ".kkrrrkk.",
    ".krrrrrk.",
    "krrrrrrrk",
    "krrrrrrrk",
    "krrrrrrrk",
    ".krrrrrk.",
    ".kkrrrkk.",
    "...kkk..."}};

// Also 9 x 9; placed at (7, 5) in 705 and at (4, 5) in 712.
const Grid kGlyphStop{"glyph stop", {
    "kkkkkkkkk",
    "kgggggggk",
    "kgggggggk",
    "kgggggggk",
    "kgggggggk",
    "kgggggggk",
    "kgggggggk",
    "kgggggggk",
    "kkkkkkkkk"}};

// 7 x 11 and the most reused glyph: seven humming pictures place it at y 4, so it spans rows 4 to
// 14 of the cell's 19.
const Grid kGlyphNote{"glyph note", {
    "...kk..",
    "...kkk.",
    "...k.kk",
    "...k..k",
    "...k...",
    "...k...",
    "...k...",
    ".kkk...",
    "kkkk...",
    "kkkk...",
    ".kk...."}};

// Up and down share the 7 x 8 size, so 707 can stack them in one column at y 1 and y 10: 1 + 8 = 9
// leaves a gap row, and 10 + 8 = 18 stays inside 19.
const Grid kGlyphUp{"glyph up", {
    "...b...",
    "..bbb..",
    ".bbbbb.",
    "bbbbbbb",
    "..bbb..",
    "..bbb..",
    "..bbb..",
    "..bbb.."}};

// Placed at (12, 10) in 707 and at (13, 6) in 709.
const Grid kGlyphDown{"glyph down", {
    "..bbb..",
    "..bbb..",
    "..bbb..",
    "..bbb..",
    "bbbbbbb",
    ".bbbbb.",
    "..bbb..",
    "...b..."}};

// Ten columns wide; at x 10 in 713 it ends at column 19.
const Grid kGlyphRight{"glyph right", {
    "......b...",
    "......bb..",
    "bbbbbbbbb.",
    "bbbbbbbbbb",
    "bbbbbbbbb.",
    "......bb..",
    "......b..."}};

// 9 x 11 at (12, 4) in 708, reaching column 20 and row 14.
const Grid kGlyphPage{"glyph page", {
    "kkkkkkk..",
    "kwwwwwkk.",
    "kwkkkwkwk",
    "kwwwwwkkk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kwkkkkkwk",
    "kwwwwwwwk",
    "kkkkkkkkk"}};

// 5 x 7 at (14, 6), to the right of the note glyph that 701 puts at columns 6 to 12.
const Grid kGlyphLetterC{"glyph C", {
    ".nnnn",
    "n...n",
    "n....",
    "n....",
    "n....",
    "n...n",
    ".nnnn"}};

// 17 x 14, the widest glyph; at (3, 2) it covers columns 3 to 19 and rows 2 to 15.
const Grid kGlyphSliders{"glyph sliders", {
    "..k.....k.....k..",
    "..k.....k.....k..",
    ".kkk....k.....k..",
    ".kwk....k....kkk.",
    ".kkk....k....kwk.",
    "..k.....k....kkk.",
    "..k....kkk....k..",
    "..k....kwk....k..",
    "..k....kkk....k..",
    "..k.....k.....k..",
    "..k.....k.....k..",
    "..k.....k.....k..",
    "..k.....k.....k..",
    "kkkkkkkkkkkkkkkkk"}};

// 16 x 14 at (4, 2); as a part its rows need only match each other in length, since parts are
// checked with width and height 0.
const Grid kGlyphBoundaryUndo{"glyph undo boundary", {
    "......k.........",
    "......k.........",
    "................",
    "......k...nnnn..",
    "......k..n....n.",
    "..............n.",
    "......k.n.....n.",
    "......knnn...n..",
    "........n...n...",
    "......k.........",
    "......k.........",
    "................",
    "......k.........",
    "......k........."}};

// One glyph's place in a humming picture: x and y are offsets from the cell's top-left corner, not
// strip coordinates.
struct Placed {
    const Grid* grid;
    int x;
    int y;
};

// Parts are drawn in the listed order, so a later part covers an earlier one wherever its non-'.'
// pixels overlap.
struct Composed {
    std::string_view name;
    std::initializer_list<Placed> parts;
};

// Entry i is drawn into cell i, starting at x = 24i; e.g. entry 4's record glyph lands at strip x
// 96 + 12 = 108, y 5.
const Composed kHummingPictures[kHummingPictureCount] = {
    {"700 voice settings", {{&kGlyphSliders, 3, 2}}},
    {"701 own do", {{&kGlyphNote, 6, 4}, {&kGlyphLetterC, 14, 6}}},
    {"702 reconvert", {{&kRepeat, 4, 2}}},
    {"703 undo boundary", {{&kGlyphBoundaryUndo, 4, 2}}},
    {"704 play and record", {{&kGlyphPlay, 3, 4}, {&kGlyphRecord, 12, 5}}},
    {"705 record stop", {{&kGlyphStop, 7, 5}, {&kGlyphRecord, 14, 1}}},
    {"706 record start", {{&kGlyphRecord, 7, 5}}},
    {"707 auto transpose", {{&kGlyphNote, 4, 4}, {&kGlyphUp, 12, 1}, {&kGlyphDown, 12, 10}}},
    {"708 play copied range", {{&kGlyphPlay, 3, 4}, {&kGlyphPage, 12, 4}}},
    {"709 octave down", {{&kGlyphNote, 5, 4}, {&kGlyphDown, 13, 6}}},
    {"710 octave up", {{&kGlyphNote, 5, 4}, {&kGlyphUp, 13, 5}}},
    {"712 stop result", {{&kGlyphStop, 4, 5}, {&kGlyphNote, 15, 4}}},
    {"711 play result", {{&kGlyphPlay, 4, 4}, {&kGlyphNote, 14, 4}}},
    {"713 transfer", {{&kGlyphNote, 2, 4}, {&kGlyphRight, 10, 6}}},
};

// --- song database tool bar, 16 x 15: new, open and save as the main bar's, then these, then
// play and stop as the main bar's -------------------------------------------------------------

const Grid kFindConditions{"findconditions", {
    "................",
    "............nnnn",
    "...kkkk.........",
    "..kwwwwk....nnnn",
    ".kwccwwwk.......",
    ".kwcwwwwk...nnnn",
    ".kwwwwwwk.......",
    ".kwwwwwwk.......",
    "..kwwwwk........",
    "...kkkkkk.......",
    ".......kkk......",
    "........kkk.....",
    ".........kk.....",
    "................",
    "................"}};

const Grid kFindBackward{"findbackward", {
    "................",
    "............n...",
    "...........nnn..",
    "..kkkk....nnnnn.",
    ".kwwwwk..nnnnnnn",
    "kwccwwwk...nnn..",
    "kwcwwwwk...nnn..",
    "kwwwwwwk...nnn..",
    "kwwwwwwk........",
    ".kwwwwk.........",
    "..kkkkkk........",
    "......kkk.......",
    ".......kkk......",
    "........kk......",
    "................"}};

const Grid kFindForward{"findforward", {
    "................",
    "................",
    "................",
    "..kkkk..........",
    ".kwwwwk.........",
    "kwccwwwk........",
    "kwcwwwwk........",
    "kwwwwwwk...nnn..",
    "kwwwwwwk...nnn..",
    ".kwwwwk....nnn..",
    "..kkkkkk.nnnnnnn",
    "......kkk.nnnnn.",
    ".......kkk.nnn..",
    "........kk..n...",
    "................"}};

const Grid kFirstRecord{"firstrecord", {
    "................",
    "..nnnnnnnnnnnn..",
    "..nnnnnnnnnnnn..",
    "................",
    ".......nn.......",
    "......nnnn......",
    ".....nnnnnn.....",
    "....nnnnnnnn....",
    "...nnnnnnnnnn...",
    "......nnnn......",
    "......nnnn......",
    "......nnnn......",
    "......nnnn......",
    "................",
    "................"}};

const Grid kLastRecord{"lastrecord", {
    "................",
    "......nnnn......",
    "......nnnn......",
    "......nnnn......",
    "......nnnn......",
    "...nnnnnnnnnn...",
    "....nnnnnnnn....",
    ".....nnnnnn.....",
    "......nnnn......",
    ".......nn.......",
    "................",
    "................",
    "..nnnnnnnnnnnn..",
    "..nnnnnnnnnnnn..",
    "................"}};

const Grid kCorrectRecord{"correctrecord", {
    "................",
    "............kyk.",
    "...........kyk..",
    "..........kyk...",
    ".........kyk....",
    "kkkkkkkkkyk.....",
    "kwwwwwwkykk.....",
    "kwkkkkkykwk.....",
    "kwwwwkykwwk.....",
    "kwkkkykwwwk.....",
    "kwwwkwwwwwk.....",
    "kwkkkkkkkwk.....",
    "kwwwwwwwwwk.....",
    "kkkkkkkkkkk.....",
    "................"}};

const Grid kNewRecord{"newrecord", {
    ".............r..",
    ".............r..",
    "...........rrrrr",
    ".............r..",
    ".............r..",
    "kkkkkkkkkkk.....",
    "kwwwwwwwwwk.....",
    "kwkkkkkkwwk.....",
    "kwwwwwwwwwk.....",
    "kwkkkkkwwwk.....",
    "kwwwwwwwwwk.....",
    "kwkkkkkkkwk.....",
    "kwwwwwwwwwk.....",
    "kkkkkkkkkkk.....",
    "................"}};

const Grid kSendRecord{"sendrecord", {
    "................",
    "................",
    "..............G.",
    "..............GG",
    "...........GGGGG",
    "kkkkkkkkkkk...GG",
    "kwwwwwwwwwk...G.",
    "kwkkkkkkwwk.....",
    "kwwwwwwwwwk.....",
    "kwkkkkkwwwk.....",
    "kwwwwwwwwwk.....",
    "kwkkkkkkkwk.....",
    "kwwwwwwwwwk.....",
    "kkkkkkkkkkk.....",
    "................"}};

// Position in this list sets each picture's cell in DatabaseToolBarStrip; five grids also appear
// in kMainPictures and are therefore checked twice by PictureProblems.
const Grid* const kDatabasePictures[kDatabasePictureCount] = {
    &kNew, &kOpen, &kSave, &kFindConditions, &kFindBackward, &kFindForward, &kFirstRecord, &kLastRecord,
    &kCorrectRecord, &kNewRecord, &kSendRecord, &kPlay, &kStop,
};

// Position in this list sets each picture's cell in the main strip at x = 16i; MainToolBarStrip
// and PictureProblems both walk it from the start.
const Grid* const kMainPictures[kMainPictureCount] = {
    &kNew, &kOpen, &kSave, &kCut, &kCopy, &kPaste, &kRowMark, &kRowMarkUp, &kRowMarkDown,
    &kNotePalette, &kChordPalette, &kZoomPalette, &kKeyboardPalette, &kEffectPalette,
    &kHummingTool, &kAllTracks, &kRepeat, &kPlay, &kStop, &kChordIdentification, &kContextHelp,
};

// Draws the grid with its top-left corner at (x, y); '.' leaves the target as it is.
void put(Bitmap& target, const Grid& grid, int x, int y, bool transparentBackground) {
    // Counts grid rows so that each row lands one pixel below the one before, starting at y.
    int row = 0;
    for (std::string_view line : grid.rows) {
        for (std::size_t col = 0; col < line.size(); ++col) {
            // With transparentBackground, '.' leaves the target pixel untouched; without it, '.'
            // is painted light grey like any other letter.
            if (transparentBackground && line[col] == '.') continue;
            // A character with no colour leaves its pixel as it was in both modes, so such a
            // character shows up only through PictureProblems.
            if (auto c = colourOf(line[col])) target.setPixel(x + static_cast<int>(col), y + row, *c);
        }
        ++row;
    }
}

// Appends one message for each problem found, so a grid with several bad rows or characters adds
// several entries, and a grid checked twice repeats them.
void checkGrid(const Grid& grid, int width, int height, std::vector<std::string>& problems) {
    const std::string name(grid.name);
    // A height of 0 skips the row count; the humming glyphs are checked this way because their
    // heights differ.
    if (height > 0 && static_cast<int>(grid.rows.size()) != height) problems.push_back(name + ": wrong number of rows");
    // With width 0, each row is compared with the first row's length instead; an empty grid has no
    // rows and adds nothing.
    const std::size_t first = grid.rows.size() ? grid.rows.begin()->size() : 0;
    for (std::string_view line : grid.rows) {
        if (width > 0 ? static_cast<int>(line.size()) != width : line.size() != first)
            problems.push_back(name + ": row of another length");
        // Each character without a colour adds its own message.
        for (char c : line)
            if (!colourOf(c)) problems.push_back(name + ": character without a colour");
    }
}

}  // namespace

Bitmap MainToolBarStrip() {
    // The strip starts all light grey and is 16 × 21 = 336 by 15 pixels, one cell per picture.
    Bitmap strip(kMainPictureSize.width * kMainPictureCount, kMainPictureSize.height, platform::ui::colors::lightGrey);
    // transparentBackground is false, but since '.' paints the grey the strip began with, the
    // result matches skipping it.
    for (int i = 0; i < kMainPictureCount; ++i) put(strip, *kMainPictures[i], i * kMainPictureSize.width, 0, false);
    return strip;
}

Bitmap DatabaseToolBarStrip() {
    // Uses the main pictures' 16 x 15 cell size, with picture i at x = 16i.
    Bitmap strip(kMainPictureSize.width * kDatabasePictureCount, kMainPictureSize.height, platform::ui::colors::lightGrey);
    for (int i = 0; i < kDatabasePictureCount; ++i)
        put(strip, *kDatabasePictures[i], i * kMainPictureSize.width, 0, false);
    return strip;
}

Bitmap HummingToolBarStrip() {
    Bitmap strip(kHummingPictureSize.width * kHummingPictureCount, kHummingPictureSize.height,
                 platform::ui::colors::lightGrey);
    // Each part goes to i * 24 + part.x with its own y, and '.' is transparent so that overlapping
    // glyphs keep each other's pixels.
    for (int i = 0; i < kHummingPictureCount; ++i)
        for (const Placed& part : kHummingPictures[i].parts)
            put(strip, *part.grid, i * kHummingPictureSize.width + part.x, part.y, true);
    return strip;
}

// Each grid cell becomes a 2 x 2 block at (2x, 1 + 2y), so the 16 x 15 grid fills columns 0 to 31
// and rows 1 to 30, leaving rows 0 and 31 white; e.g. the 'k' at row 1, column 8 fills x 16 to 17,
// y 3 to 4.
Bitmap ProgramIcon() {
    // The note palette's picture, twice as large, on white.
    Bitmap icon(32, 32, platform::ui::colors::white);
    int y = 0;
    for (std::string_view line : kNotePalette.rows) {
        for (std::size_t x = 0; x < line.size(); ++x) {
            // '.' stays white here rather than becoming the strips' grey.
            if (line[x] == '.') continue;
            // Black ('k') is drawn navy, the colour 'n' also has; since this grid holds only '.'
            // and 'k', colourOf is never reached for it.
            const Rgb c = line[x] == 'k' ? Rgb(0, 0, 128) : *colourOf(line[x]);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) icon.setPixel(static_cast<int>(x) * 2 + dx, 1 + y * 2 + dy, c);
        }
        ++y;
    }
    return icon;
}

// Collects every problem without stopping at the first; the test requires an empty result.
std::vector<std::string> PictureProblems() {
    std::vector<std::string> problems;
    // Main and database grids must each be exactly 16 x 15.
    for (const Grid* g : kMainPictures) checkGrid(*g, kMainPictureSize.width, kMainPictureSize.height, problems);
    for (const Grid* g : kDatabasePictures) checkGrid(*g, kMainPictureSize.width, kMainPictureSize.height, problems);
    // Humming parts are checked twice over: first for equal row lengths and known characters, then
    // for fitting inside the 24 x 19 cell at their offset.
    for (const Composed& c : kHummingPictures) {
        for (const Placed& part : c.parts) {
            checkGrid(*part.grid, 0, 0, problems);
            // The width comes from the first row, which checkGrid has just compared the others
            // against; an empty grid counts as 0 x 0 and always fits.
            const int w = part.grid->rows.size() ? static_cast<int>(part.grid->rows.begin()->size()) : 0;
            const int h = static_cast<int>(part.grid->rows.size());
            // E.g. the sliders at (3, 2) reach 3 + 17 = 20 and 2 + 14 = 16, within 24 and 19;
            // moved to x 8, they would reach 25 and be reported.
            if (part.x < 0 || part.y < 0 || part.x + w > kHummingPictureSize.width || part.y + h > kHummingPictureSize.height)
                problems.push_back(std::string(c.name) + ": a part leaves the picture");
        }
    }
    return problems;
}

}  // namespace qor
