// PELNIX: wires the list file's folder, the sound player and the message boxes to the main form.
#include "platform/audio/sound_player.h"
#include "platform/files/files.h"
#include "wavebrowser/audio_sound_player.h"
#include "wavebrowser/main_form.h"
#include "wavebrowser/qt_message_boxes.h"
#include "platform/ui/translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::installJapaneseQtTexts(app);
    app.setApplicationName(QStringLiteral("PELNIX"));
    // Grey faces and bevelled 3-D panels and buttons, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    pelnix::AudioSoundPlayer player(platform::audio::systemSoundPlayer());
    pelnix::QtMessageBoxes boxes;
    // The folder list is the user's own: it lives in the per-user settings folder.
    pelnix::MainForm form(platform::files::settingsDir("PELNIX"), player, boxes);
    boxes.setParent(&form);
    form.show();
    const int status = app.exec();
    platform::audio::systemSoundPlayer().stop();
    return status;
}
