/*
 * Lists and opens ALSA sequencer output ports through RtMidi. makeClient checks for the sequencer
 * device and builds a fresh RtMidiOut client; it returns null when the sequencer is missing or
 * construction throws. alsaOutputPorts reads port names through a short-lived client. openAlsaPort
 * opens the chosen port and moves its client into an AlsaPortOut, which owns the port until its
 * destructor closes it. Every RtMidi call here sits inside a catch for RtMidiError.
 */
#include "platform/midi/alsa_port.h"

#include <rtmidi/RtMidi.h>

#include <unistd.h>

namespace platform::midi {

namespace {

constexpr const char* kClientName = "suite";

// RtMidi reports warnings through this callback instead of printing them.
void ignoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

// Without a sequencer this returns null before RtMidi touches ALSA.
std::unique_ptr<RtMidiOut> makeClient() {
    if (!alsaSequencerPresent())
        return nullptr;
    try {
        auto client = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        client->setErrorCallback(ignoreRtMidiError, nullptr);
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

class AlsaPortOut final : public MidiOut {
public:
    AlsaPortOut(std::unique_ptr<RtMidiOut> client, std::string name)
        : client_(std::move(client)), name_(std::move(name)) {}
    // A destructor must not throw, so a failure to close is swallowed.
    ~AlsaPortOut() override {
        try {
            client_->closePort();
        } catch (const RtMidiError&) {
        }
    }
    std::string name() const override { return name_; }

protected:
    void sendShort(std::span<const std::uint8_t> message) override { send(message); }
    void sendLong(std::span<const std::uint8_t> sysex) override { send(sysex); }

private:
    // Both sendShort and sendLong end here and pass the already checked bytes to RtMidi unchanged.
    void send(std::span<const std::uint8_t> bytes) {
        try {
            client_->sendMessage(bytes.data(), bytes.size());
        } catch (const RtMidiError&) {
            // A port that went away drops the message; the device stays "open" until closed.
        }
    }
    std::unique_ptr<RtMidiOut> client_;
    std::string name_;
};

}  // namespace

bool alsaSequencerPresent() {
    // Read and write access are both required, so a sequencer that exists but is closed to this
    // process counts as absent.
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0;
}

std::vector<std::string> alsaOutputPorts() {
    std::vector<std::string> names;
    auto client = makeClient();
    if (!client)
        return names;
    try {
        // If RtMidi throws part way through, the names gathered so far are still returned.
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(client->getPortName(i));
    } catch (const RtMidiError&) {
    }
    return names;
}

std::expected<std::unique_ptr<MidiOut>, MidiError> openAlsaPort(unsigned index) {
    auto client = makeClient();
    if (!client)
        return std::unexpected(MidiError{MidiError::Kind::Unavailable, "no ALSA sequencer"});
    try {
        // The index is checked against the port count at this moment, which can differ from an
        // earlier alsaOutputPorts() list.
        if (index >= client->getPortCount())
            return std::unexpected(MidiError{MidiError::Kind::BadDeviceId, "no such ALSA port"});
        // The name is read before openPort so that the failure message can name the port.
        std::string name = client->getPortName(index);
        client->openPort(index, kClientName);
        if (!client->isPortOpen())
            return std::unexpected(MidiError{MidiError::Kind::Unavailable, "ALSA port cannot be opened: " + name});
        // The client, with its open port, moves into the AlsaPortOut.
        return std::make_unique<AlsaPortOut>(std::move(client), std::move(name));
    } catch (const RtMidiError& e) {
        return std::unexpected(MidiError{MidiError::Kind::Unavailable, e.getMessage()});
    }
}

}  // namespace platform::midi
