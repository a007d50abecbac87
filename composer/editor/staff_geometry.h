#pragma once
// Fixed geometry of a score row, in pixels. y values are offsets from the top of the row's
// rectangle; one diatonic step is 3 pixels, one staff space 6.

namespace qor::score {

inline constexpr int kRowHeight = 139;     // one grand-staff row
inline constexpr int kColumnWidth = 30;    // one line record
inline constexpr int kStepPixels = 3;

inline constexpr int kTrebleTopLineY = 41;     // F5; lines every 6 down to E4 at 65
inline constexpr int kBassTopLineY = 77;       // A3; lines every 6 down to G2 at 101
inline constexpr int kBassBottomLineY = 101;
inline constexpr int kStaffLineSpacing = 6;
inline constexpr int kMiddleCLineY = 71;
inline constexpr int kTrebleKeyY = 29;         // top of the treble clef-and-key picture
inline constexpr int kBassKeyY = 73;           // top of the bass clef-and-key picture
inline constexpr int kSymbolTopY = 41;         // time signature, bar pictures, rests

inline constexpr int kStaffLeftInset = 4;      // clef pictures and the staff start 4 pixels in
inline constexpr int kClefWidth = 18;          // clef part of a key picture
inline constexpr int kKeyAccidentalWidth = 8;  // each accidental of a key signature
inline constexpr int kFirstColumnGap = 12;     // from the key picture's width to column 0
inline constexpr int kTimeSignatureWidth = 20; // extra room in row 0 for the time signature

inline constexpr int kNoteOffsetX = 8;         // note and rest pictures start 8 pixels into a column
inline constexpr int kDotOffsetX = 12;         // dot pictures of a note start 12 pixels into a column

inline constexpr int kCaretTopY = 11;          // the caret runs from y+11 ...
inline constexpr int kCaretHeight = 108;       // ... 108 pixels down

}  // namespace qor::score
