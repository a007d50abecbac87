#pragma once
// Numbers of the media control interface, shared by every device of platform/mci (cdaudio now,
// the MIDI sequencer later): device ids, error codes, command messages and their flags, status
// items, modes, time formats and notification results. The values are those the system
// defines, so that program code reads like the documents it is written from.

#include <cstdint>
#include <string_view>

namespace platform::mci {

using DeviceId = std::uint32_t;   // 0 is no device
using MciError = std::uint32_t;   // 0 is success

// Error codes (both faces).
inline constexpr MciError MCIERR_NO_ERROR = 0;
inline constexpr MciError MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MciError MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr MciError MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MciError MCIERR_HARDWARE = 262;
inline constexpr MciError MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr MciError MCIERR_OUT_OF_MEMORY = 264;
inline constexpr MciError MCIERR_DEVICE_OPEN = 265;
inline constexpr MciError MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr MciError MCIERR_MISSING_COMMAND_STRING = 267;
inline constexpr MciError MCIERR_PARAM_OVERFLOW = 268;
inline constexpr MciError MCIERR_MISSING_STRING_ARGUMENT = 269;
inline constexpr MciError MCIERR_BAD_INTEGER = 270;
inline constexpr MciError MCIERR_MISSING_PARAMETER = 273;
inline constexpr MciError MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr MciError MCIERR_DEVICE_NOT_READY = 276;
inline constexpr MciError MCIERR_INTERNAL = 277;
inline constexpr MciError MCIERR_OUTOFRANGE = 282;
inline constexpr MciError MCIERR_FLAGS_NOT_COMPATIBLE = 284;
inline constexpr MciError MCIERR_BAD_CONSTANT = 290;
inline constexpr MciError MCIERR_MUST_USE_SHAREABLE = 291;
inline constexpr MciError MCIERR_MISSING_DEVICE_NAME = 292;
inline constexpr MciError MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr MciError MCIERR_NO_CLOSING_QUOTE = 294;
inline constexpr MciError MCIERR_DUPLICATE_FLAGS = 295;
inline constexpr MciError MCIERR_NULL_PARAMETER_BLOCK = 297;
inline constexpr MciError MCIERR_EXTRA_CHARACTERS = 305;

// A short English description of an error code, for logs and developer dialogs.
std::string_view errorText(MciError error);

// Command messages.
inline constexpr std::uint32_t MCI_OPEN = 0x0803;
inline constexpr std::uint32_t MCI_CLOSE = 0x0804;
inline constexpr std::uint32_t MCI_PLAY = 0x0806;
inline constexpr std::uint32_t MCI_SEEK = 0x0807;
inline constexpr std::uint32_t MCI_STOP = 0x0808;
inline constexpr std::uint32_t MCI_PAUSE = 0x0809;
inline constexpr std::uint32_t MCI_GETDEVCAPS = 0x080B;
inline constexpr std::uint32_t MCI_SET = 0x080D;
inline constexpr std::uint32_t MCI_STATUS = 0x0814;
inline constexpr std::uint32_t MCI_RESUME = 0x0855;

// Flags common to every command.
inline constexpr std::uint32_t MCI_NOTIFY = 0x00000001;
inline constexpr std::uint32_t MCI_WAIT = 0x00000002;
inline constexpr std::uint32_t MCI_FROM = 0x00000004;
inline constexpr std::uint32_t MCI_TO = 0x00000008;
inline constexpr std::uint32_t MCI_TRACK = 0x00000010;

// MCI_OPEN flags.
inline constexpr std::uint32_t MCI_OPEN_SHAREABLE = 0x00000100;
inline constexpr std::uint32_t MCI_OPEN_ELEMENT = 0x00000200;
inline constexpr std::uint32_t MCI_OPEN_ALIAS = 0x00000400;
inline constexpr std::uint32_t MCI_OPEN_TYPE_ID = 0x00001000;
inline constexpr std::uint32_t MCI_OPEN_TYPE = 0x00002000;

// MCI_SEEK flags.
inline constexpr std::uint32_t MCI_SEEK_TO_START = 0x00000100;
inline constexpr std::uint32_t MCI_SEEK_TO_END = 0x00000200;

// MCI_STATUS flag and items.
inline constexpr std::uint32_t MCI_STATUS_ITEM = 0x00000100;
inline constexpr std::uint32_t MCI_STATUS_START = 0x00000200;
inline constexpr std::uint32_t MCI_STATUS_LENGTH = 1;
inline constexpr std::uint32_t MCI_STATUS_POSITION = 2;
inline constexpr std::uint32_t MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr std::uint32_t MCI_STATUS_MODE = 4;
inline constexpr std::uint32_t MCI_STATUS_MEDIA_PRESENT = 5;
inline constexpr std::uint32_t MCI_STATUS_TIME_FORMAT = 6;
inline constexpr std::uint32_t MCI_STATUS_READY = 7;
inline constexpr std::uint32_t MCI_STATUS_CURRENT_TRACK = 8;
inline constexpr std::uint32_t MCI_CDA_STATUS_TYPE_TRACK = 0x00004001;
inline constexpr std::uint32_t MCI_CDA_TRACK_AUDIO = 1088;
inline constexpr std::uint32_t MCI_CDA_TRACK_OTHER = 1089;

// MCI_GETDEVCAPS flag and items.
inline constexpr std::uint32_t MCI_GETDEVCAPS_ITEM = 0x00000100;
inline constexpr std::uint32_t MCI_GETDEVCAPS_CAN_RECORD = 1;
inline constexpr std::uint32_t MCI_GETDEVCAPS_HAS_AUDIO = 2;
inline constexpr std::uint32_t MCI_GETDEVCAPS_HAS_VIDEO = 3;
inline constexpr std::uint32_t MCI_GETDEVCAPS_DEVICE_TYPE = 4;
inline constexpr std::uint32_t MCI_GETDEVCAPS_USES_FILES = 5;
inline constexpr std::uint32_t MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
inline constexpr std::uint32_t MCI_GETDEVCAPS_CAN_EJECT = 7;
inline constexpr std::uint32_t MCI_GETDEVCAPS_CAN_PLAY = 8;
inline constexpr std::uint32_t MCI_GETDEVCAPS_CAN_SAVE = 9;

// Device types (MCI_GETDEVCAPS_DEVICE_TYPE, MCI_OPEN_TYPE_ID).
inline constexpr std::uint32_t MCI_DEVTYPE_CD_AUDIO = 516;
inline constexpr std::uint32_t MCI_DEVTYPE_SEQUENCER = 523;

// MCI_SET flags.
inline constexpr std::uint32_t MCI_SET_DOOR_OPEN = 0x00000100;
inline constexpr std::uint32_t MCI_SET_DOOR_CLOSED = 0x00000200;
inline constexpr std::uint32_t MCI_SET_TIME_FORMAT = 0x00000400;

// Time formats.
inline constexpr std::uint32_t MCI_FORMAT_MILLISECONDS = 0;
inline constexpr std::uint32_t MCI_FORMAT_MSF = 2;
inline constexpr std::uint32_t MCI_FORMAT_TMSF = 10;

// Modes (MCI_STATUS_MODE).
inline constexpr std::uint32_t MCI_MODE_NOT_READY = 524;
inline constexpr std::uint32_t MCI_MODE_STOP = 525;
inline constexpr std::uint32_t MCI_MODE_PLAY = 526;
inline constexpr std::uint32_t MCI_MODE_RECORD = 527;
inline constexpr std::uint32_t MCI_MODE_SEEK = 528;
inline constexpr std::uint32_t MCI_MODE_PAUSE = 529;
inline constexpr std::uint32_t MCI_MODE_OPEN = 530;

// The answer of the command-string face for a mode: "not ready", "stopped", "playing",
// "seeking", "paused", "open"; empty for other values.
std::string_view modeName(std::uint32_t mode);

// Notification results (the wParam of MM_MCINOTIFY).
inline constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
inline constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 0x0002;
inline constexpr std::uint32_t MCI_NOTIFY_ABORTED = 0x0004;
inline constexpr std::uint32_t MCI_NOTIFY_FAILURE = 0x0008;

// The message number a notification is posted with (wParam: result, lParam: device id).
inline constexpr int MM_MCINOTIFY = 0x03B9;

inline constexpr std::uint32_t MCI_TRUE = 1;
inline constexpr std::uint32_t MCI_FALSE = 0;

}  // namespace platform::mci
