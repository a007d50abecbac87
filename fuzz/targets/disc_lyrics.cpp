// The lyric data of the per-disc file as the lyric window, the timing dialog and the lyric
// editor read it: a song's caption, lyric times, font, colours and lines. The first input bytes
// are the disc's track count, the song, and the minutes and seconds of a play position in it.
#include "fuzz/fuzz_input.h"
#include "lyriccd/disc_file.h"
#include "lyriccd/lyric.h"
#include "lyriccd/lyric_store.h"
#include "lyriccd/timing.h"
#include "platform/text/cp932.h"

#include <vector>

namespace {

using namespace zelcdn;

struct Surface final : LyricSurface {
    void setCaption(const std::string&) override {}
    void setLine(const std::string&) override {}
    FontMetrics setFont(const FontRecord&) override { return {8, 16, 2}; }
    void setColors(std::uint32_t, std::uint32_t) override {}
    void resize(int, int) override {}
    int captionHeight() const override { return 20; }
    ScreenSize screen() const override { return {1024, 768}; }
};

struct Device final : TimingDevice {
    Position position = 0;
    Position devicePosition() override { return position; }
    bool devicePlay(Position) override { return true; }
    bool deviceStop() override { return true; }
};

struct View final : TimingView {
    void setTime(const std::string&) override {}
    void setLine(const std::string&) override {}
    void setMode(const std::string&) override {}
    void selectSong(int) override {}
    bool confirm(const std::string&, MessageIcon) override { return true; }
    void inform(const std::string&, MessageIcon) override {}
    void end() override {}
};

struct Timers final : TimerHost {
    bool startTimer(int, int) override { return true; }
    void killTimer(int) override {}
};

constexpr auto kNoTime = static_cast<std::uint32_t>(kMissingInt);

Position positionAt(int track, std::uint32_t seconds) {
    return makePosition(track, static_cast<int>(seconds / 60 % 256), static_cast<int>(seconds % 60));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const int tracks = 1 + front.take() % kMaxTracks;
    const int track = 1 + front.take() % tracks;
    const int minutes = front.take() % 100;
    const int seconds = front.take() % 60;
    const std::uint32_t length = 150000;
    fuzz::writeScratchFile(DiscFile::fileName(tracks, length), front.rest());
    DiscFile file;
    PlayOrder order;
    if (!file.open(fuzz::scratchFolder(), tracks, length, order)) return 0;

    // The lyric window: the song from its start, at the start of its first lines, and at the
    // position of the input.
    Surface surface;
    LyricDisplay display(surface);
    display.open();
    display.selectTrack(file, makePosition(track, 0, 0));
    const LyricTimes times = display.times();
    for (std::size_t i = 1; i <= 8 && times[i] != kNoTime; ++i) display.update(file, positionAt(track, times[i]));
    display.update(file, makePosition(track, minutes, seconds));

    // The editor: the stored lines shown, then taken back for storing, each by its own bytes.
    bool cut = false;
    const std::string stored = storedLyrics(file, track, cut);
    std::vector<std::string> loaded;
    std::string shown;
    for (std::size_t at = 0, end; (end = stored.find("\r\n", at)) != std::string::npos; at = end + 2) {
        loaded.push_back(stored.substr(at, end - at));
        shown += platform::text::toUtf8(loaded.back()) + "\n";
    }
    (void)lyricLinesOf(shown, loaded);

    // The timing dialog: the first song, then the input's, marked while playing and checked.
    Device device;
    device.position = makePosition(track, minutes, seconds);
    View view;
    Timers timers;
    TimingSession session(file, tracks, std::vector<int>(static_cast<std::size_t>(tracks) + 1, 600), device, view,
                          timers);
    if (!session.start()) return 0;
    session.songChosen(track - 1);
    session.play();
    for (int k = 0; k < 3; ++k) session.mark();
    session.toggleMode();
    for (int k = 0; k < 5; ++k) session.timer(kTimerTiming);
    session.stop();
    (void)session.leave();
    return 0;
}
