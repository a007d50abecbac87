#pragma once
// The program's parts wired together: the found-entry table, the main window, playback over
// the multimedia control and the small forms. main.cpp and the tests build it.

#include "platform/mci/waveaudio_control.h"
#include "waveextract/app_startup.h"
#include "waveextract/playback.h"
#include "waveextract/wave_util.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

namespace waveextract {

class MainForm;
class SettingsStore;
class SplashForm;

class VakurotProgram : public QObject, private PlaybackWindow {
public:
    // Messages the multimedia control posts to the program.
    static constexpr int kStatusUpdateMessage = 0x0401;
    static constexpr int kDoneMessage = 0x0402;

    // `audio`: where the sound goes and the timers of the control (tests: a manual clock).
    VakurotProgram(SettingsStore& store, platform::mci::WaveAudioControl::Setup audio = {});
    ~VakurotProgram() override;

    // The main form's Load with `commandLine` (the first argument as it is).
    CommonUtil::AppStartup::Outcome Start(const std::string& commandLine);

    MainForm& form() { return *form_; }
    Playback& playback() { return *playback_; }
    platform::mci::WaveAudioControl& control() { return control_; }
    FoundTable& table() { return table_; }
    SplashForm* splash() const;

protected:
    bool event(QEvent* event) override;

private:
    void menuctl(int state) override;
    void showPanel2(const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption, Icon icon) override;
    void play();
    void showProperty();
    void showAbout();
    void showOptions();

    SettingsStore& store_;
    FoundTable table_;
    platform::mci::WaveAudioControl control_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<MainForm> form_;
    QPointer<SplashForm> splash_;
    bool commandLineFile_ = false;
};

}  // namespace waveextract
