#pragma once
// The sample layout of a PCM stream: interleaved frames, left channel first.

#include <cstdint>

namespace platform::audio {

struct PcmFormat {
    int sampleRate = 44100;    // frames per second, 1000..384000
    int channels = 2;          // 1 or 2
    int bitsPerSample = 16;    // 16: signed little-endian; 8: unsigned, 128 is silence

    int bytesPerSample() const { return bitsPerSample / 8; }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
    std::uint8_t silenceByte() const { return bitsPerSample == 8 ? 0x80 : 0x00; }

    bool valid() const {
        return sampleRate >= 1000 && sampleRate <= 384000 && (channels == 1 || channels == 2) &&
               (bitsPerSample == 8 || bitsPerSample == 16);
    }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

}  // namespace platform::audio
