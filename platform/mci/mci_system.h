#pragma once
// The media control interface of a process: device types, open devices and both faces the
// programs use, command messages (sendCommand) and command strings (sendString).
//
//   MciSystem mci;                        // or processSystem() (mci_process.h)
//   installCdAudio(mci, setup);           // cdaudio_device.h; more device types may follow
//   OpenParms open; open.deviceType = "cdaudio";
//   mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, open);      // open.deviceId is the device
//   std::string answer;
//   mci.sendString("status cdaudio mode", answer);          // "stopped"
//
// Thread rules: any thread; calls are serialised by one lock. Notifications go to the sink a
// command names (mci_notify.h), from whatever thread the device is on.

#include "platform/mci/mci_device.h"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::mci {

struct DeviceRequest {
    std::string type;      // "cdaudio"
    std::string element;   // a file for compound devices; empty for cdaudio
    std::string alias;     // the name command strings use
};

using DeviceFactory = std::function<std::expected<std::unique_ptr<Device>, MciError>(const DeviceRequest&)>;

class MciSystem {
public:
    MciSystem() = default;
    ~MciSystem();  // closes every open device
    MciSystem(const MciSystem&) = delete;
    MciSystem& operator=(const MciSystem&) = delete;

    // A device type, by its name ("cdaudio") and number (MCI_DEVTYPE_CD_AUDIO). A type may be
    // open once at a time.
    void registerDeviceType(std::string name, std::uint32_t typeId, DeviceFactory factory);

    // Command messages. MCI_OPEN takes OpenParms (the id is ignored); the others the block of
    // their message; a block that does not fit the message gives MCIERR_UNRECOGNIZED_COMMAND.
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, OpenParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, GenericParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, StatusParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, SetParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, PlayParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, SeekParms& parms);
    MciError sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, GetDevCapsParms& parms);

    // A command string; `answer` receives the text answer (empty when there is none). A
    // command with "notify" is answered by a notification to `callback`.
    MciError sendString(std::string_view command, std::string& answer, const NotifyTarget& callback = {});

    // The id of an open device by its alias (without regard to case); 0 when none.
    DeviceId deviceId(std::string_view alias) const;

private:
    struct Open {
        std::unique_ptr<Device> device;
        std::string alias;      // lower case
        std::string type;
    };
    struct Type {
        std::uint32_t id = 0;
        DeviceFactory factory;
    };

    MciError open(std::string type, std::string element, std::string alias, DeviceId& id);
    MciError close(DeviceId id);
    MciError dispatch(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms);
    MciError openString(const StringCommand& c, std::string& answer, const NotifyTarget& callback);
    Open* find(DeviceId id);
    DeviceId findAlias(std::string_view alias) const;

    mutable std::mutex mutex_;
    std::map<std::string, Type> types_;
    std::map<DeviceId, Open> open_;
    DeviceId nextId_ = 1;
};

}  // namespace platform::mci
