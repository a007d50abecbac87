/*
 * Runs the lyric timing dialog's logic apart from its window. start() takes the 100 ms timer and
 * loads the first track's stored times. The transport calls drive the device through TimingDevice,
 * and playing_, paused_ and seeking_ track what the device is doing. mark() shows each next lyric
 * line and records the play position, in whole seconds, in times_; save() writes those times back
 * to the disc file. timer() moves the position while seeking, resumes play after a released seek
 * and, while state_ is 2, polls the device on every fifth tick; a device failure goes through
 * fail().
 */
#include "lyriccd/timing.h"

#include "platform/text/cp932.h"

#include <cstdio>

namespace zelcdn {

namespace {

// Asked by both songChosen() and leave() before unsaved times would be lost.
constexpr const char* kUnsaved = "変更した歌詞表示ﾀｲﾐﾝｸﾞを保存していません。\n保存しなくて良いですか?";

}  // namespace

TimingSession::TimingSession(const DiscFile& file, int trackCount, std::vector<int> trackSeconds, TimingDevice& device,
                             TimingView& view, TimerHost& timers)
    : file_(file), trackCount_(trackCount), trackSeconds_(std::move(trackSeconds)), device_(device), view_(view),
      timers_(timers) {}

// Every field is reset here. When the timer cannot be had, ended_ is set before the view ends, so
// later timer() and fail() calls do nothing.
bool TimingSession::start() {
    state_ = ticks_ = 0;
    mode_ = 1;
    dirty_ = playing_ = paused_ = seeking_ = false;
    resumeCountdown_ = 0;
    if (!timers_.startTimer(kTimerTiming, kTimingTickMs)) {
        view_.inform("ﾀｲﾏｰを取得できません。\nﾀｲﾏｰを使用するｱﾌﾟﾘｹｰｼｮﾝを終了し、\nもう一度「歌詞表示ﾀｲﾐﾝｸﾞ」を選んで下さい。",
                     MessageIcon::Information);
        ended_ = true;
        view_.end();
        return false;
    }
    view_.selectSong(0);
    view_.setLine(" ");
    view_.setMode("ﾀｲﾐﾝｸﾞ設定");
    track_ = 1;
    position_ = makePosition(1, 0, 0);
    load();
    line_ = 0;
    showTime();
    return true;
}

std::vector<std::string> TimingSession::songEntries() const { return trackEntries(file_, trackCount_); }

void TimingSession::load() {
    // Times are taken only for the lines that exist.
    times_ = noLyricTimes();
    const auto loaded = file_.load();
    if (!loaded) return;
    const std::string lines = disc_keys::linesSection(track_), times = disc_keys::timesSection(track_);
    for (int i = 1; i <= kMaxLyricLines; ++i) {
        const std::string key = std::to_string(i);
        // Reading stops at the first line number with no text. A line without a time stores
        // kMissingInt and stops the reading too, and save() stops at that marker.
        if (!textOf(*loaded, lines, key)) break;
        const int v = intOf(*loaded, times, key).value_or(kMissingInt);
        times_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v);
        if (v == kMissingInt) break;
    }
}

std::optional<std::string> TimingSession::lineText(int line) const {
    auto t = file_.readText(disc_keys::linesSection(track_), std::to_string(line));
    if (!t) return std::nullopt;
    // The stored text is cut to kMaxLyricBytes before it is converted to UTF-8.
    return platform::text::toUtf8(platform::text::truncate(*t, kMaxLyricBytes));
}

void TimingSession::showTime() {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", positionMinutes(position_), positionSeconds(position_));
    view_.setTime(text);
}

void TimingSession::showLine() {
    const int i = lyricLineAt(times_, positionToSeconds(position_));
    // Index 0 means no timed line has begun yet, and the line already shown needs no redraw.
    if (i == 0 || i == line_) return;
    view_.setLine(lineText(i).value_or(platform::text::toUtf8(disc_keys::noLyric())));
    line_ = i;
}

void TimingSession::fail() {
    playing_ = paused_ = seeking_ = seekForward_ = seekBackward_ = false;
    state_ = 0;
    resumeCountdown_ = 0;
    // The transport state is cleared on every call, but the timer is killed and the view ended
    // only once.
    if (ended_) return;
    ended_ = true;
    timers_.killTimer(kTimerTiming);
    view_.end();
}

