// The composer in a given state when it is told to end from outside, run as its own process by
// the end tests: the program's own run (RunQor) with one step that sets the state up once the
// instance is up, then prints "ready" on standard output.
//   qor_end_probe modified SONG   the song open with its tempo changed, not saved
//   qor_end_probe asking SONG     the same, and the program's exit asks whether to save it
//   qor_end_probe dialog SONG     the MIDI device dialog open
//   qor_end_probe playing SONG    the song playing
//   qor_end_probe database SONG   the song database window up in place of the main frame
#include "composer/app/document_manager.h"
#include "composer/app/main_frame.h"
#include "composer/app/qor_program.h"
#include "composer/document/qor_doc.h"
#include "composer/frame/command_ids.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void sayReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// Once a modal window is up (its own event loop runs this).
void sayReadyWhenModal() {
    if (QApplication::activeModalWidget()) sayReady();
    else QTimer::singleShot(10, sayReadyWhenModal);
}

void setUp(qor::CQorApp& composer, const std::string& state) {
    qor::CMainFrame& frame = *composer.MainFrame();
    const std::vector<qor::CQorDoc*> songs = composer.Documents().Documents();
    if (songs.empty()) {
        std::fprintf(stderr, "qor_end_probe: no song open\n");
        std::exit(65);
    }
    if (state == "modified" || state == "asking") {
        songs.front()->SetTempo(99);
        songs.front()->SetModifiedFlag();
    }
    if (state == "modified") {
        QTimer::singleShot(0, sayReady);
    } else if (state == "asking" || state == "dialog") {
        const int command = state == "asking" ? qor::cmd::kAppExit : qor::cmd::kMidiDevice;
        QTimer::singleShot(0, &frame, [&frame, command] {
            QTimer::singleShot(0, sayReadyWhenModal);
            frame.Commands().execute(command);
        });
    } else if (state == "database") {
        QTimer::singleShot(0, &frame, [&frame] {
            frame.Commands().execute(qor::cmd::kDatabase);
            sayReady();
        });
    } else if (state == "playing") {
        QTimer::singleShot(0, &frame, [&frame] {
            frame.Commands().execute(qor::cmd::kPlay);
            if (frame.IsPlayerIdle()) std::exit(66);
            sayReady();
        });
    } else {
        std::exit(64);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own boxes show, as they do for a user.
    ::unsetenv("SUITE_NO_REAL_DIALOGS");
    QApplication app(argc, argv);
    qor::PrepareApplication(app);
    const std::string state = argc > 1 ? argv[1] : "";
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    return qor::RunQor(arguments, [state](qor::CQorApp& composer) { setUp(composer, state); });
}
