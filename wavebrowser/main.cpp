// PELNIX: wires the list file's folder, the sound player and the message boxes to the main form.
#include "platform/audio/sound_player.h"
#include "platform/files/files.h"
#include "wavebrowser/audio_sound_player.h"
#include "wavebrowser/main_form.h"
#include "wavebrowser/qt_message_boxes.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "PELNIX");
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("PELNIX"));
    // Grey faces and bevelled 3-D panels and buttons, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    // At log-out or kill the program ends as "e&Xit" ends it: the window closes and the sound
    // stops. The folder list is written as it changes, so nothing is left to save. Installed
    // before the form, whose start may show a box.
    pelnix::MainForm* mainWindow = nullptr;
    platform::ui::onProgramEnd([&mainWindow] {
        if (mainWindow) mainWindow->close();
    });
    pelnix::AudioSoundPlayer player(platform::audio::systemSoundPlayer());
    pelnix::QtMessageBoxes boxes;
    // The folder list is the user's own: it lives in the per-user settings folder.
    pelnix::MainForm form(platform::files::settingsDir("PELNIX"), player, boxes);
    mainWindow = &form;
    boxes.setParent(&form);
    form.show();
    const int status = platform::ui::runEventLoop();
    mainWindow = nullptr;
    platform::audio::systemSoundPlayer().stop();
    return status;
}
