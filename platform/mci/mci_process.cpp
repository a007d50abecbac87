/*
 * Builds one process-wide MciSystem with cdaudio installed, on the first call to either accessor;
 * both accessors share that instance.
 */
#include "platform/mci/mci_process.h"

#include "platform/mci/cdaudio_device.h"

namespace platform::mci {

namespace {

struct Process {
    MciSystem system;
    std::shared_ptr<CdAudio> cdaudio;
    Process() { cdaudio = installCdAudio(system, cdAudioSetupFromEnvironment()); }
};

Process& process() {
    // A function-local static, so construction happens once even when several threads call first.
    static Process p;
    return p;
}

}  // namespace

MciSystem& processSystem() { return process().system; }

AuxDevices& processAux() { return process().cdaudio->aux(); }

}  // namespace platform::mci
