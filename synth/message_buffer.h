#pragma once
// The player's one message buffer (`msgbuf`): the body of the document viewer. The MML
// compiler, the converters, the voice-definition reader and the whole-file buffer functions
// append English diagnostics to it; the player also replaces it whole with a song's companion
// text or the WAVE writer's progress line.
//
// It holds at most 8191 bytes of CP932 text (8192 with the terminating NUL of the original
// buffer). Text that does not fit is cut on a character boundary and a marker line is put at
// the end; once full, later appends are dropped, so a long run of diagnostics never overflows.
// Single-threaded: it lives on the window thread like everything that writes to it.

#include <cstddef>
#include <string>
#include <string_view>

namespace synth {

class MessageBuffer {
public:
    static constexpr std::size_t kCapacity = 8191;  // CP932 bytes of text
    static constexpr std::string_view kTruncatedMarker = "\n*** more messages were cut ***\n";

    // Appends text; what does not fit is cut and marked (see above).
    void append(std::string_view text);
    // printf-style append, as the diagnostics are written ("ERROR! Unable to open %s\n").
    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Replaces the whole content (companion text, progress line); cut and marked likewise.
    void set(std::string_view text);
    void clear();

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool truncated() const { return truncated_; }

private:
    std::string text_;
    bool truncated_ = false;
};

// A path as the buffer holds it: as the user reads it (platform::text::pathForDisplay), in CP932
// like the rest of the text ('?' for what CP932 lacks). Its bytes would read as CP932 here, so a
// name in UTF-8 would show as other characters.
std::string pathInMessages(std::string_view path);

}  // namespace synth
