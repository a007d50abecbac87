/*
 * Wraps a platform::mci::SequencerPlayer as the jukebox's Player: every call except open and mode
 * forwards straight to it, and the constructor passes the notify target on so that end notices
 * reach the window.
 */
#pragma once
// The jukebox's player on platform/mci's MIDI sequencer.

#include "jukebox/player.h"
#include "platform/mci/sequencer_player.h"

namespace jukebox {

class SequencerMediaPlayer final : public Player {
public:
    // Notifications go to `target` (a poster to the main window).
    explicit SequencerMediaPlayer(platform::mci::NotifyTarget target, platform::mci::SequencerSetup setup = {});

    void setFileName(const std::filesystem::path& path) override { player_.setFileName(path); }
    void setNotify(bool on) override { player_.setNotify(on); }
    std::expected<void, OpenError> open() override;
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void resume() override { player_.resume(); }
    void stop() override { player_.stop(); }
    void close() override { player_.close(); }
    PlayerMode mode() override;
    bool isOpen() const override { return player_.isOpen(); }
    // The device's error code is narrowed to int; a zero code stays 0.
    int error() const override { return static_cast<int>(player_.error()); }

    // Gives callers the underlying sequencer for what Player does not cover; it is a member of
    // this object and lives only as long as it.
    platform::mci::SequencerPlayer& device() { return player_; }

private:
    platform::mci::SequencerPlayer player_;
};

}  // namespace jukebox
