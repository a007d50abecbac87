/*
 * Adapts a WaveAudioDevice to MCI's Device interface and registers it under the type "waveaudio".
 * For each open request, the factory registered by installWaveAudio builds one WaveAudioMciDevice
 * and opens the request's element on it. MciSystem gets the device only when that open succeeds.
 * Later command messages reach command(), which passes play, stop, pause, resume and status
 * queries to the wrapped device and refuses string commands.
 */
#include "platform/mci/waveaudio_mci.h"

#include "platform/mci/waveaudio_device.h"

namespace platform::mci {

namespace {

class WaveAudioMciDevice final : public Device {
public:
    explicit WaveAudioMciDevice(audio::OutputTarget output) : device_(std::move(output)) {}

    MciError open(const std::string& element) { return device_.open(element); }

    MciError command(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms) override {
        switch (message) {
        case MCI_PLAY: {
            const bool notify = (flags & MCI_NOTIFY) != 0;
            // The callback is read from parms only when MCI_NOTIFY is set, and it is handed over
            // before play together with the device id.
            if (notify) device_.setNotifyTarget(std::get<PlayParms*>(parms)->callback, id);
            return device_.play(notify);
        }
        case MCI_STOP: return device_.stop();
        case MCI_PAUSE: return device_.pause();
        case MCI_RESUME: {
            const bool notify = (flags & MCI_NOTIFY) != 0;
            if (notify) device_.setNotifyTarget(std::get<GenericParms*>(parms)->callback, id);
            return device_.resume(notify);
        }
        case MCI_STATUS: {
            StatusParms& s = *std::get<StatusParms*>(parms);
            // Without MCI_STATUS_ITEM no item is named, so the request fails before s.item is
            // read.
            if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
            switch (s.item) {
            case MCI_STATUS_MODE: s.returnValue = device_.mode(); return MCIERR_NO_ERROR;
            case MCI_STATUS_LENGTH: s.returnValue = device_.lengthMs(); return MCIERR_NO_ERROR;
            case MCI_STATUS_POSITION: s.returnValue = device_.positionMs(); return MCIERR_NO_ERROR;
            default: return MCIERR_UNSUPPORTED_FUNCTION;
            }
        }
        default: return MCIERR_UNSUPPORTED_FUNCTION;
        }
    }

    // This device answers every string command with MCIERR_UNSUPPORTED_FUNCTION.
    MciError command(DeviceId, const StringCommand&, std::string&, const NotifyTarget&) override {
        return MCIERR_UNSUPPORTED_FUNCTION;
    }

    void close() override { device_.close(); }

private:
    WaveAudioDevice device_;
};

}  // namespace

void installWaveAudio(MciSystem& system, audio::OutputTarget output) {
    system.registerDeviceType("waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO,
                              [output](const DeviceRequest& request) -> std::expected<std::unique_ptr<Device>, MciError> {
                                  // An empty element fails before any device is built.
                                  if (request.element.empty()) return std::unexpected(MCIERR_MISSING_PARAMETER);
                                  auto device = std::make_unique<WaveAudioMciDevice>(output);
                                  // On a failed open the device's own error is returned and the
                                  // unique_ptr destroys the unopened device.
                                  if (const MciError e = device->open(request.element); e != MCIERR_NO_ERROR)
                                      return std::unexpected(e);
                                  return device;
                              });
}

}  // namespace platform::mci
