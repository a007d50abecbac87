/*
 * Exports the open project as a MIDI file. After the dialog is accepted, it derives the output
 * path and fills SmfExportOptions from the dialog, the project title and the player. It then
 * writes the file under a wait cursor while the frame's progress popup shows the percentage.
 * Member songs come from the player one at a time through options.member, with the player's member
 * buffers cleared before the write and freed after it. File errors and mismatched time signatures
 * are reported afterwards in message boxes.
 */
#include "composer/app/midi_file_export.h"

#include "composer/app/midi_file_dialog.h"
#include "composer/app/progress_wnd.h"
#include "composer/app/qor_app.h"
#include "composer/document/smf_export.h"
#include "platform/ui/dialogs.h"

#include <QApplication>

namespace qor {

namespace ui = platform::ui;

void ExportProjectMidiFile(CQorApp& app) {
    CMainFrame* frame = app.MainFrame();
    // There is nothing to export without a main frame or an open project.
    if (!frame || !app.IsProjectOpen()) return;
    CMidiFileDlg dialog(frame);
    if (dialog.exec() != QDialog::Accepted) return;

    auto say = [frame](const char* text) { ui::messageBox(frame, QString::fromUtf8(text), AppCaption()); };
    const std::filesystem::path out = MidiFilePathFor(app.GetProjectPath());
    // A name that a project path could not hold is refused before anything is written.
    if (!ProjectPathBytes(out)) {
        say("ファイルを作成できません。");
        return;
    }

    Player& player = frame->GetPlayerObject();
    SmfExportOptions options;
    options.timeBase = dialog.TimeBase();
    options.reset = dialog.Reset();
    options.title = app.Project().Data().title;
    // The exporter calls this for each member index; a member the player cannot give is passed on
    // as nullopt.
    options.member = [&player](int i) -> std::optional<SmfMember> {
        auto song = player.TakeMember(i);
        if (!song) return std::nullopt;
        return SmfMember{song->settings, song->lines, song->count};
    };
    CProgressWnd& progress = frame->Progress();
    // The popup belongs to the frame, so this reference stays valid for the whole export.
    options.progress = [&progress](int percent) { progress.ShowPercent(percent); };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress.SetText(QStringLiteral("MIDI ﾌｧｲﾙ 作成中..."));
    progress.ShowCentred();
    progress.setFocus();
    player.ClearMemberBuffers();
    SmfExportResult result;
    const SmfFileError error = ExportStandardMidiFile(out, options, &result);
    // Freeing the buffers, hiding the popup and restoring the cursor all run whatever the result,
    // so they are done before any message appears.
    player.FreeMemberBuffers();
    progress.hide();
    QApplication::restoreOverrideCursor();

    if (error == SmfFileError::CannotCreate) {
        say("ファイルを作成できません。");
        return;
    }
    // A time signature mismatch is reported even when a write error follows, so both messages can
    // appear one after the other.
    if (!result.sameTimeSignature) say("全トラックの拍子を同じにして、再度MIDIﾌｧｲﾙを作成して下さい。");
    if (error == SmfFileError::WriteFailed) say("書き込みエラー");
}

}  // namespace qor
