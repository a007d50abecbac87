#pragma once
// The MIDI sequencer player as the jukebox drives it (`MediaPlayer1`): name a file, switch the
// end notification off or on, open, play, pause, resume, stop, close, ask the mode and the
// error of the last command. With notification on, the end of a play (finished, or cut short by
// stop or pause) comes back to the window, which then runs Playback::MediaPlayer1Notify.
//
// Thread rules: the window thread only.

#include <expected>
#include <filesystem>

namespace jukebox {

enum class PlayerMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };
// Why a file could not be opened; the window words the message.
enum class OpenError { NotFound, Unreadable, NotPlayable, Device };

class Player {
public:
    virtual ~Player() = default;
    virtual void setFileName(const std::filesystem::path& path) = 0;
    virtual void setNotify(bool on) = 0;
    virtual std::expected<void, OpenError> open() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    // NotReady when no file is open.
    virtual PlayerMode mode() = 0;
    virtual bool isOpen() const = 0;
    // The error of the last command; 0 after success.
    virtual int error() const = 0;
};

}  // namespace jukebox
