/*
 * Decides which MIDI output devices exist and opens them by id. activeCapture chooses the capture
 * in force: a set override wins; otherwise SUITE_MIDI_CAPTURE is read once and its capture is
 * kept. While a capture is active, listing, opening and volume go to one recording device at id 0,
 * whose volume is gCaptureVolume. Otherwise ids 0 and -1 reach the built-in synthesiser, and ids
 * from 1 reach ALSA port id - 1.
 */
#include "platform/midi/devices.h"

#include "platform/midi/alsa_port.h"
#include "platform/midi/builtin_synth.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform::midi {

namespace {

std::mutex gMutex;
// This flag is kept apart from gOverride because setting nullopt must mean falling back to the
// environment, not having no capture.
bool gOverrideSet = false;                 // guarded by gMutex
std::optional<CaptureOverride> gOverride;  // guarded by gMutex
// The environment's capture is created on the first call and the same shared MidiCapture is
// returned after it, so every handle records into one capture.
std::optional<CaptureOverride> gFromEnv;   // guarded by gMutex; made once
bool gEnvRead = false;                     // guarded by gMutex
// The initial value 0xFFFFFFFF is full on both channels. In this file the value is only stored and
// read back.
std::atomic<std::uint32_t> gCaptureVolume{0xFFFFFFFFu};

std::optional<CaptureOverride> activeCapture() {
    std::lock_guard lock(gMutex);
    if (gOverrideSet)
        return gOverride;
    if (!gEnvRead) {
        gEnvRead = true;
        if (const char* path = std::getenv("SUITE_MIDI_CAPTURE"); path && *path)
            gFromEnv = CaptureOverride{std::make_shared<MidiCapture>(), path};
    }
    return gFromEnv;
}

std::unexpected<MidiError> badId(int id) {
    return std::unexpected(MidiError{MidiError::Kind::BadDeviceId, "no MIDI output device " + std::to_string(id)});
}

}  // namespace

void setCaptureOverride(std::optional<CaptureOverride> capture) {
    std::lock_guard lock(gMutex);
    // Passing nullopt clears the flag, so activeCapture falls back to SUITE_MIDI_CAPTURE.
    gOverrideSet = capture.has_value();
    gOverride = std::move(capture);
}

std::vector<DeviceInfo> outputDevices() {
    if (auto capture = activeCapture())
        return {DeviceInfo{0, "MIDI capture", DeviceKind::Capture, true}};
    std::vector<DeviceInfo> list;
    list.push_back(DeviceInfo{0, kBuiltInSynthName, DeviceKind::BuiltInSynth, true});
    int id = 1;
    // Port i of alsaOutputPorts() gets id i + 1, which openOutput turns back into an index with id
    // - 1.
    for (std::string& port : alsaOutputPorts())
        list.push_back(DeviceInfo{id++, std::move(port), DeviceKind::SequencerPort, false});
    return list;
}

std::expected<std::unique_ptr<MidiOut>, MidiError> openOutput(int id) {
    // Ids below -1 never exist; -1 and 0 both pass on.
    if (id < kMidiMapper)
        return badId(id);
    if (auto capture = activeCapture()) {
        // Only 0 and the mapper id reach the recording device. For example, id 2 gives BadDeviceId
        // while a capture is set.
        if (id > 0)
            return badId(id);
        if (!capture->capture)
            return std::unexpected(MidiError{MidiError::Kind::Unavailable, "no capture set"});
        return std::make_unique<RecordingMidiOut>(capture->capture, capture->saveOnClose, "MIDI capture");
    }
    if (id <= 0)
        return openBuiltInSynth();
    // Checking here makes a missing sequencer answer BadDeviceId, where openAlsaPort would report
    // Unavailable.
    if (!alsaSequencerPresent())
        return badId(id);
    return openAlsaPort(static_cast<unsigned>(id - 1));
}

std::expected<std::uint32_t, MidiError> outputVolume(int id) {
    if (id < kMidiMapper)
        return badId(id);
    if (activeCapture()) {
        if (id > 0)
            return badId(id);
        return gCaptureVolume.load();
    }
    if (id <= 0)
        return builtInSynthVolume();
    // The id is checked against a fresh port list. With two ports, id 3 gives BadDeviceId and id 2
    // gives Unavailable.
    if (static_cast<std::size_t>(id - 1) >= alsaOutputPorts().size())
        return badId(id);
    return std::unexpected(MidiError{MidiError::Kind::Unavailable, "ALSA ports have no volume"});
}

std::expected<void, MidiError> setOutputVolume(int id, std::uint32_t volume) {
    // Reusing outputVolume applies the same id checks, so only an id that has a volume reaches the
    // store below.
    auto current = outputVolume(id);
    if (!current)
        return std::unexpected(current.error());
    if (activeCapture())
        gCaptureVolume.store(volume);
    else
        setBuiltInSynthVolume(volume);
    return {};
}

}  // namespace platform::midi
