#pragma once
// Helpers for the LCD player's tests: "QXCD32.ini" read back by Python's configparser, disc
// images made by tools/cdimage, and a view that records what the deck shows.

#include "lcdcd/deck.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"
#include "platform/mci/cdaudio_memory_disc.h"
#include "platform/mci/tests/fake_aux_devices.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/manual_timers.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lcdtest {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::writeFile;

using IniSections = std::map<std::string, std::map<std::string, std::string>>;

// The file as configparser reads it in cp932 (keys keep their case); values come back as UTF-8,
// or with Read::Bytes as the file's own bytes (read as latin-1, which takes every byte as it is).
enum class Read { Cp932, Bytes };
inline IniSections readByPython(const fs::path& ini, Read read = Read::Cp932) {
    const char* script =
        "import configparser, sys\n"
        "enc = sys.argv[2]\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding=enc)\n"
        "out = 'latin-1' if enc == 'latin-1' else 'utf-8'\n"
        "for s in c.sections():\n"
        "    for k, v in c[s].items():\n"
        "        sys.stdout.buffer.write((s + '\\t' + k + '\\t' + v + '\\n').encode(out))\n";
    const auto r = runTool({"/usr/bin/python3", "-c", script, ini.string(), read == Read::Bytes ? "latin-1" : "cp932"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    IniSections out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find('\t');
        const auto b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        out[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
    }
    return out;
}

using testsupport::sourceDir;  // the repository, for tools/cdimage

// NAME.cue/.bin in `dir` with one audio track per length in seconds ("5,7.5,4.2").
inline bool makeImage(const fs::path& dir, const std::string& name, const std::string& lengths) {
    const auto r = runTool({"/usr/bin/python3", (sourceDir() / "tools/cdimage/make_cd_image.py").string(),
                            (dir / name).string(), "--lengths", lengths});
    return r.exitCode == 0 && fs::exists(dir / (name + ".cue"));
}

// While it lives, no file can grow past 16 bytes, so every save of a settings file fails (for
// root too, whom a read-only folder would not stop).
class WritesFail {
public:
    WritesFail() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~WritesFail() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    WritesFail(const WritesFail&) = delete;
    WritesFail& operator=(const WritesFail&) = delete;

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
};

// What the deck showed last.
class RecordingView : public qxcd::DeckView {
public:
    void showKeys(const qxcd::Toolbar& k) override { keys = k; }
    void showModeCaptions(const std::string& s, const std::string& m) override {
        state = s;
        mode = m;
        states.push_back(s);
    }
    void closeOptions() override { ++optionsClosed; }
    void showProgrammeCaption(const std::string& text) override { programme = text; }
    void enableVolume(bool on) override { volumeEnabled = on; }
    void showVolume(int value) override { volume = value; }
    void quit() override { ++quits; }
    bool normalState() const override { return normal; }
    void placePanels(const qxcd::PanelPlaces& p) override { places = p; }
    void showDirectButtons(const qxcd::DirectButtons& b) override { buttons = b; }
    void applyColors(const qxcd::Settings&) override { ++colourApplications; }
    void printText(int n) override { printed.push_back(n); }
    void drawDigit(int box, int code) override {
        digits[static_cast<std::size_t>(box)] = code;
        draws.push_back({box, code});
    }
    void setLamp(int k, bool lit, bool) override { lamps[static_cast<std::size_t>(k)] = lit; }

    qxcd::Toolbar keys;
    std::vector<std::string> states;  // every state caption shown, in order
    int optionsClosed = 0;
    bool normal = true;
    qxcd::PanelPlaces places;
    qxcd::DirectButtons buttons;
    int colourApplications = 0;
    std::vector<int> printed;
    std::array<int, qxcd::kDigitBoxes> digits{};
    std::vector<std::pair<int, int>> draws;
    std::array<bool, qxcd::kLamps> lamps{};
    std::string state, mode, programme;
    bool volumeEnabled = true;
    int volume = -1;
    int quits = 0;
};

// The form's timers on a clock moved by hand.
class TestTimers final : public qxcd::TimerHost {
public:
    testsupport::ManualTimers manual;
    void startTimer(qxcd::TimerId id, int ms) override { manual.start(static_cast<int>(id), ms); }
    void stopTimer(qxcd::TimerId id) override { manual.stop(static_cast<int>(id)); }
    bool timerRunning(qxcd::TimerId id) const override { return manual.running(static_cast<int>(id)); }
};

// Milliseconds of a CD frame count (75 a second).
inline std::int32_t cdFrames(double seconds) { return static_cast<std::int32_t>(seconds * 75 + 0.5); }

// The deck over its own cdaudio device: a disc source (an image drive or a disc in memory),
// sound on a manual clock (into a WAVE file when asked), timers moved by hand, every command
// string logged.
struct RigOptions {
    std::string ini;                     // the settings file at start
    std::optional<fs::path> wave;        // record what is played
    bool noDrive = false;                // making the drive fails
    platform::mci::AuxDeviceList* aux = nullptr;  // default: the device's own
};

struct Rig {
    using Options = RigOptions;

    explicit Rig(std::shared_ptr<platform::mci::CdSource> source, Options o = {}) : opts(std::move(o)) {
        namespace mci = platform::mci;
        if (!opts.ini.empty()) writeFile(dir / "QXCD32.ini", opts.ini);
        file.emplace(dir / "QXCD32.ini");
        mci::CdAudioSetup setup;
        const bool none = opts.noDrive;
        setup.makeSource = [source, none]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> {
            if (none) return std::unexpected(std::string("no drive"));
            return source;
        };
        setup.output = opts.wave ? platform::audio::OutputTarget::waveFile(*opts.wave, platform::audio::Pacing::Manual, clock)
                                 : platform::audio::OutputTarget::null(platform::audio::Pacing::Manual, clock);
        cd = mci::installCdAudio(system, setup);
        qxcd::DeckSetup d;
        d.file = &*file;
        d.aux = opts.aux ? opts.aux : &cd->aux();
        d.view = &view;
        d.screen = {9600, 7200};
        d.clock = [] { return std::pair{21, 7}; };
        d.send = [this](const std::string& command, std::string& answer) {
            sent.push_back(command);
            const auto code = system.sendString(command, answer);
            if (const auto forced = answers.find(command); forced != answers.end()) answer = forced->second;
            return code;
        };
        d.timers = &timers;
        d.random = [this] { return randomValue; };
        deck.emplace(d);
        timers.manual.fire = [this](int id) { deck->timerTick(static_cast<qxcd::TimerId>(id)); };
    }
    ~Rig() {
        if (deck) deck->unload(std::nullopt);
    }

    // Start-up: the window shown, the first try to read a disc.
    void start() {
        deck->load();
        deck->start();
    }
    // Moves the sound and the timers on by `ms` in steps of 50 ms.
    void run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 50) {
            clock->advance(2205);
            timers.manual.advance(50);
        }
    }
    void click(qxcd::Key key) {
        const qxcd::KeyState s = view.keys[key];
        ASSERT_TRUE(s.enabled) << qxcd::keyInfo(key).key;
        deck->toolbarClick(key, qxcd::keyInfo(key).check ? !s.pressed : false);
    }
    // The commands sent since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    bool running(qxcd::TimerId id) const { return timers.manual.running(static_cast<int>(id)); }
    const qxcd::CdPlayerState& st() const { return deck->state(); }

    Options opts;
    TempDir dir;
    std::shared_ptr<platform::audio::ManualClock> clock = std::make_shared<platform::audio::ManualClock>();
    platform::mci::MciSystem system;
    std::shared_ptr<platform::mci::CdAudio> cd;
    std::vector<std::string> sent;
    std::map<std::string, std::string> answers;  // answers put in the device's place
    RecordingView view;
    TestTimers timers;
    double randomValue = 0.0;
    std::optional<qxcd::SettingsFile> file;
    std::optional<qxcd::Deck> deck;
};

// A disc in memory with tracks of the given lengths in seconds.
inline std::shared_ptr<platform::mci::CdMemoryDisc> memoryDisc(const std::vector<double>& seconds) {
    std::vector<std::int32_t> frames;
    for (double s : seconds) frames.push_back(cdFrames(s));
    return std::make_shared<platform::mci::CdMemoryDisc>(platform::mci::CdMemoryDisc::audioToc(frames));
}

// Two devices: the first cannot tell its capabilities.
inline mcitest::FakeAuxDevices twoDevices(std::uint32_t firstVolume = 0x10001000u, std::uint32_t secondVolume = 0x80008000u) {
    mcitest::FakeAuxDevices devices;
    devices.devices = {{"", platform::mci::AUXCAPS_CDAUDIO, platform::mci::AUXCAPS_VOLUME, false, firstVolume},
                       {"Line CD", platform::mci::AUXCAPS_CDAUDIO, platform::mci::AUXCAPS_VOLUME, true, secondVolume}};
    return devices;
}

}  // namespace lcdtest
