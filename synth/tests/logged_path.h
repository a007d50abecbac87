#pragma once
// A path as a message buffer's log shows it, read back as the log viewer reads it (CP932): as
// the user reads the path, '?' for what CP932 lacks, such as the stand-ins of a temporary folder
// named in bytes that are no text.

#include "platform/text/cp932.h"
#include "synth/message_buffer.h"

#include <filesystem>
#include <string>

namespace synth::testing {

inline std::string loggedPath(const std::filesystem::path& path) {
    return platform::text::toUtf8(pathInMessages(path.native()));
}

}  // namespace synth::testing
