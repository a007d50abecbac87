// One drag step of the mixer as the window runs it: the pointer's move turned into a value,
// the value written into the track slot, and the knob's strip rows (or the fader area) restored
// and the knob drawn over them in the window's picture. Run: build/bin/mixer_bench (a Release
// build). The goal is under 0.5 ms a step.

#include "composer/app/mixer_desk.h"
#include "composer/app/mixer_pictures.h"
#include "platform/ui/canvas.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qor;

void dragSteps(benchmark::State& state, MixerRow row) {
    TrackTable table;
    MixerDesk desk([&table](int i) -> TrackSlot& { return table[static_cast<std::size_t>(i)]; });
    const MixerPictures pictures = MakeMixerPictures();
    platform::ui::Bitmap window(kMixerWidth, kMixerHeight);
    platform::ui::Canvas dc(window);
    DrawMixer(dc, pictures, desk);
    const platform::ui::Rect sw = MixerRowSwitchRect(row);
    desk.Press(sw.left + 5, sw.top + 5);
    const int track = 7;
    const platform::ui::Rect knob = row == kRowVolume ? MixerFaderKnobRect(track, desk.Value(track, row))
                                                      : MixerKnobRect(track, row, desk.Value(track, row));
    const int x = knob.left + knob.width() / 2, y = knob.top + knob.height() / 2;
    desk.Press(x, y);
    int offset = 0;
    for (auto _ : state) {
        // Back and forth over the whole travel, one pixel a step.
        offset = (offset + 1) % 40;
        const int d = offset < 20 ? offset - 10 : 30 - offset;
        const auto step = row == kRowVolume ? desk.Move(x, y + 3 * d) : desk.Move(x + d, y);
        if (step) DrawMixerDragStep(dc, pictures, *step);
        benchmark::DoNotOptimize(window.data());
    }
    desk.Release();
}

void BM_KnobDragStep(benchmark::State& state) { dragSteps(state, kRowPan); }
void BM_FaderDragStep(benchmark::State& state) { dragSteps(state, kRowVolume); }

}  // namespace

BENCHMARK(BM_KnobDragStep);
BENCHMARK(BM_FaderDragStep);
BENCHMARK_MAIN();
