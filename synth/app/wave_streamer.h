#pragma once
// Real-time wave output of a song: three rotating device buffers of six 2048-frame blocks, two
// with the device while the third is filled from the buffer-done message of the one returned.
// It notices when rendering falls behind (a buffer-done message already waiting while a buffer
// is filled, on a device that keeps real time) and asks whether to go on, starts the fade after
// the chosen loop passes, restarts the song in "repeat one" mode, and shuts down after the last
// two buffers have played.
//
// Window thread only. play_refill() may be entered again from the nested message loop of its
// own question box; such calls are counted and worked off by the outer call.

#include "synth/app/message_boxes.h"
#include "synth/app/song_renderer.h"
#include "synth/app/wave_device.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace synth::app {

struct StreamRequest {
    std::filesystem::path song;
    std::string pattern1, pattern2;  // voice folder patterns
    int rateIndex = 4;               // 0..4; 5 and 6 are refused
    int channels = 2;                // 1 mono, 2 stereo
    int effect = 0;
    int fadeSpeed = 0;
    int loops = 1;                   // loop passes before the fade
};

enum class RefillResult { GoOn = 0, Stopped = 1, Ended = 2 };

class WaveStreamer {
public:
    static constexpr int kBlocksPerBuffer = 6;
    static constexpr int kBuffers = 3;

    // `stopFlag` is the play control's stop flag; `programMode` is read at every song end
    // (1 repeats the song).
    WaveStreamer(WaveDevice& device, SongRenderer& renderer, MessageBoxes& boxes, int& stopFlag,
                 const std::int32_t& programMode);
    ~WaveStreamer();

    // play_start: 0 playing, 1 failed after a message box (nothing left open).
    int play_start(const StreamRequest& request);
    // play_refill, for every buffer-done message of the device.
    RefillResult play_refill();

    // Between a successful play_start and the shut-down.
    bool active() const { return active_; }

    // The keyboard display's timer, started with the output and stopped at shut-down.
    std::function<void()> keyTimerStart, keyTimerStop;

    // For tests and the viewer: buffers handed to the device so far, late fills in a row.
    int queued() const { return q_; }
    int lateFills() const { return p_; }

private:
    bool fillLooking(int bufferIndex);  // false: the user chose to stop inside the fill
    int renderBlock(int bufferIndex, int block);
    void applyFadeRule(int result);
    void shutDown();

    WaveDevice& device_;
    SongRenderer& renderer_;
    MessageBoxes& boxes_;
    int& stopFlag_;
    const std::int32_t& programMode_;

    StreamRequest request_;
    EngineSetup setup_;
    bool active_ = false;
    int c_ = 2;                 // output channels
    int q_ = 0;                 // buffers handed to the device so far
    int s_ = 0;                 // 0 running, -1 end reached (draining), -2 drained
    int l_ = 0;                 // result of the latest later block of a fill
    int r_ = 0;                 // entries of play_refill now on the stack
    int p_ = 0;                 // late fills in a row
    std::array<std::vector<std::uint8_t>, kBuffers> buffers_;
    std::array<WaveBuffer, kBuffers> headers_;
    std::vector<std::int16_t> work_;
};

}  // namespace synth::app
