#pragma once
// CChordJudgeDlg: "キルネ-コード判別", the chord identification of a selection. Three lists of
// the key's chords by how many of their tones the selection holds; "PLAY" plays the selection,
// a double-click on a name plays the selection with that chord held under it (a copy of the
// selection on channel 1, strings, one tie chain). Nothing of the song changes. Plays are
// refused while the main frame's player is busy with a play of its own.
//
// Modal; the selection's lines are read in place while it runs. UI thread only.

#include "composer/document/line_record.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QListWidget;
class QPushButton;

namespace platform::events {
class Poster;
}

namespace qor {

class FrameServices;

class CChordJudgeDlg final : public QDialog {
public:
    static constexpr int kPlayButton = 311;
    static constexpr int kStopButton = 533;
    static constexpr int kOkButton = 1;
    static constexpr int kFirstList = 426;
    static constexpr int kSecondList = 428;
    static constexpr int kThirdList = 427;
    static constexpr int kPlaying = 3;

    CChordJudgeDlg(FrameServices& frame, SongSettings settings, const LineRecord* lines, int count, QWidget* parent = nullptr);
    ~CChordJudgeDlg() override;

    void PlaySelection();
    void PlayChordName(std::string_view name);
    void Stop();
    bool IsPlaying() const { return playState_ != 0; }

protected:
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    void UpdateButtons();
    void AnalyseSelection();
    void fillSlot(int slot, const LineRecord* lines);
    bool canPlay() const;
    void startPlay();

    FrameServices& frame_;
    SongSettings settings_;
    const LineRecord* lines_;
    int count_;
    std::vector<LineRecord> buffer_;  // the copy that carries the chord; empty when none
    bool hasBuffer_ = false;
    int playState_ = 0;
    std::uint32_t generation_ = 0;
    std::shared_ptr<platform::events::Poster> poster_;

    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* ok_ = nullptr;
    QListWidget* lists_[3] = {};
};

}  // namespace qor
