/*
 * Turns the MCI numbers of mci_types.h into text. errorText gives a short English sentence for
 * each listed error code, and modeName gives the word the command-string face answers for a mode.
 * Both return views of string literals, so the text stays valid for the whole program and callers
 * may keep it.
 */
#include "platform/mci/mci_types.h"

namespace platform::mci {

// One case for each MCIERR_ constant in the header; a code added there gets "Unknown error." until
// it gets a case here.
std::string_view errorText(MciError error) {
    switch (error) {
    case MCIERR_NO_ERROR: return "The command succeeded.";
    case MCIERR_INVALID_DEVICE_ID: return "Invalid device id.";
    case MCIERR_UNRECOGNIZED_KEYWORD: return "The driver cannot recognize the command parameter.";
    case MCIERR_UNRECOGNIZED_COMMAND: return "The driver cannot recognize the command.";
    case MCIERR_HARDWARE: return "There is a problem with the media device (no disc, or it failed).";
    case MCIERR_INVALID_DEVICE_NAME: return "The device is not open or not known.";
    case MCIERR_OUT_OF_MEMORY: return "Not enough memory.";
    case MCIERR_DEVICE_OPEN: return "The device name is already used as an alias.";
    case MCIERR_CANNOT_LOAD_DRIVER: return "The device cannot be loaded.";
    case MCIERR_MISSING_COMMAND_STRING: return "No command was given.";
    case MCIERR_PARAM_OVERFLOW: return "The answer does not fit.";
    case MCIERR_MISSING_STRING_ARGUMENT: return "A text argument is missing.";
    case MCIERR_BAD_INTEGER: return "A number is not valid.";
    case MCIERR_MISSING_PARAMETER: return "A required parameter is missing.";
    case MCIERR_UNSUPPORTED_FUNCTION: return "The device does not support this command.";
    case MCIERR_DEVICE_NOT_READY: return "The device is not ready.";
    case MCIERR_INTERNAL: return "Internal error of the device layer.";
    case MCIERR_OUTOFRANGE: return "The value is out of range.";
    case MCIERR_FLAGS_NOT_COMPATIBLE: return "The parameters cannot be used together.";
    case MCIERR_BAD_CONSTANT: return "Unknown value for a parameter.";
    case MCIERR_MUST_USE_SHAREABLE: return "The device is already open.";
    case MCIERR_MISSING_DEVICE_NAME: return "No device name was given.";
    case MCIERR_BAD_TIME_FORMAT: return "Unknown time format.";
    case MCIERR_NO_CLOSING_QUOTE: return "A closing double quote is missing.";
    case MCIERR_DUPLICATE_FLAGS: return "A parameter was given twice.";
    case MCIERR_NULL_PARAMETER_BLOCK: return "No parameter block was given.";
    case MCIERR_EXTRA_CHARACTERS: return "Unexpected words after the command.";
    // The sequencer's own codes (275, 296, 341, 343, 348) are not listed and land here;
    // SequencerPlayer keeps its own errorText() for them.
    default: return "Unknown error.";
    }
}

std::string_view modeName(std::uint32_t mode) {
    switch (mode) {
    case MCI_MODE_NOT_READY: return "not ready";
    case MCI_MODE_STOP: return "stopped";
    case MCI_MODE_PLAY: return "playing";
    case MCI_MODE_RECORD: return "recording";
    case MCI_MODE_SEEK: return "seeking";
    case MCI_MODE_PAUSE: return "paused";
    case MCI_MODE_OPEN: return "open";
    // The empty view lets a caller tell an unknown mode from a known one; modeName(531), for
    // example, is empty.
    default: return {};
    }
}

}  // namespace platform::mci