bool TimingSession::timingPlay() {
    if (device_.devicePlay(position_)) return true;
    fail();
    return false;
}

bool TimingSession::timingStop() {
    if (device_.deviceStop()) return true;
    fail();
    return false;
}

bool TimingSession::readPosition() {
    const Position p = device_.devicePosition();
    if (p == -1) {
        fail();
        return false;
    }
    position_ = p;
    return true;
}

void TimingSession::deviceLost() {
    playing_ = paused_ = seeking_ = seekForward_ = seekBackward_ = false;
    state_ = 0;
    resumeCountdown_ = 0;
}

void TimingSession::songChosen(int index) {
    // While playing, or when the user will not lose unsaved times, the list goes back to the
    // current track; selectSong takes a 0-based index while track_ is 1-based.
    if (playing_) {
        view_.selectSong(track_ - 1);
        return;
    }
    if (dirty_ && !view_.confirm(kUnsaved, MessageIcon::Warning)) {
        view_.selectSong(track_ - 1);
        return;
    }
    // An invalid index is dropped only after the question, so dirty_ stays set.
    if (index < 0 || index >= trackCount_) return;
    dirty_ = false;
    view_.setLine(" ");
    track_ = index + 1;
    position_ = makePosition(track_, 0, 0);
    load();
    line_ = 0;
    showTime();
}

void TimingSession::toggleMode() {
    mode_ = mode_ ? 0 : 1;
    view_.setMode(mode_ ? "ﾀｲﾐﾝｸﾞ設定" : "確認");
}

void TimingSession::mark() {
    if (!playing_ || paused_) return;
    // In check mode (0), only the first mark is taken, which is the one play() makes.
    if (mode_ == 0 && line_ != 0) return;
    if (line_ >= kMaxLyricLines) return;
    const auto text = lineText(line_ + 1);
    if (!text) return;  // there is no further line
    ++line_;
    view_.setLine(*text);
    if (line_ >= 2) dirty_ = true;
    if (!readPosition()) return;
    times_[static_cast<std::size_t>(line_)] = line_ == 1 ? 0u : static_cast<std::uint32_t>(positionToSeconds(position_));
}

void TimingSession::save() {
    if (playing_) {
        view_.inform("CD再生中は、保存できません", MessageIcon::Information);
        return;
    }
    if (!view_.confirm("歌詞表示ﾀｲﾐﾝｸﾞをﾌｧｲﾙに保存してよろしいですか?", MessageIcon::Question)) return;
    // The times become non-decreasing; the keys past the last one written go, in the same save.
    const std::string section = disc_keys::timesSection(track_);
    int i = 1;
    // Walks the lines up to the kMissingInt marker, raising each time to at least the one before
    // it: times 0, 30, 25, 40 become 0, 30, 30, 40.
    for (; i <= kMaxLyricLines && times_[static_cast<std::size_t>(i)] != static_cast<std::uint32_t>(kMissingInt); ++i)
        if (i > 1 && times_[static_cast<std::size_t>(i)] < times_[static_cast<std::size_t>(i) - 1])
            times_[static_cast<std::size_t>(i)] = times_[static_cast<std::size_t>(i) - 1];
    const int written = i - 1;
    const auto saved = file_.change([&](platform::profile::Profile& p) {
        for (int k = 1; k <= written; ++k)
            (void)p.setInt(section, std::to_string(k), static_cast<int>(times_[static_cast<std::size_t>(k)]));
        // Old keys are removed from the first unwritten one until removeKey reports false.
        for (int k = written + 1; k <= kMaxLyricLines && p.removeKey(section, std::to_string(k)); ++k) {
        }
    });
    if (!saved) {
        // The times stay unsaved, so leaving still asks.
        view_.inform(discFileErrorText(saved.error()), MessageIcon::Warning);
        return;
    }
    dirty_ = false;
}

void TimingSession::play() {
    if (paused_) {
        pause();
        return;
    }
    if (playing_) return;
    playing_ = true;
    state_ = 2;
    if (!timingPlay()) return;
    if (line_ == 0) mark();
}

