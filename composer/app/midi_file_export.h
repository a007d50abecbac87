#pragma once
// "MIDIﾌｧｲﾙ作成" (32790): the open project as a Standard MIDI File beside its .PRJ, in the time
// base and with the reset message of the MIDI file dialog, open members as they are in memory,
// while the frame's progress popup shows how far it has got.
//
// Thread rules: UI thread only.

namespace qor {

class CQorApp;

void ExportProjectMidiFile(CQorApp& app);

}  // namespace qor
