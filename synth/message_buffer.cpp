/*
 * Keeps the message text within kCapacity bytes. append() adds text whole while it fits; on the
 * first overflow it cuts on a CP932 boundary, adds the marker and ignores later appends until
 * set() or clear() resets the flag.
 */
#include "synth/message_buffer.h"

#include "platform/text/cp932.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace synth {

void MessageBuffer::append(std::string_view text) {
    if (truncated_ || text.empty()) return;
    if (text_.size() + text.size() <= kCapacity) {
        text_.append(text);
        return;
    }
    // Keep what fits in front of the marker, cut on a CP932 character boundary.
    const std::size_t room = kCapacity - kTruncatedMarker.size();
    // For example, with 8170 bytes already held, the existing text is cut back to leave room for
    // the marker, and the new text is dropped entirely.
    if (text_.size() > room) {
        text_.resize(platform::text::prefixLength(text_, room));
    } else {
        text_.append(platform::text::truncate(text, room - text_.size()));
    }
    text_.append(kTruncatedMarker);
    truncated_ = true;
}

void MessageBuffer::appendf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf consumes its va_list, so the size is measured on a copy. A zero or negative result
    // (empty output or a format failure) appends nothing.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        append(std::string_view(buffer.data(), static_cast<std::size_t>(needed)));
    }
    va_end(args);
}

void MessageBuffer::set(std::string_view text) {
    clear();
    append(text);
}

void MessageBuffer::clear() {
    text_.clear();
    truncated_ = false;
}

std::string pathInMessages(std::string_view path) { return platform::text::toCp932(platform::text::pathForDisplay(path)); }

}  // namespace synth
