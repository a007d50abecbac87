// The byte-keeping file dialog over folders of 20,000 and 100,000 entries (half *.qor, half
// *.txt, one in ten named in CP932 bytes, and a folder "sub"), each step until the dialog has
// painted, beside `ls -f` on the same folder (the cost of reading it, process start included):
//   show     the dialog made and shown in the folder, filter *.qor
//   filter   the filter changed to every file
//   down/up  "sub" entered, then Backspace back up to the large folder
//   read     the folder read and sorted alone (platform::files::FolderListing)
// Times are medians. Goal: each step at most 10x `ls -f`; the exit status is 1 when one is over.
// Memory: the process's resident size after the runs, beside its size after showing a folder of
// two files (the listing's own share is 16 bytes per entry and the names).
//
//   file_dialog_bench [DATA-FOLDER] [RUNS]   (offscreen unless QT_QPA_PLATFORM is set)
#include "platform/files/folder_listing.h"
#include "platform/text/cp932.h"
#include "platform/ui/byte_file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ui::ByteFileDialog;
using platform::ui::FileRequest;

// `count` files in `folder`, made once (a marker file says how many are there).
void makeFolder(const fs::path& folder, int count) {
    const fs::path marker = folder / ".made";
    if (std::ifstream in(marker); in) {
        int made = 0;
        if (in >> made && made == count) return;
    }
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    const std::string kyoku = platform::text::toCp932("曲");
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", i);
        const std::string name = (i % 10 == 0 ? kyoku : std::string("song")) + number + (i % 2 ? ".qor" : ".txt");
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(name.c_str());
            std::exit(2);
        }
        ::close(fd);
    }
    std::ofstream(marker) << count;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v[v.size() / 2];
}

// The wall time of `ls -f folder`, its output thrown away.
double lsSeconds(const fs::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string ls = "ls", f = "-f", path = folder.native();
    char* argv[] = {ls.data(), f.data(), path.data(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0) {
        std::perror("ls");
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = clock.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// The resident size of the process, in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

FileRequest requestIn(const fs::path& folder) {
    FileRequest r;
    r.filters = platform::ui::parseFileFilter(QStringLiteral("キルネﾌｧｲﾙ (*.QOR)|*.qor|すべてのﾌｧｲﾙ (*.*)|*.*"));
    r.nativeFolder = folder.native();
    return r;
}

// Until the dialog has painted what it shows.
void painted(ByteFileDialog& d) {
    QApplication::processEvents();
    d.grab();
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/file-dialog-bench");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    bool met = true;

    const fs::path small = data / "2";
    makeFolder(small, 2);
    {
        ByteFileDialog d(requestIn(small));
        d.show();
        painted(d);
    }
    const long baseline = residentBytes();

    std::printf("%-9s %-8s %10s %10s %8s\n", "entries", "step", "ls -f ms", "ours ms", "x ls -f");
    for (int count : {20000, 100000}) {
        const fs::path folder = data / std::to_string(count);
        makeFolder(folder, count);
        lsSeconds(folder);  // the page cache warm
        std::vector<double> ls, read, show, filter, walk;
        for (int run = 0; run < runs; ++run) {
            ls.push_back(lsSeconds(folder));

            QElapsedTimer clock;
            clock.start();
            const auto listing = platform::files::FolderListing::read(folder.native(), {"*.qor"});
            read.push_back(clock.nsecsElapsed() / 1e9);
            if (!listing || listing->size() != static_cast<std::size_t>(count / 2 + 2)) {
                std::fprintf(stderr, "%s: not listed as made\n", folder.c_str());
                return 2;
            }

            clock.restart();
            auto d = std::make_unique<ByteFileDialog>(requestIn(folder));
            d->show();
            painted(*d);
            show.push_back(clock.nsecsElapsed() / 1e9);

            auto* list = d->findChild<QListView*>(QStringLiteral("entryList"));
            clock.restart();
            d->findChild<QComboBox*>(QStringLiteral("filterCombo"))->setCurrentIndex(1);
            painted(*d);
            filter.push_back(clock.nsecsElapsed() / 1e9);
            if (list->model()->rowCount() != count + 2) {
                std::fprintf(stderr, "%s: %d rows after the filter change\n", folder.c_str(), list->model()->rowCount());
                return 2;
            }

            clock.restart();
            d->goTo((folder / "sub").native());
            painted(*d);
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(list, &back);
            painted(*d);
            walk.push_back(clock.nsecsElapsed() / 1e9);
            if (d->folder() != folder.native()) {
                std::fprintf(stderr, "%s: not back up\n", folder.c_str());
                return 2;
            }
        }
        const double lsMs = median(ls) * 1e3;
        const std::pair<const char*, double> steps[] = {
            {"show", median(show)}, {"filter", median(filter)}, {"down/up", median(walk)}, {"read", median(read)}};
        for (const auto& [step, seconds] : steps) {
            const double ratio = seconds * 1e3 / lsMs;
            met = met && ratio <= 10.0;
            std::printf("%-9d %-8s %10.2f %10.2f %8.2f\n", count, step, lsMs, seconds * 1e3, ratio);
        }
        const long resident = residentBytes();
        std::printf("%-9d resident %.1f MB (two files: %.1f MB), %.0f bytes more per entry\n", count, resident / 1e6,
                    baseline / 1e6, static_cast<double>(resident - baseline) / count);
    }
    std::printf("goal: every step at most 10x ls -f: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
