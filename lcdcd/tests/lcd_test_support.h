#pragma once
// Helpers for the LCD player's tests: "QXCD32.ini" read back by Python's configparser, disc
// images made by tools/cdimage, and a view that records what the deck shows.

#include "lcdcd/deck.h"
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

// The file as configparser reads it in cp932 (keys keep their case); values come back as UTF-8.
inline IniSections readByPython(const fs::path& ini) {
    const char* script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "for s in c.sections():\n"
        "    for k, v in c[s].items():\n"
        "        sys.stdout.write(s + '\\t' + k + '\\t' + v + '\\n')\n";
    const auto r = runTool({"/usr/bin/python3", "-c", script, ini.string()});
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

// The repository, for tools/cdimage (ctest sets SUITE_SOURCE_DIR).
inline fs::path sourceDir() {
    const char* s = std::getenv("SUITE_SOURCE_DIR");
    return s && *s ? fs::path(s) : fs::path(".");
}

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
    }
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

}  // namespace lcdtest
