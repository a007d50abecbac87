#pragma once
// The parameter blocks of the command-message face and the interface every device type of
// platform/mci implements. Programs do not use Device directly: they go through MciSystem
// (mci_system.h), which owns the open devices.

#include "platform/mci/mci_notify.h"
#include "platform/mci/mci_types.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::mci {

// Parameter blocks. `callback` receives the notification when the command has MCI_NOTIFY.
struct GenericParms {             // MCI_CLOSE, MCI_STOP, MCI_PAUSE, MCI_RESUME
    NotifyTarget callback;
};

struct OpenParms {                // MCI_OPEN
    NotifyTarget callback;
    DeviceId deviceId = 0;        // out: the id of the opened device
    std::string deviceType;       // MCI_OPEN_TYPE: "cdaudio"
    std::uint32_t deviceTypeId = 0;  // MCI_OPEN_TYPE_ID: MCI_DEVTYPE_CD_AUDIO
    std::string elementName;      // MCI_OPEN_ELEMENT
    std::string alias;            // MCI_OPEN_ALIAS
};

struct StatusParms {              // MCI_STATUS
    NotifyTarget callback;
    std::uint32_t returnValue = 0;  // out
    std::uint32_t item = 0;         // MCI_STATUS_ITEM: MCI_STATUS_...
    std::uint32_t track = 0;        // MCI_TRACK
};

struct SetParms {                 // MCI_SET
    NotifyTarget callback;
    std::uint32_t timeFormat = 0;   // MCI_SET_TIME_FORMAT: MCI_FORMAT_...
};

struct PlayParms {                // MCI_PLAY
    NotifyTarget callback;
    std::uint32_t from = 0;         // MCI_FROM, in the time format
    std::uint32_t to = 0;           // MCI_TO, in the time format
};

struct SeekParms {                // MCI_SEEK
    NotifyTarget callback;
    std::uint32_t to = 0;           // MCI_TO, in the time format
};

struct GetDevCapsParms {          // MCI_GETDEVCAPS
    NotifyTarget callback;
    std::uint32_t returnValue = 0;  // out
    std::uint32_t item = 0;         // MCI_GETDEVCAPS_ITEM: MCI_GETDEVCAPS_...
};

using CommandParms = std::variant<GenericParms*, StatusParms*, SetParms*, PlayParms*, SeekParms*, GetDevCapsParms*>;

// A command string after the verb and the device name: the remaining words (lower case
// except quoted ones), with "notify" and "wait" taken out.
struct StringCommand {
    std::string verb;
    std::string device;
    std::vector<std::string> words;
    bool notify = false;
    bool wait = false;
};

class Device {
public:
    virtual ~Device() = default;

    // One command message. `id` is this device's id (for notifications). Every command that
    // succeeds with MCI_NOTIFY is answered by exactly one notification to its callback.
    virtual MciError command(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms) = 0;

    // One command string (every verb except open). `answer` receives the text answer.
    virtual MciError command(DeviceId id, const StringCommand& command, std::string& answer,
                             const NotifyTarget& callback) = 0;

    // Ends playback and gives up the device (close, and the end of the system).
    virtual void close() = 0;
};

}  // namespace platform::mci
