#pragma once
// The media control interface of the running program, with every device type installed from
// the environment (cdaudio: cdaudio_device.h says which variables it reads). Made on first use.

#include "platform/mci/aux_volume.h"
#include "platform/mci/mci_system.h"

namespace platform::mci {

MciSystem& processSystem();
// The auxiliary audio devices (the CD volume).
AuxDevices& processAux();

}  // namespace platform::mci
