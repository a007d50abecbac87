/*
 * Builds the QorAppOptions that plug the composer's editor view, humming tool, mixer, MIDI export
 * and dialogs into the application, and runs the program. Each tool is a lambda that looks up
 * CQorApp::Instance() when it is called instead of capturing the app. Most of them return early,
 * or give nullopt or false, when there is no instance or main frame. RunQor parses the command
 * line, builds the app from ProgramOptions and installs the end handler before Start. It runs the
 * event loop only when Start reports Running, and it clears the handler before the app is
 * destroyed.
 */
#include "composer/app/qor_program.h"

#include "composer/app/midi_file_export.h"
#include "composer/app/mixer.h"
#include "composer/app/settings_dialogs.h"
#include "composer/editor/score_edit_view.h"
#include "composer/voice/ear_training_dlg.h"
#include "composer/voice/rukamo.h"
#include "composer/voice/voice_basics_dlg.h"
#include "composer/voice/vocal_practice_dlg.h"
#include "composer/voice/voice_dialogs.h"
#include "composer/voice/wav_device_dialog.h"
#include "composer/app/command_line.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// Null while the app or its frame is not up, so the dialogs then open without a parent.
QWidget* mainWindow() { return CQorApp::Instance() ? CQorApp::Instance()->MainFrame() : nullptr; }

// The voice dialogs play through the main frame's player and keep their settings in qor.ini.
VoiceToolDialogs ProgramVoiceDialogs(CQorApp& app) {
    VoiceDialogServices services;
    // The player is looked up at each call, so it follows the current main frame and gives null
    // when there is none.
    services.player = [] () -> Player* {
        CQorApp* instance = CQorApp::Instance();
        return instance && instance->MainFrame() ? &instance->MainFrame()->GetPlayerObject() : nullptr;
    };
    // The ini path is taken once, when the services are built.
    services.profile = app.IniPath();
    return MakeVoiceToolDialogs(std::move(services));
}

}  // namespace

