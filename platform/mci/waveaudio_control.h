#pragma once
// The multimedia control (MCI.MMControl) over the waveaudio device, with the properties and
// commands a form works it by: FileName, Command ("Open", "Close", "Play", "Pause" as a toggle,
// "Stop", "prev"; letter case does not count), Wait, Mode, Length and Position in milliseconds
// (TimeFormat 0), Error (0, or 30000 plus the MCI error, as the control numbers them), and two
// events posted to the owner: StatusUpdate every UpdateInterval milliseconds (0 stops them),
// and Done with its notify code (wParam: 1 successful) when a play reaches the end of the sound.
//
// Thread rules: every call from the owner's (UI) thread; events arrive there as posted messages.

#include "platform/events/poster.h"
#include "platform/mci/waveaudio_device.h"
#include "platform/timer/periodic_timer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::mci {

inline constexpr std::int32_t kControlErrorBase = 30000;
inline constexpr std::int32_t kNotifySuccessful = 1;  // Done's notify code for a play that ended

class WaveAudioControl {
public:
    struct Setup {
        audio::OutputTarget output = audio::OutputTarget::defaultDevice();
        std::shared_ptr<timer::PeriodicTimer> statusTimer;  // default: a thread timer
        std::shared_ptr<timer::PeriodicTimer> endCheck;     // see WaveAudioDevice
    };
    explicit WaveAudioControl(Setup setup);
    WaveAudioControl() : WaveAudioControl(Setup{}) {}
    ~WaveAudioControl();
    WaveAudioControl(const WaveAudioControl&) = delete;
    WaveAudioControl& operator=(const WaveAudioControl&) = delete;

    void setEvents(events::PosterPtr owner, int statusMessage, int doneMessage);

    std::string FileName;
    bool Wait = false;    // commands finish before they return either way
    int TimeFormat = 0;   // milliseconds, the only format the program uses

    void setCommand(std::string_view command);
    std::int32_t Mode() const { return static_cast<std::int32_t>(device_.mode()); }
    std::int32_t Length() const { return static_cast<std::int32_t>(device_.lengthMs()); }
    std::int32_t Position() const { return static_cast<std::int32_t>(device_.positionMs()); }
    std::int32_t Error() const { return error_; }
    // The device's own description of the last error, English.
    const std::string& ErrorDetail() const { return device_.errorText(); }

    void setUpdateInterval(int milliseconds);
    int UpdateInterval() const { return updateInterval_; }

    WaveAudioDevice& device() { return device_; }

private:
    WaveAudioDevice device_;
    std::shared_ptr<timer::PeriodicTimer> statusTimer_;
    events::PosterPtr owner_;
    int statusMessage_ = 0;
    int doneMessage_ = 0;
    int updateInterval_ = 0;
    std::int32_t error_ = 0;
};

}  // namespace platform::mci
