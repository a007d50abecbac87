/*
 * Adapts WaveAudioDevice to the control's string commands and properties. setCommand matches a
 * command word without regard to case, runs the matching device call and turns its error into the
 * control's number. setEvents and setUpdateInterval turn device notifications and a periodic timer
 * into messages posted to the owner; setEvents must come first.
 */
#include "platform/mci/waveaudio_control.h"

#include "platform/timer/thread_timer.h"

#include <algorithm>
#include <cctype>

namespace platform::mci {
namespace {

// The cast to unsigned char keeps tolower defined for bytes above 127.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

WaveAudioControl::WaveAudioControl(Setup setup)
    : device_(std::move(setup.output), std::move(setup.endCheck)),
      statusTimer_(setup.statusTimer ? std::move(setup.statusTimer) : std::make_shared<timer::ThreadTimer>()) {}

WaveAudioControl::~WaveAudioControl() {
    statusTimer_->stop();
    device_.close();
}

void WaveAudioControl::setEvents(events::PosterPtr owner, int statusMessage, int doneMessage) {
    owner_ = owner;
    statusMessage_ = statusMessage;
    doneMessage_ = doneMessage;
    device_.setNotifyTarget(notifyFunction([owner, doneMessage](const Notification& n) {
        // Only a successful end becomes Done; aborted and superseded plays post nothing.
        if (owner && n.result == MCI_NOTIFY_SUCCESSFUL) owner->post({doneMessage, kNotifySuccessful, 0});
    }));
}

void WaveAudioControl::setCommand(std::string_view command) {
    MciError error = 0;
    if (sameWord(command, "open")) {
        error = device_.open(FileName);
    } else if (sameWord(command, "close")) {
        error = device_.close();
    } else if (sameWord(command, "play")) {
        error = device_.play(true);
    } else if (sameWord(command, "pause")) {
        // Toggle: a paused device resumes with notification on, and any other mode goes to pause.
        error = device_.mode() == MCI_MODE_PAUSE ? device_.resume(true) : device_.pause();
    } else if (sameWord(command, "stop")) {
        error = device_.stop();
    } else if (sameWord(command, "prev")) {
        error = device_.seekToStart();
    } else {
        error = MCIERR_UNRECOGNIZED_COMMAND;
    }
    // Success stays 0; any device error becomes 30000 plus its number.
    error_ = error == 0 ? 0 : kControlErrorBase + static_cast<std::int32_t>(error);
}

void WaveAudioControl::setUpdateInterval(int milliseconds) {
    statusTimer_->stop();
    updateInterval_ = std::max(0, milliseconds);
    if (updateInterval_ == 0 || !owner_) return;
    // The old timer is always stopped first, so 0 or a negative value only stops updates; a
    // positive one is held to the timer's period range.
    const int period = std::clamp(updateInterval_, timer::kMinPeriodMs, timer::kMaxPeriodMs);
    statusTimer_->start(period, [owner = owner_, message = statusMessage_](const timer::Tick&) { owner->post({message, 0, 0}); });
}

}  // namespace platform::mci
