#pragma once
// Helpers for the lyric player's tests (scratch folders and tools run with an argument vector
// come from platform/testing): disc images of tracks of any length made with sox, a recording main window, window timers
// moved by hand, and a rig that runs the player on a manual clock over any disc source with
// every device command logged.

#include "lyriccd/player.h"
#include "lyriccd/settings.h"
#include "platform/events/poster.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"
#include "platform/mci/cdaudio_memory_disc.h"
#include "platform/mci/tests/fake_aux_devices.h"
#include "platform/testing/manual_timers.h"
#include "platform/testing/registry_file.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zeltest {

namespace fs = std::filesystem;
namespace mci = platform::mci;
using namespace zelcdn;

using testsupport::readFile;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::writeFile;

// A cue/bin image of audio tracks of the given lengths in seconds, each a sine of its own
// pitch made by sox and padded with silence to whole sectors; `tracks` keeps each track's bytes.
struct DiscImage {
    fs::path cue;
    fs::path bin;
    std::vector<std::string> tracks;
};

inline std::optional<DiscImage> makeDiscImage(const fs::path& dir, const std::string& name,
                                              const std::vector<double>& seconds) {
    DiscImage image;
    image.cue = dir / (name + ".cue");
    image.bin = dir / (name + ".bin");
    std::string cue = "FILE \"" + name + ".bin\" BINARY\r\n";
    std::string bin;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const fs::path raw = dir / (name + "_" + std::to_string(i + 1) + ".raw");
        const long frames = std::lround(seconds[i] * 44100);
        const int left = 300 + 37 * static_cast<int>(i + 1);
        const ToolResult r = runTool({"sox", "-D", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer",
                                 "-L", "-t", "raw", raw.string(), "synth", std::to_string(frames) + "s", "sine",
                                 std::to_string(left), "sine", std::to_string(left * 3 / 2), "vol", "0.5"});
        if (r.exitCode != 0) return std::nullopt;
        std::string track = readFile(raw);
        fs::remove(raw);
        track.resize(static_cast<std::size_t>(frames) * 4);
        track.resize((track.size() + 2351) / 2352 * 2352, '\0');
        const std::size_t lba = bin.size() / 2352;
        char line[128];
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\r\n    INDEX 01 %02zu:%02zu:%02zu\r\n", i + 1,
                      lba / 4500, lba / 75 % 60, lba % 75);
        cue += line;
        bin += track;
        image.tracks.push_back(std::move(track));
    }
    writeFile(image.bin, bin);
    writeFile(image.cue, cue);
    return image;
}

// An older version's settings file written by Python's configparser in CP932: section
// "ZELCD" with the given keys and values (UTF-8 here; bytes that are no UTF-8, such as those of
// a temporary folder's name, go into the file as they are).
inline bool writeLegacyIni(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                     "import configparser, sys\n"
                                     "c = configparser.ConfigParser(interpolation=None)\n"
                                     "c.optionxform = str\n"
                                     "c['ZELCD'] = dict(zip(sys.argv[2::2], sys.argv[3::2]))\n"
                                     "with open(sys.argv[1], 'w', encoding='cp932', errors='surrogateescape') as f: c.write(f)\n",
                                     path.string()};
    for (const auto& [key, value] : values) {
        argv.push_back(key);
        argv.push_back(value);
    }
    return runTool(argv).exitCode == 0;
}

