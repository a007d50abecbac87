#include "composer/voice/program_sounds.h"
#include "composer/voice/trainer_score.h"

namespace qor {

TrainerSounds ProgramTrainerSounds() {
    return TrainerSounds{
        .playToEnd = [](std::string_view name) {
            // A missing sound is not worth a message in the middle of a lesson.
            (void)PlayProgramSound(name, platform::audio::PlayMode::Sync);
        },
        .stop = [] { StopProgramSound(); },
    };
}

}  // namespace qor
