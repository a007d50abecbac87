#pragma once
// Rendering a song into a WAVE file as fast as the engine goes: 16-bit samples as rendered, or
// 8-bit samples scaled by the peak found in a first pass. After every block the progress line
// goes into the message buffer and one waiting window message is let through, so that a stop
// request can arrive; a stop in the second pass keeps the blocks written so far as a valid file.
//
// The file is written beside its target under a temporary name and renamed over it at the end;
// creation, every write and the close are checked, and a failure leaves any old file as it was.

#include "synth/app/message_boxes.h"
#include "synth/app/song_renderer.h"
#include "synth/message_buffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace synth::app {

struct WavRequest {
    std::filesystem::path song, wave;
    std::string pattern1, pattern2;
    int rateIndex = 4;  // 0, 1, 2 or 4; any other index fails without a message
    int channels = 1;
    int effect = 0;
    int fadeSpeed = 0;
    int loops = 1;      // other than 1 or 2 becomes 1
    int bits = 8;       // 8 or 16
};

struct WriterHooks {
    std::function<void()> redrawViewer;
    // Lets one waiting window message through (a stop request may arrive in it).
    std::function<void()> pumpOne;
};

inline constexpr const char* kWriteFailedText = "It failed to write out.";

// write_wav: 0 written (also after a stop in the second pass), 1 failed or stopped. `stopFlag`
// is the play control's; it is cleared here when the writer has seen it.
int write_wav(const WavRequest& request, SongRenderer& renderer, MessageBuffer& msgbuf, MessageBoxes& boxes,
              int& stopFlag, const WriterHooks& hooks);

// The 8-bit divisor for a peak (largest absolute sample): 1 for silence, else (peak-1)/128+1.
int eightBitDivisor(int peak);
// One 16-bit sample as an unsigned 8-bit sample with divisor d.
std::uint8_t toEightBit(std::int16_t sample, int d);

}  // namespace synth::app
