// Filling the main window's list with a full table (32,767 finds) in each of its four views,
// until the first screen of rows is laid out and painted (the icon views lay the rest out in
// batches afterwards, while the window answers). Goal: under 1 s in the details view.
//   waveextract_list_bench [runs]     (offscreen unless QT_QPA_PLATFORM is set)
#include "waveextract/finds_list.h"
#include "waveextract/wave_util.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    waveextract::FoundTable table;
    for (int i = 0; i < waveextract::FoundTable::kMaxEntries; ++i) {
        waveextract::FoundEntry e;
        e.FileName = "/usr/lib/x86_64-linux-gnu/libexample.so";
        e.Address = 1 + 4096LL * i;
        e.Channels = static_cast<std::int16_t>(1 + i % 2);
        e.SampleRate = i % 3 == 0 ? 22050 : 44100;
        e.FileSize = 4000 + i;
        table.append(e);
    }
    const char* names[] = {"large icons", "small icons", "list", "details"};
    for (int mode = 0; mode < 4; ++mode) {
        double best = 1e9;
        for (int run = 0; run < runs; ++run) {
            waveextract::FindsList list(table);
            list.resize(640, 400);
            list.setViewMode(mode);
            list.show();
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            list.FillListItems();
            list.shownView()->doItemsLayout();
            list.grab();  // one paint of what shows
            best = std::min(best, clock.nsecsElapsed() / 1e9);
        }
        std::printf("%-12s %7.3f s%s\n", names[mode], best, mode == 3 ? (best < 1.0 ? "  (goal < 1 s: met)" : "  (goal < 1 s: MISSED)") : "");
    }
    return 0;
}
