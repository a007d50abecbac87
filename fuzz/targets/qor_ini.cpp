// The composer's settings file (qor.ini): the MIDI configuration, recent files, the voice
// detection parameters and the wave devices, each read with its defaults and clamps. What was
// read saves, and what is saved reads back the same.
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/document/file_names.h"
#include "composer/voice/voice_params.h"
#include "composer/voice/wave_device_config.h"
#include "fuzz/fuzz_input.h"
#include "platform/profile/profile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::profile::Profile;
    const auto exists = [](int id) { return id >= -1 && id < 3; };
    Profile profile = Profile::parse(fuzz::textOf(data, size));
    const qor::MidiConfig midi = qor::ReadMidiConfig(profile, exists);
    require(midi.interrupt >= 0 && midi.interrupt <= 2 && exists(midi.device));
    qor::RecentFileList recent;
    recent.Load(profile);
    const qor::VoiceParams voice = qor::LoadVoiceParams(profile);
    require(qor::ClampVoiceParams(voice) == voice);
    const qor::WavDeviceChoice wave = qor::LoadWavDeviceChoice(profile);

    const auto file = fuzz::writeScratchFile("qor.ini", fuzz::bytesOf(data, size));
    const int interval = qor::ReadRepeatIntervalMs(file);
    require(interval >= 0 && interval <= qor::kMaxRepeatIntervalMs);
    require(qor::ReadMidiConfig(file, exists) == midi);

    // The composer's saves, each read back.
    require(qor::WriteMidiConfig(file, midi).has_value());
    require(qor::ReadMidiConfig(file, exists) == midi);
    require(recent.Save(file).has_value());
    auto saved = Profile::load(file);
    require(saved.has_value());
    qor::RecentFileList again;
    again.Load(*saved);
    // Paths holding a line break, and paths without a CP932 form that leads back (a UTF-8 name
    // that another writer put there), are kept for the run only.
    std::vector<std::filesystem::path> kept;
    for (const auto& path : recent.Entries())
        if (path.string().find_first_of("\r\n") == std::string::npos && qor::StoredPath(path)) kept.push_back(path);
    require(again.Entries() == kept);
    require(qor::SaveVoiceParams(*saved, voice).has_value() && qor::SaveWavDeviceChoice(*saved, wave).has_value());
    const Profile reread = Profile::parse(saved->serialize());
    require(qor::LoadVoiceParams(reread) == voice && qor::LoadWavDeviceChoice(reread) == wave);
    require(qor::ReadRepeatIntervalMs(file) == interval);
    return 0;
}