// Section `section` (UTF-8) of a profile file as Python's configparser reads it in CP932:
// "key=value" pairs joined by ','; "-" when the section is missing.
inline std::string sectionAsRead(const fs::path& file, const std::string& section) {
    const ToolResult r = runTool({"/usr/bin/python3", "-c",
                                  "import configparser, sys\n"
                                  "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                                  "c.read(sys.argv[1], encoding='cp932')\n"
                                  "s = c[sys.argv[2]] if c.has_section(sys.argv[2]) else None\n"
                                  "sys.stdout.buffer.write(('-' if s is None else ','.join(k + '=' + s[k] for k in s)).encode())\n",
                                  file.string(), section});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The bytes of `key` in `section` (CP932 bytes) as configparser finds them, read as latin-1 so
// that bytes that are no CP932 text come back as they are; "-" when missing.
inline std::string valueBytes(const fs::path& file, const std::string& section, const std::string& key) {
    std::string hex;
    for (unsigned char c : section) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    const ToolResult r = runTool({"/usr/bin/python3", "-c",
                                  "import configparser, sys\n"
                                  "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                                  "c.read(sys.argv[1], encoding='latin-1')\n"
                                  "s = bytes.fromhex(sys.argv[2]).decode('latin-1')\n"
                                  "k = sys.argv[3]\n"
                                  "sys.stdout.buffer.write(c[s][k].encode('latin-1') if c.has_option(s, k) else b'-')\n",
                                  file.string(), hex, key});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The bytes of the work folder a settings store keeps, as a reader of our own finds its
// "workdir" value; "-" when there is none.
inline std::string storedWorkdirBytes(const fs::path& store) {
    return testsupport::registryString(store, kSettingsKey, "workdir").value_or("-");
}

// The names under `folder`, every level, relative to it ("a", "a/ZELCD.INI").
inline std::set<std::string> namesUnder(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out.insert(entry.path().lexically_relative(folder).native());
    return out;
}

// Runs `f` with the process's file size limit at 16 bytes: every larger write fails, also for
// root.
template <typename F>
void withTinyFileSizeLimit(F&& f) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::forward<F>(f)();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
}

// The sample bytes of a WAVE file with the canonical 44-byte header.
inline std::string waveData(const fs::path& p) {
    const std::string bytes = readFile(p);
    EXPECT_GE(bytes.size(), 44u) << p;
    if (bytes.size() < 44) return {};
    EXPECT_EQ(bytes.substr(36, 4), "data");
    return bytes.substr(44);
}

using mcitest::FakeAuxDevices;

inline constexpr int WM_CLOSE = 0x0010;
inline constexpr int WM_COMMAND = 0x0111;

// The main window as the player sees it: captions, song list and what it was asked to do.
class RecordingView final : public PlayerView {
public:
    explicit RecordingView(std::shared_ptr<platform::events::QueuePoster> queue) : queue_(std::move(queue)) {}

    void setCaption(int id, const std::string& text) override { captions[id] = text; }
    void setWindowCaption(const std::string& text) override { windowCaption = text; }
    void clearSongList() override {
        songs.clear();
        selection = -1;
    }
    void addSong(const std::string& text) override { songs.push_back(text); }
    void selectSong(int index) override { selection = index; }
    int selectedSong() const override { return selection; }
    MessageAnswer message(const std::string& text, MessageIcon, MessageButtons buttons) override {
        messages.push_back(text);
        if (!answers.empty()) {
            const MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    void postCommand(int id) override { queue_->post({WM_COMMAND, id, 0}); }
    void beep() override { ++beeps; }
    void closeWindow() override { queue_->post({WM_CLOSE, 0, 0}); }
    void focusMainWindow() override { ++focusCalls; }
    void resizeMain(bool w) override { wide = w; }
    void setVolumeButtons(int count) override { volumeButtons = count; }
    void drawVolumeBitmap() override { ++volumePictures; }
    void drawVolume(const std::vector<VolumeSegment>& s) override { segments = s; }

    std::map<int, std::string> captions;
    std::string windowCaption;
    std::vector<std::string> songs;
    int selection = -1;
    std::vector<std::string> messages;
    std::deque<MessageAnswer> answers;
    int beeps = 0;
    int focusCalls = 0;
    bool wide = false;
    int volumeButtons = 0;
    int volumePictures = 0;
    std::vector<VolumeSegment> segments;  // of the last draw

private:
    std::shared_ptr<platform::events::QueuePoster> queue_;
};

// Window timers on a clock moved by hand, in milliseconds.
class ManualTimers final : public TimerHost {
public:
    ManualTimers() {
        clock_.fire = [this](int id) {
            if (fire) fire(id);
        };
    }
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    std::function<void(int)> fire;
    std::set<int> refuse;  // ids whose start fails

    bool startTimer(int id, int periodMs) override {
        if (refuse.count(id)) return false;
        clock_.start(id, periodMs);
        return true;
    }
    void killTimer(int id) override { clock_.stop(id); }
    bool running(int id) const { return clock_.running(id); }
    void advance(std::int64_t ms) { clock_.advance(ms); }
    std::int64_t now() const { return clock_.now(); }

private:
    testsupport::ManualTimers clock_;
};

// One command the player gave the device.
struct DeviceCall {
    std::uint32_t message = 0;
    std::uint32_t flags = 0;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

// Forwards to the real cdaudio device and logs every command message.
class LoggingDevice final : public mci::Device {
public:
    LoggingDevice(std::unique_ptr<mci::Device> inner, std::shared_ptr<std::vector<DeviceCall>> log)
        : inner_(std::move(inner)), log_(std::move(log)) {}
    mci::MciError command(mci::DeviceId id, std::uint32_t message, std::uint32_t flags, mci::CommandParms parms) override {
        DeviceCall call{message, flags, 0, 0};
        if (auto* p = std::get_if<mci::PlayParms*>(&parms)) {
            call.from = (*p)->from;
            call.to = (*p)->to;
        }
        log_->push_back(call);
        return inner_->command(id, message, flags, parms);
    }
    mci::MciError command(mci::DeviceId id, const mci::StringCommand& c, std::string& answer,
                          const mci::NotifyTarget& callback) override {
        return inner_->command(id, c, answer, callback);
    }
    void close() override { inner_->close(); }

private:
    std::unique_ptr<mci::Device> inner_;
    std::shared_ptr<std::vector<DeviceCall>> log_;
};

inline std::uint32_t tmsf(int track, int minutes, int seconds, int frames = 0) {
    return mci::packTmsf({track, minutes, seconds, frames});
}

// The player over a disc source, its audio played on a manual clock (into a WAVE file when
// asked), the main window's messages in one queue, timers moved by hand.
struct Rig {
    struct Options {
        std::optional<fs::path> wave;        // record what is played
        std::optional<fs::path> workdir;     // a valid work directory (created)
        zelcdn::Options options;
        int keyboardFamily = 0;
        Settings* settings = nullptr;        // where the options are saved
        VolumeDevices volume;                // loaded
    };

    Rig(std::shared_ptr<mci::CdSource> source, Options o) : opts(std::move(o)) {
        mci::CdAudioSetup setup;
        setup.makeSource = [source]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> { return source; };
        setup.output = opts.wave ? platform::audio::OutputTarget::waveFile(*opts.wave, platform::audio::Pacing::Manual, clock)
                                 : platform::audio::OutputTarget::null(platform::audio::Pacing::Manual, clock);
        cd = std::make_shared<mci::CdAudio>(setup);
        mci.registerDeviceType("cdaudio", mci::MCI_DEVTYPE_CD_AUDIO,
                               [cdAudio = cd, log = calls](const mci::DeviceRequest&)
                                   -> std::expected<std::unique_ptr<mci::Device>, mci::MciError> {
                                   auto d = cdAudio->openDevice();
                                   if (!d) return std::unexpected(d.error());
                                   return std::unique_ptr<mci::Device>(new LoggingDevice(std::move(*d), log));
                               });
        PlayerSetup ps;
        ps.mci = &mci;
        ps.notify = mci::notifyPoster(queue);
        ps.view = &view;
        ps.timers = &timers;
        if (opts.workdir) {
            fs::create_directories(*opts.workdir);
            ps.workdir = opts.workdir->string();
            ps.workdirValid = true;
        }
        ps.options = opts.options;
        ps.keyboardFamily = opts.keyboardFamily;
        ps.settings = opts.settings;
        ps.volume = opts.volume;
        player = std::make_unique<Player>(ps);
        timers.fire = [this](int id) {
            if (!closed) player->timer(id);
            pump();
        };
    }
    ~Rig() {
        if (!closed) player->destroy(0, 0);
    }
    // The window closes at (left, top).
    void close(int left, int top) {
        ASSERT_TRUE(player->queryClose());
        player->destroy(left, top);
        closed = true;
    }

    // Window creation and the first second: the device opens and the disc is read.
    void start() {
        ASSERT_TRUE(player->create());
        run(1000);
    }

    // Delivers the messages waiting for the main window, in order.
    void pump() {
        while (auto m = queue->take()) {
            if (closed) continue;
            if (m->number == mci::MM_MCINOTIFY) player->notify(static_cast<std::uint32_t>(m->wParam));
            else if (m->number == WM_COMMAND) player->command(static_cast<int>(m->wParam));
            else if (m->number == WM_CLOSE && player->queryClose()) {
                player->destroy(0, 0);
                closed = true;
            }
        }
    }

    // Moves the clocks on by `ms` in steps of 50 ms: the sound first, then the timers.
    void run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 50) {
            clock->advance(2205);
            pump();
            timers.advance(50);
            pump();
        }
    }

    void command(int id) {
        player->command(id);
        pump();
    }
    void key(int vkCode, bool ctrl = false) {
        player->keyDown(vkCode, ctrl);
        pump();
        player->keyUp(vkCode, ctrl);
        pump();
    }

    // The plays the player gave, oldest first.
    std::vector<DeviceCall> plays() const {
        std::vector<DeviceCall> out;
        for (const auto& c : *calls)
            if (c.message == mci::MCI_PLAY) out.push_back(c);
        return out;
    }
    int count(std::uint32_t message) const {
        int n = 0;
        for (const auto& c : *calls) n += c.message == message;
        return n;
    }
    const disc_state& st() const { return player->state(); }
    const player_globals& g() const { return player->globals(); }

    Options opts;
    std::shared_ptr<platform::audio::ManualClock> clock = std::make_shared<platform::audio::ManualClock>();
    std::shared_ptr<platform::events::QueuePoster> queue = std::make_shared<platform::events::QueuePoster>();
    std::shared_ptr<std::vector<DeviceCall>> calls = std::make_shared<std::vector<DeviceCall>>();
    mci::MciSystem mci;
    std::shared_ptr<mci::CdAudio> cd;
    RecordingView view{queue};
    ManualTimers timers;
    std::unique_ptr<Player> player;
    bool closed = false;
};

}  // namespace zeltest
