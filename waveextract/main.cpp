// Vakurot: the found-entry table and the settings store handed to the main window, whose Load
// runs the start-up; a second start raises the first and ends.
#include "waveextract/main_form.h"
#include "waveextract/settings_store.h"
#include "waveextract/wave_util.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vakurot"));
    // Grey faces and bevelled 3-D panels and buttons, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    waveextract::FoundTable table;
    waveextract::SettingsStore store;
    waveextract::MainForm form(table, store);
    // The first argument as it is: a path may hold blanks.
    const QString commandLine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (form.Load(commandLine) != waveextract::CommonUtil::AppStartup::Outcome::Continue) return 0;
    return app.exec();
}
