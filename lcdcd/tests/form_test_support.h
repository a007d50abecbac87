#pragma once
// The main form offscreen over a settings file, or over its own cdaudio device playing a
// generated image, for the window tests.

#include "lcdcd/main_form.h"
#include "lcd_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace lcdtest {

struct FormRig {
    explicit FormRig(const fs::path& ini) : file(ini) {
        QApplication::setStyle(QStringLiteral("Windows"));
        qxcd::MainFormSetup setup;
        setup.file = &file;
        setup.screen = {9600, 7200};
        form = std::make_unique<qxcd::MainForm>(setup);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    qxcd::SettingsFile file;
    std::unique_ptr<qxcd::MainForm> form;
};

// The form over its own cdaudio device playing a generated image, sound and timers on
// manual clocks.
struct PlayingForm {
    PlayingForm(const fs::path& cue, const std::string& ini, platform::mci::AuxDeviceList* aux = nullptr)
        : PlayingForm(std::vector<fs::path>{cue}, ini, aux) {}
    // The discs go in in this order, the next each time the door is closed by hand.
    PlayingForm(std::vector<fs::path> cues, const std::string& ini, platform::mci::AuxDeviceList* aux = nullptr) {
        namespace mci = platform::mci;
        QApplication::setStyle(QStringLiteral("Windows"));
        if (!ini.empty()) writeFile(dir / "QXCD32.ini", ini);
        file.emplace(dir / "QXCD32.ini");
        mci::CdAudioSetup cd;
        drive = std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{std::move(cues), {}, {}});
        cd.makeSource = [this]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> { return drive; };
        cd.output = platform::audio::OutputTarget::null(platform::audio::Pacing::Manual, clock);
        audio = mci::installCdAudio(system, cd);
        qxcd::MainFormSetup setup;
        setup.file = &*file;
        setup.aux = aux ? aux : &audio->aux();
        setup.screen = {9600, 7200};
        setup.send = [this](const std::string& command, std::string& answer) {
            sent.push_back(command);
            return system.sendString(command, answer);
        };
        setup.timers = &timers;
        form = std::make_unique<qxcd::MainForm>(setup);
        timers.manual.fire = [this](int id) { form->deck().timerTick(static_cast<qxcd::TimerId>(id)); };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~PlayingForm() { form.reset(); }
    void run(int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock->advance(2205);
            timers.manual.advance(50);
        }
        QCoreApplication::processEvents();
    }
    void click(qxcd::Key key) { QTest::mouseClick(form->button(key), Qt::LeftButton); }
    bool sentCommand(const std::string& c) const { return std::find(sent.begin(), sent.end(), c) != sent.end(); }
    QString state() const { return form->modeCaption(1)->text(); }
    int digit(int box) { return form->deck().readouts().remembered(box); }

    TempDir dir;
    std::optional<qxcd::SettingsFile> file;
    std::shared_ptr<platform::audio::ManualClock> clock = std::make_shared<platform::audio::ManualClock>();
    platform::mci::MciSystem system;
    std::shared_ptr<platform::mci::CdImageDrive> drive;  // its door opens and closes by hand
    std::shared_ptr<platform::mci::CdAudio> audio;
    TestTimers timers;
    std::vector<std::string> sent;
    std::unique_ptr<qxcd::MainForm> form;
};

}  // namespace lcdtest