QorAppOptions ProgramOptions() {
    QorAppOptions options;
    options.viewFactory = MakeScoreEditView;  // song parts show as staff notation, with editing
    options.tools.makeHummingWindow = [](FrameServices& frame, const std::filesystem::path& ini) -> HummingWindow* {
        return new CRukamo(frame, ini);
    };
    options.tools.insertTranscribedLines = [](ScoreViewBase& view, const LineRecord* lines, int n) {
        // Only a ScoreEditView can take transcribed lines; any other view, or a result other than
        // Inserted, reports false.
        auto* edit = dynamic_cast<ScoreEditView*>(&view);
        return edit && edit->InsertTranscribedLines(lines, n) == score::TranscribedResult::Inserted;
    };
    options.tools.vocalPractice = [] {
        CQorApp* app = CQorApp::Instance();
        if (!app || !app->MainFrame()) return;
        CMainFrame* frame = app->MainFrame();
        CVoicePracticeDlg dialog(*frame, app->IniPath(), ProgramVoiceDialogs(*app), ProgramTrainerSounds(), frame);
        // When practice cannot start, only a message is shown and the dialog never runs.
        if (!dialog.IsPracticeReady()) {
            frame->ShowMessage(kMessageCannotStart);
            return;
        }
        dialog.exec();
    };
    options.tools.waveDevice = [] {
        CQorApp* app = CQorApp::Instance();
        if (!app) return;
        // Unlike the trainers, this opens even when there is no main frame, and then it has no
        // parent.
        CWavDeviceDlg dialog(app->MainFrame(), app->IniPath());
        dialog.exec();
    };
    // The singing trainers; "Adjust" and "ドの検出" open the humming tool bar's dialogs.
    options.tools.vocalBasics = [] {
        CQorApp* app = CQorApp::Instance();
        if (!app || !app->MainFrame()) return;
        CVoiceBasicsDlg dialog(&app->MainFrame()->GetPlayerObject(), app->IniPath(), ProgramTrainerSounds(),
                               ProgramVoiceDialogs(*app), ClockSeededRandom(), app->MainFrame());
        if (!dialog.IsReady()) {
            app->MainFrame()->ShowMessage(kMessageCannotStart);
            return;
        }
        dialog.exec();
    };
    options.tools.earTraining = [] {
        CQorApp* app = CQorApp::Instance();
        if (!app || !app->MainFrame()) return;
        CEarTrainingDlg dialog(&app->MainFrame()->GetPlayerObject(), ProgramTrainerSounds(), ClockSeededRandom(),
                               app->MainFrame());
        dialog.exec();
    };
    // The humming tool bar's dialogs (700, 701); the frame stores the Do and reloads the tool.
    options.tools.voiceRecognitionSettings = [] {
        CQorApp* app = CQorApp::Instance();
        // False when there is no instance; otherwise it gives the adjust dialog's result.
        return app && ProgramVoiceDialogs(*app).adjust(app->MainFrame());
    };
    options.tools.detectOwnDo = []() -> std::optional<int> {
        CQorApp* app = CQorApp::Instance();
        if (!app) return std::nullopt;
        // Gives nullopt when there is no instance or when detection gives none.
        return ProgramVoiceDialogs(*app).detectDo(app->MainFrame());
    };
    // The Play menu's settings: the frame stores the value, or sends the reset.
    options.tools.chooseMidiDevice = [](int device) -> std::optional<int> {
        // The dialog preselects `device`, or "MIDI Mapper" when that id is not listed.
        CMidiDeviceDlg dialog(device, mainWindow());
        // Cancel gives nullopt, so the caller keeps its current value.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Device();
    };
    options.tools.chooseTimerPeriod = [](int interrupt) -> std::optional<int> {
        CIntervalDlg dialog(mainWindow(), interrupt);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Code();
    };
    options.tools.chooseResetKind = []() -> std::optional<int> {
        CSoundResetDlg dialog(mainWindow());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // 0 for GM System On, 1 for GS Reset.
        return dialog.Choice();
    };
    options.tools.makeMixer = [](CMainFrame& frame) -> std::optional<MixerLink> {
        CMixer::Hooks hooks;
        // The player is captured by reference, so it must stay alive for as long as the mixer can
        // call the hook.
        hooks.slot = [&player = frame.GetPlayerObject()](int track) -> TrackSlot& { return player.Track(track); };
        hooks.openMember = [](int member) {
            if (CQorApp* app = CQorApp::Instance()) app->OpenMemberFile(member);
        };
        auto* mixer = new CMixer(std::move(hooks));
        // If Create fails, the mixer is deleted here and no link is returned.
        if (!mixer->Create(frame.MdiArea())) {
            delete mixer;
            return std::nullopt;
        }
        return mixer->Link();
    };
    options.tools.exportMidiFile = [] {
        if (CQorApp* app = CQorApp::Instance()) ExportProjectMidiFile(*app);
    };
    return options;
}

void PrepareApplication(QApplication& app) {
    platform::ui::installJapaneseQtTexts(app);
    // No display name: Qt would append it to every caption the window system shows.
    app.setApplicationName(QStringLiteral("qor"));
    // The Windows style is set only when the user has not chosen a style through
    // QT_STYLE_OVERRIDE.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
}

int RunQor(const std::vector<std::string>& arguments, const std::function<void(CQorApp&)>& started) {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    // When the working directory cannot be read, the command line is parsed against the root
    // instead.
    if (ec) here = "/";
    const CommandLine line = ParseCommandLine(arguments, here);

    CQorApp composer(ProgramOptions());
    // Installed before the start, so that a signal while a start-up message is up ends the
    // program too.
    if (!platform::ui::onProgramEnd([&composer] { composer.EndSession(); }))
        qWarning("qor: SIGTERM and SIGHUP cannot be caught; they end the program at once");
    // Stays 1 when Start refuses.
    int code = 1;
    switch (composer.Start(line)) {
    case CQorApp::StartResult::Running:
        if (started) started(composer);
        code = platform::ui::runEventLoop();
        break;
    // The running instance took the command line, so this process ends with 0.
    case CQorApp::StartResult::HandedOver: code = 0; break;
    case CQorApp::StartResult::Refused: break;
    }
    // The end must not reach the application once it is gone.
    platform::ui::onProgramEnd([] {});
    return code;
}

}  // namespace qor
