#include "composer/app/qor_program.h"

#include "composer/editor/score_edit_view.h"
#include "composer/voice/rukamo.h"
#include "composer/voice/wav_device_dialog.h"

namespace qor {

QorAppOptions ProgramOptions() {
    QorAppOptions options;
    options.viewFactory = MakeScoreEditView;  // song parts show as staff notation, with editing
    options.tools.makeHummingWindow = [](FrameServices& frame, const std::filesystem::path& ini) -> HummingWindow* {
        return new CRukamo(frame, ini);
    };
    options.tools.insertTranscribedLines = [](ScoreViewBase& view, const LineRecord* lines, int n) {
        auto* edit = dynamic_cast<ScoreEditView*>(&view);
        return edit && edit->InsertTranscribedLines(lines, n) == score::TranscribedResult::Inserted;
    };
    options.tools.waveDevice = [] {
        CQorApp* app = CQorApp::Instance();
        if (!app) return;
        CWavDeviceDlg dialog(app->MainFrame(), app->IniPath());
        dialog.exec();
    };
    return options;
}

}  // namespace qor