void TimingSession::stop() {
    if (!playing_) return;
    playing_ = paused_ = false;
    line_ = 0;
    state_ = 0;
    view_.setLine(" ");
    position_ = makePosition(track_, 0, 0);
    showTime();
    timingStop();
}

void TimingSession::pause() {
    if (!playing_) return;
    if (paused_) {
        paused_ = false;
        state_ = 2;
        timingPlay();
        return;
    }
    paused_ = true;
    state_ = 0;
    // The position is read before the device stops, so resuming plays from where it paused.
    if (!readPosition()) return;
    showTime();
    timingStop();
}

void TimingSession::seekPress(bool forward) {
    // Clearing the countdown lets a press during the wait after a release keep seeking. Only a
    // running play is stopped first; otherwise only position_ moves.
    resumeCountdown_ = 0;
    if (playing_ && !paused_ && !seeking_) {
        state_ = 0;
        if (!readPosition()) return;
        showTime();
        if (!timingStop()) return;
    }
    seeking_ = true;
    seekForward_ = forward;
    seekBackward_ = !forward;
}

void TimingSession::seekRelease() {
    seekForward_ = seekBackward_ = false;
    // While playing, seeking_ stays set with no direction until the 10-tick (1 s) countdown in
    // timer() resumes play.
    if (playing_ && !paused_ && seeking_) resumeCountdown_ = 10;
    else seeking_ = false;
}

bool TimingSession::leave() {
    if (playing_) {
        view_.inform("CD再生中は、終了できません", MessageIcon::Information);
        return false;
    }
    if (dirty_ && !view_.confirm(kUnsaved, MessageIcon::Warning)) return false;
    timers_.killTimer(kTimerTiming);
    ended_ = true;
    return true;
}

void TimingSession::abandon() {
    // A paused device is already stopped, and no question about unsaved times is asked.
    if (playing_ && !paused_) device_.deviceStop();
    playing_ = paused_ = seeking_ = seekForward_ = seekBackward_ = false;
    timers_.killTimer(kTimerTiming);
    ended_ = true;
}

void TimingSession::timer(int id) {
    if (id != kTimerTiming || ended_) return;
    // Seeking moves one second per tick: ten times as fast as playing.
    if (seeking_) {
        const int s = positionToSeconds(position_);
        if (seekBackward_) {
            const int to = std::max(0, s - 1);
            position_ = makePosition(track_, to / 60, to % 60);
            showTime();
            showLine();
        } else if (seekForward_) {
            const int length = track_ >= 1 && track_ < static_cast<int>(trackSeconds_.size())
                                   ? trackSeconds_[static_cast<std::size_t>(track_)]
                                   : 0;
            // Forward seeking stops one second short of the end. For a 200-second track it moves
            // up to second 198, and the next tick returns to the track start and ends playback; an
            // unknown track length of 0 ends it at once.
            if (s + 1 < length - 1) {
                position_ = makePosition(track_, (s + 1) / 60, (s + 1) % 60);
            } else {
                position_ = makePosition(track_, 0, 0);
                playing_ = paused_ = seeking_ = seekForward_ = seekBackward_ = false;
                resumeCountdown_ = 0;
            }
            showTime();
            // In timing mode, a line already marked stays shown rather than following the stored
            // times.
            if (mode_ == 0 || line_ == 0) showLine();
        }
    }
    if (resumeCountdown_ != 0 && --resumeCountdown_ == 0 && playing_ && !paused_) {
        state_ = 2;
        seeking_ = seekForward_ = seekBackward_ = false;
        if (!timingPlay()) return;
    }
    ++ticks_;
    // At 100 ms a tick, the position is polled every 500 ms; the lines follow the stored times
    // only in check mode.
    if (state_ == 2 && ticks_ % 5 == 0) {
        if (!readPosition()) return;
        showTime();
        if (mode_ == 0) showLine();
    }
}

void TimingSession::endOfSong() {
    // Ignored when the dialog itself stopped the device. Otherwise it resets like stop() but keeps
    // unsaved times.
    if (!playing_ || paused_ || seeking_) return;
    playing_ = false;
    view_.setLine(" ");
    position_ = makePosition(track_, 0, 0);
    showTime();
    state_ = 0;
    line_ = 0;
}

}  // namespace zelcdn
