/*
 * Adapts the platform sequencer to the Player interface by translating the sequencer's numeric
 * open result and its device mode into the jukebox's own enums.
 */
#include "jukebox/sequencer_media_player.h"

namespace jukebox {

using namespace platform::mci;

SequencerMediaPlayer::SequencerMediaPlayer(NotifyTarget target, SequencerSetup setup) : player_(std::move(setup)) {
    player_.setNotifyTarget(std::move(target));
}

std::expected<void, OpenError> SequencerMediaPlayer::open() {
    switch (player_.open()) {
    case 0: return {};
    case kSequencerFileNotFound: return std::unexpected(OpenError::NotFound);
    case kSequencerFileRead: return std::unexpected(OpenError::Unreadable);
    case kSequencerInvalidFile: return std::unexpected(OpenError::NotPlayable);
    // Any code other than success and the three file errors, device failures included, becomes
    // Device.
    default: return std::unexpected(OpenError::Device);
    }
}

PlayerMode SequencerMediaPlayer::mode() {
    switch (player_.mode()) {
    case MCI_MODE_STOP: return PlayerMode::Stopped;
    case MCI_MODE_PLAY: return PlayerMode::Playing;
    case MCI_MODE_PAUSE: return PlayerMode::Paused;
    case MCI_MODE_RECORD: return PlayerMode::Recording;
    case MCI_MODE_SEEK: return PlayerMode::Seeking;
    case MCI_MODE_OPEN: return PlayerMode::Open;
    // Any mode value not listed gives NotReady, the value Player documents for no open file.
    default: return PlayerMode::NotReady;
    }
}

}  // namespace jukebox
