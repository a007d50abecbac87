#pragma once
// How the MIDI converter's readers fail: the message they appended to the player's message buffer
// and the byte offset in their input where reading stopped. The conversion's abort path belongs
// to the caller.

#include <cstddef>
#include <functional>
#include <string>

namespace synth::smf {

struct SmfError {
    std::string message;     // the text appended to msgbuf, e.g. "Gee... It's not SMF!\n"
    std::size_t offset = 0;  // bytes from the start of the input
};

// Redraws the document viewer so that the log shows while a long conversion runs; may be empty.
using RefreshViewer = std::function<void()>;

inline void refresh(const RefreshViewer& viewer) {
    if (viewer) viewer();
}

}  // namespace synth::smf
