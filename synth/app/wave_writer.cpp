/*
 * Renders a song block by block through a SongRenderer and streams each block into a WAVE file,
 * putting progress in the message buffer and checking the stop flag after every block. For 8-bit
 * output the song is rendered twice: a first pass only measures the peak sample, then the renderer
 * is restarted and the second pass scales each sample by a divisor derived from that peak. The
 * 44-byte header is reserved with zeros and written over once the data size is known, just before
 * the file is committed.
 */
#include "synth/app/wave_writer.h"

#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "synth/engine_tables.h"

#include <array>
#include <cstdio>
#include <vector>

namespace synth::app {
namespace {

// The RIFF sizes are 32-bit: a song that would pass this many data bytes cannot be written.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Formats up to three long values into a 160-byte buffer, cutting longer text at that size;
// arguments the format string does not consume are ignored, so one helper serves messages with
// one, two or three numbers.
std::string format(const char* fmt, long a, long b = 0, long c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

}  // namespace

// Gives the smallest divisor that brings the peak within 128: peak 128 gives 1, 129 gives 2, and
// 32768 (the magnitude of -32768) gives 256.
int eightBitDivisor(int peak) { return peak == 0 ? 1 : (peak - 1) / 128 + 1; }

std::uint8_t toEightBit(std::int16_t sample, int d) {
    // Adds the 128 offset plus half the divisor before dividing, which rounds to nearest; with
    // |sample| at most 128d the numerator is never negative. Example d = 2, sample -5: (-5 + 256 +
    // 1) / 2 = 126, while sample +256 gives 256 and is clamped to 255.
    const int v = (sample + 128 * d + d / 2) / d;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
}

int write_wav(const WavRequest& request, SongRenderer& renderer, MessageBuffer& msgbuf, MessageBoxes& boxes,
              int& stopFlag, const WriterHooks& hooks) {
    int rate = 0;
    switch (request.rateIndex) {
    // Only these four indices are looked up; any other returns before the renderer is loaded.
    case 0: case 1: case 2: case 4: rate = kSampleRates[static_cast<std::size_t>(request.rateIndex)]; break;
    default: return 1;
    }
    const int c = request.channels == 1 ? 1 : 2;
    const int bits = request.bits == 16 ? 16 : 8;
    const int loops = request.loops == 1 || request.loops == 2 ? request.loops : 1;
    const EngineSetup setup{request.rateIndex, c, request.effect};
    const std::uint32_t fade = fadeIntervalFor(request.fadeSpeed);
    // The render result is compared with the requested loop count; from the first block where it
    // reaches it, the fade interval is set again after every block.
    auto applyFade = [&](int result) {
        if (result >= loops) renderer.setFadeInterval(fade);
    };
    auto redraw = [&] { if (hooks.redrawViewer) hooks.redrawViewer(); };
    auto pump = [&] { if (hooks.pumpOne) hooks.pumpOne(); };

    if (auto loaded = renderer.load(request.song, request.pattern1, request.pattern2); !loaded) {
        boxes.show(BoxIcon::None, loaded.error());
        return 1;
    }
    std::vector<std::int16_t> work;
    try {
        work.assign(kWorkSamples, 0);
    } catch (const std::bad_alloc&) {
        boxes.show(BoxIcon::Warning, "No memory.");
        renderer.free();
        return 1;
    }
    const WorkArea area(work.data(), kWorkSamples);
    // After the effects stage the block's output sits at the start of the work area, so only these
    // 2048 (mono) or 4096 (stereo) samples are read.
    const std::size_t samplesPerBlock = static_cast<std::size_t>(c * kBlockFrames);
    if (auto started = renderer.start(setup); !started) {
        boxes.show(BoxIcon::Information, started.error());
        renderer.free();
        return 1;
    }
    renderer.setFadeInterval(0);

    int d = 1;
    if (bits == 8) {
        int peak = 0;
        long shownSeconds = -1;
        for (long n = 0;; ++n) {
            const int result = renderer.render(area);
            if (result == -1) break;
            applyFade(result);
            for (std::size_t i = 0; i < samplesPerBlock; ++i) {
                // The sample is promoted to int, so -32768 yields 32768 without overflow.
                const int a = work[i] < 0 ? -work[i] : work[i];
                if (a > peak) peak = a;
            }
            const long seconds = (n + 1) * kBlockFrames / rate;
            if (seconds != shownSeconds) {
                shownSeconds = seconds;
                msgbuf.set(format("Pass 1 : Play time= %ld second", seconds));
                redraw();
            }
            pump();
            if (stopFlag) {
                msgbuf.append("\nStop converting to wave file.");
                renderer.free();
                stopFlag = 0;
                return 1;
            }
        }
        d = eightBitDivisor(peak);
        // The second pass must replay the song from its start, so the renderer is started again
        // and the fade cleared as before pass 1.
        if (auto restarted = renderer.start(setup); !restarted) {
            boxes.show(BoxIcon::Information, restarted.error());
            renderer.free();
            return 1;
        }
        renderer.setFadeInterval(0);
    }

    auto file = platform::files::ReplacingFile::create(request.wave);
    // These zeros hold the header's place; the real header goes over them at offset 0.
    const std::array<std::uint8_t, 44> placeholder{};
    if (!file || !file->write(placeholder.data(), placeholder.size())) {
        renderer.free();
        boxes.show(BoxIcon::None, kWriteFailedText);
        return 1;
    }
    const std::size_t blockBytes = samplesPerBlock * static_cast<std::size_t>(bits / 8);
    std::vector<std::uint8_t> bytes(blockBytes);
    std::uint64_t blocks = 0;
    for (;;) {
        const int result = renderer.render(area);
        if (result == -1) break;
        applyFade(result);
        // Checked before writing so the data size stays within the 32-bit RIFF fields: with
        // 8192-byte blocks (16-bit stereo) at most 524,287 blocks fit.
        if ((blocks + 1) * blockBytes > kMaxDataBytes) {
            renderer.free();
            boxes.show(BoxIcon::None, kWriteFailedText);
            return 1;
        }
        if (bits == 16) {
            for (std::size_t i = 0; i < samplesPerBlock; ++i) {
                // The cast keeps the two's-complement bits, written low byte first as WAVE data is
                // little-endian.
                const auto u = static_cast<std::uint16_t>(work[i]);
                bytes[2 * i] = static_cast<std::uint8_t>(u);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
            }
        } else {
            for (std::size_t i = 0; i < samplesPerBlock; ++i) bytes[i] = toEightBit(work[i], d);
        }
        if (!file->write(bytes.data(), bytes.size())) {
            renderer.free();
            boxes.show(BoxIcon::None, kWriteFailedText);
            return 1;
        }
        ++blocks;
        const long seconds = static_cast<long>(blocks * kBlockFrames / static_cast<std::uint64_t>(rate));
        const long size = static_cast<long>(blocks * blockBytes + 44);
        if (bits == 16)
            msgbuf.set(format("Play time= %ld second   File size= %ld byte", seconds, size));
        else
            msgbuf.set(format("Pass 2 [/%ld]: Play time= %ld second   File size= %ld byte", d, seconds, size));
        redraw();
        pump();
        // Leaving the loop instead of returning lets the header be finished and the file
        // committed, so the blocks written so far form the result.
        if (stopFlag) {
            msgbuf.append("\nWAV file is closed halfway!");
            break;
        }
    }

    const platform::audio::PcmFormat pcm{rate, c, bits};
    const auto header = platform::audio::waveHeader(pcm, static_cast<std::uint32_t>(blocks * blockBytes));
    const bool ok = file->writeAt(0, header.data(), header.size()) && file->commit();
    renderer.free();
    stopFlag = 0;
    if (!ok) {
        boxes.show(BoxIcon::None, kWriteFailedText);
        return 1;
    }
    return 0;
}

}  // namespace synth::app
