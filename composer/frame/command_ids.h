#pragma once
// Command ids of the composer's menus, tool bars, keys and status panes. The framework's own
// commands keep the numbers of the framework the composer was written for, so that the ids in
// menus, help contexts and saved tool bar layouts stay the same.

namespace qor::cmd {

// File (framework).
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMru1 = 57616;  // 57616..57619: the four recent files
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;

// Edit (score view).
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;

// Window arrangement (framework).
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;

// Help (application).
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpFinder = 57667;
inline constexpr int kHelpUsing = 57668;
inline constexpr int kContextHelp = 57669;  // Shift+F1
inline constexpr int kHelp = 57670;         // F1
inline constexpr int kDefaultHelp = 57671;
inline constexpr int kChordHelp = 32862;

// View (framework): tool bar and status bar visibility; also the bars' ids.
inline constexpr int kViewToolBar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Status panes.
inline constexpr int kPaneOverwrite = 59140;  // "上書" in overwrite mode
inline constexpr int kPaneCaretLine = 59144;
inline constexpr int kPaneCaretBar = 59145;
inline constexpr int kPaneAnchorLine = 59146;
inline constexpr int kPaneAnchorBar = 59147;

// Project (application) and MIDI file export.
inline constexpr int kProjectNew = 32783;
inline constexpr int kProjectOpen = 32784;
inline constexpr int kProjectEdit = 32815;
inline constexpr int kProjectClose = 32785;
inline constexpr int kExportMidiFile = 32790;

// Play menu (main frame).
inline constexpr int kPlay = 32772;
inline constexpr int kStop = 32773;
inline constexpr int kRepeat = 32863;
inline constexpr int kAllTracks = 32864;
inline constexpr int kShowLevel = 32850;
inline constexpr int kTimerPeriod = 32848;
inline constexpr int kMidiDevice = 32880;
inline constexpr int kSoundModuleReset = 32879;

// Tools menu.
inline constexpr int kDatabase = 32836;
inline constexpr int kEarTraining = 32856;
inline constexpr int kVocalBasics = 32858;
inline constexpr int kVocalPractice = 32859;
inline constexpr int kHumming = 32881;
inline constexpr int kWaveDevice = 32882;
inline constexpr int kInsertKey = 32814;

// Palette switches.
inline constexpr int kEffectPalette = 32873;
inline constexpr int kNotePalette = 32875;
inline constexpr int kChordPalette = 32876;
inline constexpr int kZoomPalette = 32877;
inline constexpr int kKeyboardPalette = 32878;

// Score view commands: clipboard and structure.
inline constexpr int kNoteToRest = 32831;
inline constexpr int kTriplet = 32800;
inline constexpr int kQuadruplet = 32832;
inline constexpr int kQuintuplet = 32801;
inline constexpr int kSextuplet = 32833;
inline constexpr int kSeptuplet = 32802;
inline constexpr int kClearTuplets = 32834;
inline constexpr int kSetTie = 32852;
inline constexpr int kClearTie = 32854;
inline constexpr int kKeySignature = 32816;
inline constexpr int kTimeSignature = 32817;
inline constexpr int kSelectAll = 32861;
inline constexpr int kClearSelection = 32835;
inline constexpr int kFirstRow = 32865;
inline constexpr int kLastRow = 32866;
inline constexpr int kGoToRow = 32867;
inline constexpr int kRowMark = 32868;
inline constexpr int kNextRowMark = 32870;
inline constexpr int kPreviousRowMark = 32871;
inline constexpr int kClearRowMarks = 32872;
inline constexpr int kChordIdentification = 32874;

// Score view commands: instrument, effects and transpose.
inline constexpr int kInstrument = 32819;
inline constexpr int kTempo = 32818;
inline constexpr int kGateTime = 32829;
inline constexpr int kVelocity = 32820;
inline constexpr int kVolume = 32884;
inline constexpr int kPan = 32824;
inline constexpr int kModulation = 32821;
inline constexpr int kHold = 32823;
inline constexpr int kReverb = 32825;
inline constexpr int kChorus = 32826;
inline constexpr int kPitchBend = 32883;
inline constexpr int kTranspose = 32827;

// Humming tool bar: 700..713.
inline constexpr int kHummingFirst = 700;
inline constexpr int kHummingLast = 713;

}  // namespace qor::cmd
