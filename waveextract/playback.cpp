/*
 * Plays one find at a time through the multimedia control. extract copies the entry into the
 * single playback file, and MciDataSet opens that file and shows its length. Play, Pause, Stop,
 * StatusUpdate and Done send commands, set the tick interval and move the window between menu
 * states 1 stopped, 2 playing and 3 paused. Unload closes the device and deletes the playback
 * file.
 */
#include "waveextract/playback.h"

#include "waveextract/texts.h"

#include <unistd.h>

#include <cstdio>

namespace waveextract {

std::string MciErrorText(std::int32_t error) {
    switch (error) {
        case 30257: return "ﾃﾞﾊﾞｲｽ ID が無効です。";
        case 30263: return "ﾃﾞﾊﾞｲｽを開けないか、または認識できません。";
        case 30266: return "ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。";
        case 30274: return "このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。";
        case 30304: return "ﾌｧｲﾙ名が無効です。";
        // Numbers without a text of their own keep the number in the message.
        default: return "原因不明のｴﾗｰ (" + std::to_string(error) + ").";
    }
}

std::string SecondsText(std::int32_t milliseconds) {
    const long long ms = milliseconds < 0 ? -static_cast<long long>(milliseconds) : milliseconds;
    // Rounds the magnitude to hundredths: -1234 gives 123 and "-1.23", while -4 gives 0 and
    // "0.00", with the sign dropped because no digit is left to carry it.
    const long long hundredths = (ms + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", milliseconds < 0 && hundredths != 0 ? "-" : "", hundredths / 100,
                  hundredths % 100);
    return text;
}

Playback::Playback(platform::mci::WaveAudioControl& control, const FoundTable& table, std::string playbackFile,
                   PlaybackWindow& window)
    : control_(control), table_(table), playbackFile_(std::move(playbackFile)), window_(window) {}

bool Playback::extract(int entry) {
    // Only what the source holds: a header that claims more must not fill the disk with zeros.
    if (const auto copied = ExtractWave(table_, entry, playbackFile_, Padding::SourceOnly); !copied) {
        // The message names the table's file name when the entry exists (an empty name otherwise)
        // and the playback file.
        const FoundEntry* found = table_.entry(entry);
        window_.showMessage(ExtractErrorMessage(copied.error(), found ? found->FileName : std::string(), playbackFile_),
                            std::string(kFullTitle), PlaybackWindow::Icon::Critical);
        return false;
    }
    return true;
}

void Playback::MciDataSet(int selectedEntry) {
    // Entry 0 leaves an already open device as it is.
    if (selectedEntry == 0) {
        control_.FileName.clear();
        return;
    }
    CloseDevice();
    control_.Wait = true;
    control_.FileName = playbackFile_;
    control_.setCommand("Open");
    if (control_.Error() != 0) {
        window_.showMessage(MciErrorText(control_.Error()), std::string(kTitle), PlaybackWindow::Icon::Exclamation);
        return;
    }
    // Length is read only after time format 0 is set, and SecondsText takes the value as
    // milliseconds.
    control_.TimeFormat = 0;
    window_.showPanel2(SecondsText(control_.Length()) + "秒");
}

void Playback::EntryClicked(int entry) {
    // A find that cannot be copied is not opened: the device stays closed.
    if (entry > 0 && extract(entry)) MciDataSet(entry);
}

void Playback::Play(int entry) {
    CloseDevice();
    if (entry <= 0) return;
    if (!extract(entry)) return;
    MciDataSet(entry);
    // Not ready here means Open failed and its message has already been shown, so nothing plays.
    if (control_.Mode() == platform::mci::MCI_MODE_NOT_READY) return;
    // Ticks every second become StatusUpdate calls until Pause, Stop, Done or CloseDevice sets the
    // interval back to 0.
    control_.setUpdateInterval(1000);
    control_.setCommand("Play");
    window_.menuctl(2);
}

void Playback::Pause() {
    // Pause is sent in any mode; only the play and pause modes change the menu state and the
    // ticks.
    const auto mode = static_cast<std::uint32_t>(control_.Mode());
    if (mode == platform::mci::MCI_MODE_PLAY) {
        window_.menuctl(3);
        control_.setUpdateInterval(0);
    } else if (mode == platform::mci::MCI_MODE_PAUSE) {
        window_.menuctl(2);
        control_.setUpdateInterval(1000);
    }
    control_.setCommand("Pause");
}

void Playback::Stop() {
    control_.setUpdateInterval(0);
    control_.setCommand("Stop");
    window_.menuctl(1);
}

void Playback::StatusUpdate() {
    // A tick posted just before the end of the sound arrives after Done has closed the device,
    // which has no times then: the end's times stay shown.
    if (control_.Mode() == platform::mci::MCI_MODE_NOT_READY) return;
    window_.showPanel2(SecondsText(control_.Position()) + "/" + SecondsText(control_.Length()) + "秒");
}

void Playback::Done(int notifyCode) {
    // The final times are shown before the device closes, because StatusUpdate shows nothing once
    // it is closed.
    StatusUpdate();
    if (notifyCode < 8) control_.setCommand("prev");
    control_.setUpdateInterval(0);
    control_.setCommand("close");
    window_.menuctl(1);
}

void Playback::CloseDevice() {
    control_.setUpdateInterval(0);
    if (control_.Mode() != platform::mci::MCI_MODE_NOT_READY) control_.setCommand("Close");
}

void Playback::Unload() {
    control_.setUpdateInterval(0);
    CloseDevice();
    // The unlink's result is ignored, so a missing file raises no error.
    if (!playbackFile_.empty()) ::unlink(playbackFile_.c_str());
}

}  // namespace waveextract
