// A second start of the program's start-up, for the single-instance test: runs phase 1 with a
// main form of its own and ends with 3 when another instance was raised without anything of
// its own shown, 4 when something showed, 0 when it would have gone on as the first instance.
#include "waveextract/app_startup.h"
#include "waveextract/settings_store.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form;
    form.setObjectName(QStringLiteral("frmmain"));
    waveextract::SettingsStore store(argc > 1 ? argv[1] : "registry.txt");
    waveextract::CommonUtil::AppStartup startup("Vakurot");
    bool splashShown = false;
    const auto outcome = startup.Phase1(&form, store, {[&] { splashShown = true; }, {}, {}, {}}, {});
    if (outcome == waveextract::CommonUtil::AppStartup::Outcome::Continue) return 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return 4;
    return splashShown ? 4 : 3;
}
