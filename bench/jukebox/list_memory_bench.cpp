// Peak resident memory of the jukebox's work on a large song list, as a multiple of the file's
// size (goal: under 4). Each operation runs in a child process of its own; the peak is the
// child's maximum resident set less that of a child that does nothing.
//
// Run: bench/jukebox/run, or jukebox_memory_bench [folder] [MiB] on a release build (a build
// with sanitizers measures the sanitizers).
//
// Lists: "line ends" holds nothing but LF line ends (every line malformed); "songs" holds
// song lines of about 90 bytes, one in a thousand malformed.

#include "jukebox/list_line.h"
#include "jukebox/play_order.h"
#include "jukebox/song_list.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 4.0;

void writeLineEnds(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(1 << 20, '\n');
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

void writeSongs(const fs::path& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    std::size_t written = 0;
    for (std::size_t i = 0; written < bytes; ++i) {
        std::string name = (i % 10 == 0 ? "!1 " : "") + std::string("Song number ") + std::to_string(i) +
                           " by Artist" + std::to_string(i % 300);
        std::string path = "/home/user/midi/" + std::to_string(i % 50) + "/song" + std::to_string(i) + ".mid";
        std::string line = i % 1000 == 999 ? name + "\t" + path
                                            : jukebox::joinListLine(name, path, "+" + std::to_string(i % 6),
                                                                    std::to_string(i % 4));
        line += "\r\n";
        out << line;
        written += line.size();
    }
}

struct Operation {
    const char* name;
    std::function<void(const fs::path& list, const fs::path& folder)> run;
};

// What Play does: build the order and record the lines it left out.
void buildOrder(const fs::path& list, const fs::path& folder, int order) {
    auto lines = jukebox::readListFile(list);
    if (!lines) std::exit(2);
    jukebox::SeededRandom random(7);
    auto built = jukebox::BuildPlayOrder(0, *lines, jukebox::ListText(), order, random);
    fs::remove(folder / jukebox::badLineFileName(0));
    if (!jukebox::recordBadLines(folder / jukebox::badLineFileName(0), *lines, built.skippedLines[0])) std::exit(2);
    if (built.lines.size() == 1) std::exit(3);  // keeps the result in use
}

const Operation kOperations[] = {
    {"read", [](const fs::path& list, const fs::path&) {
         auto lines = jukebox::readListFile(list);
         if (!lines) std::exit(2);
     }},
    {"load for editing", [](const fs::path& list, const fs::path& folder) {
         fs::remove(folder / jukebox::badLineFileName(0));
         jukebox::SongList songs;
         auto report = songs.load(0, list, folder / jukebox::badLineFileName(0));
         if (report.listError) std::exit(2);
     }},
    {"play order NOR", [](const fs::path& list, const fs::path& folder) { buildOrder(list, folder, 0); }},
    {"play order RND", [](const fs::path& list, const fs::path& folder) { buildOrder(list, folder, 2); }},
};

// The child's peak resident set in KiB.
long peakOfChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) std::exit(4);
    if (pid == 0) {
        work();
        std::_Exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the measured child failed (status %d)\n", status);
        std::exit(5);
    }
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "jukebox-memory-bench";
    const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 60;
    const std::size_t bytes = mib << 20;
    fs::create_directories(folder);

    struct List {
        const char* name;
        void (*write)(const fs::path&, std::size_t);
    };
    const List lists[] = {{"line ends", writeLineEnds}, {"songs", writeSongs}};

    const long baseline = peakOfChild([] {});
    std::printf("%-10s %-18s %12s %10s %6s\n", "list", "operation", "peak MiB", "x file", "goal");
    bool allMet = true;
    for (const List& l : lists) {
        const fs::path file = folder / jukebox::listFileName(0);
        l.write(file, bytes);
        const double fileMiB = static_cast<double>(fs::file_size(file)) / (1 << 20);
        for (const Operation& op : kOperations) {
            const long peak = peakOfChild([&] { op.run(file, folder); });
            const double extraMiB = static_cast<double>(peak - baseline) / 1024.0;
            const double ratio = extraMiB / fileMiB;
            allMet &= ratio < kGoal;
            std::printf("%-10s %-18s %12.1f %10.2f %6s\n", l.name, op.name, extraMiB, ratio,
                        ratio < kGoal ? "met" : "MISSED");
        }
    }
    fs::remove(folder / jukebox::listFileName(0));
    fs::remove(folder / jukebox::badLineFileName(0));
    std::error_code ignored;
    fs::remove(folder, ignored);  // only when it is empty
    return allMet ? 0 : 1;
}
