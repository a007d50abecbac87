// The composer's settings file (qor.ini): the MIDI configuration, recent files, the voice
// detection parameters and the wave devices, each read with its defaults and clamps.
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/voice/voice_params.h"
#include "composer/voice/wave_device_config.h"
#include "fuzz/fuzz_input.h"
#include "platform/profile/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto profile = platform::profile::Profile::parse(fuzz::textOf(data, size));
    (void)qor::ReadMidiConfig(profile, [](int id) { return id >= -1 && id < 3; });
    qor::RecentFileList recent;
    recent.Load(profile);
    (void)qor::LoadVoiceParams(profile);
    (void)qor::LoadWavDeviceChoice(profile);
    const auto file = fuzz::writeScratchFile("qor.ini", fuzz::bytesOf(data, size));
    (void)qor::ReadRepeatIntervalMs(file);
    return 0;
}
