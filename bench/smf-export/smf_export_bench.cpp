// Export of a project of 16 members of 3000 lines, each line with volume, modulation and pitch-
// bend curves at 10 ms, at time base 960. Writes the file given and prints the best wall time of
// a few runs. Not run by ctest; bench/smf-export/run sets csvmidi beside it.
//
//   bench_smf_export OUT.MID [--runs N]

#include "composer/document/midi_helpers.h"
#include "composer/document/smf_export.h"
#include "composer/document/tests/curve_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qor;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_smf_export OUT.MID [--runs N]\n");
        return 2;
    }
    int runs = 3;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    std::vector<LineRecord> lines(3000);
    for (int i = 0; i < 3000; ++i) {
        LineRecord& l = lines[static_cast<std::size_t>(i)];
        InitLine(l, DefaultSongSettings());
        l.kindDots = kQuarterNote;
        NoteSetClear(l.notes);
        NoteSetAdd(48 + i % 36, l.notes);
        testing::setCurve(l, kVolumeCurve, 4, 10, 0, 0.01, 90, 30, 0);
        testing::setCurve(l, kModulationCurve, 1, 10, 0, 0.05, 0, 0, 0);
        testing::setCurve(l, kPitchBendCurve, 4, 10, 0, 0.02, 0, 2000, 0);
    }
    SmfExportOptions options;
    options.timeBase = 960;
    options.title = "bench";
    options.member = [&lines](int) -> std::optional<SmfMember> {
        return SmfMember{DefaultSongSettings(), lines.data(), static_cast<int>(lines.size())};
    };
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (ExportStandardMidiFile(argv[1], options) != SmfFileError::None) {
            std::fprintf(stderr, "bench_smf_export: the export failed\n");
            return 1;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("ours %.3f s\n", best);
    return 0;
}
