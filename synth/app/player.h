#pragma once
// The player's program-wide state and the part of the play control the shell needs: play a
// song file, stop, pass buffer-done messages to the wave output, and write a song into a WAVE
// file. The windows show this state and turn clicks into these calls; they implement PlayerUi.
//
// Window thread only.

#include "synth/app/album_store.h"
#include "synth/app/converters.h"
#include "synth/app/media_device.h"
#include "synth/app/message_boxes.h"
#include "synth/app/song_renderer.h"
#include "synth/app/wave_device.h"
#include "synth/app/wave_streamer.h"
#include "synth/app/wave_writer.h"
#include "synth/message_buffer.h"
#include "synth/player_settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace synth::app {

// A text file as the viewer shows it (a song's companion ".doc"): its first
// MessageBuffer::kCapacity bytes up to the first NUL; nullopt when it cannot be opened.
std::optional<std::string> readViewerText(const std::filesystem::path& path);

enum class PlayState {
    Idle = 0,
    PlayingSong = 1,       // a song file or a song compiled from MML
    PlayingConverted = 2,  // a song converted from a MIDI or RCP file
    PlayingWave = 3,       // a WAVE file through the wave audio device
    WritingWave = 4,
};

// What the play control asks of the windows.
class PlayerUi : public MessageBoxes {
public:
    // The play state changed: button 110, the File menu's stop entry, the greyed menus while
    // writing, the screen saver.
    virtual void playStateChanged(PlayState state) = 0;
    virtual void redrawViewer() = 0;
    virtual void showViewer() = 0;
    // Lets one waiting window message through, if any.
    virtual void pumpOne() = 0;
    // Runs window messages, waiting for them, until `done` returns true.
    virtual void pumpUntil(const std::function<bool()>& done) = 0;
    // The open dialog of one file pattern ("*.fm", "*.mml", "*.mid", "*.rcp"): the chosen path as
    // the file system names it, or none when cancelled.
    virtual std::optional<std::string> openDialog(std::string_view pattern) = 0;
    // The wait cursor around a conversion.
    virtual void waitCursor(bool /*on*/) {}
    // The album's current file changed for the next song: select it in the file list, show its
    // path and title.
    virtual void currentFileChanged() {}
    // CMD_SONG_LOADED: a song image was read for playing or writing (its voices come next).
    virtual void songLoaded(const SongImage&) {}
    // The keyboard display's timer: started with the wave output, stopped at its shut-down.
    virtual void keyTimer(bool /*run*/) {}
};

class Player {
public:
    // `dataFolder` holds the read-only data (voices, voice definitions, help, sample songs).
    Player(PlayerSettings settings, std::filesystem::path dataFolder);
    ~Player();

    // Wiring, before the first command: the windows, the wave output device and the renderers.
    void attach(PlayerUi& ui, std::unique_ptr<WaveDevice> device, std::unique_ptr<SongRenderer> streamRenderer,
                std::unique_ptr<SongRenderer> writerRenderer);

    // CMD_PLAY in the file list: stops what plays, then plays `path` (the album's current file).
    void playFile(const std::string& path);
    // CMD_STOP.
    void stop();
    // A buffer-done message of the wave output.
    void bufferDone();
    // MM_MCINOTIFY: the media device ended a WAVE file or was closed.
    void mediaNotice();
    // A song has ended: the next one of the album by the program mode.
    void next_song();
    // Command 122: a song file into a WAVE file named after it.
    void convertToWave();
    // Commands 120 (MML to song), 121 (MIDI to song), 123 (RCP to MIDI), 124 (RCP to song).
    void convert(int command);
    // Replaces the media device for WAVE files (none: every WAVE file gives "Can't Play!") and the
    // converters (default: the in-process ones).
    void setMediaDevice(std::unique_ptr<MediaDevice> device) { media_ = std::move(device); }
    void setConverters(std::unique_ptr<Converters> converters) { converters_ = std::move(converters); }
    // Milliseconds of a steady clock, for the random program mode.
    std::function<std::int64_t()> clockMs;
    // Nothing plays or is written and no stop is pending.
    bool idle() const { return state_ == PlayState::Idle && stopFlag_ == 0 && !writing_; }
    // The WAVE writer is running (further up the window thread's stack).
    bool writing() const { return writing_; }

    PlayerSettings settings;
    AlbumStore albums;
    MessageBuffer msgbuf;
    std::string statusLine;   // UTF-8; first line of the document viewer
    std::string titleLine;    // UTF-8; second line
    std::string currentPath;  // the file picked last, and the one playing (as the file system names it)

    PlayState state() const { return state_; }
    int stopFlag() const { return stopFlag_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    // The status line as the viewer shows it: "File  : " + the file playing while playing.
    std::string viewerStatusLine() const;

    // "kvx.cfg" or "kvxgs.cfg" by the module maker, found ignoring case in the data folder; the
    // path where it should be when it is missing.
    std::filesystem::path voiceDefinitionPath() const;

    // Reads the first 8191 bytes of a text file into msgbuf; 1 (msgbuf empty) when it cannot be
    // opened.
    int read_text_file(const std::filesystem::path& path);

    WaveStreamer* streamer() { return streamer_.get(); }

private:
    // What a conversion made for the song that plays in state 2, so that Stop tidies exactly
    // those files whatever the current path has become since.
    struct Converted {
        std::filesystem::path song;  // the song file, when this conversion created it
        std::filesystem::path midi;  // the MIDI file keep setting 2 deletes
    };

    void setState(PlayState state);
    void play_file();
    void readCompanionText();
    void playWave();
    // The converted song path, or none after a failure logged into msgbuf.
    std::optional<std::filesystem::path> convertMidi(const std::filesystem::path& midi, bool createdMidi);
    void tidyConverted();
    // Stop, the open dialog of `pattern` (the chosen file becomes the current path) and the wait
    // for the stop; false when the command ends there.
    bool beginConversion(std::string_view pattern);
    void beginLog(bool withStatus);
    bool playSong(const std::string& songPath);
    // Stops what plays for a new command; false while a wave is being written, which is asked to
    // stop and leaves the command for after.
    bool stopForCommand();
    // Lets a running output finish its stop (at its next buffer-done messages).
    void waitForStopped();

    std::filesystem::path dataFolder_;
    PlayState state_ = PlayState::Idle;
    int stopFlag_ = 0;
    bool writing_ = false;
    PlayerUi* ui_ = nullptr;
    std::unique_ptr<WaveDevice> device_;
    std::unique_ptr<SongRenderer> streamRenderer_, writerRenderer_;
    std::unique_ptr<WaveStreamer> streamer_;
    std::unique_ptr<MediaDevice> media_;
    std::unique_ptr<Converters> converters_;
    Converted converted_;
    // The file given to the last play: a file picked since becomes the current path, not this.
    std::string playingPath_;
};

// The extension tests of the play control: the last letters of the path, all lower or all upper
// case ("fm"/"FM"...); a mixed-case extension is not recognised.
bool hasExtension(std::string_view path, std::string_view lowerExtension);
// The path with its extension letters replaced ("song.fm", "wav" -> "song.wav").
std::string replaceExtension(std::string_view path, std::size_t oldLength, std::string_view extension);

}  // namespace synth::app
