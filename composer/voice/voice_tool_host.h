#pragma once
// What the logic of every voice tool (the humming tool, the trainers) needs from its window and
// the main frame: the window's messages, the player, message boxes, the count-down timer and
// popup, and the wait cursor. Each tool's host adds its own.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/player.h"
#include "platform/events/poster.h"

#include <string_view>

namespace qor {

// What every voice window gives its logic: its messages, the player, message boxes.
class VoiceWindowHost {
public:
    virtual ~VoiceWindowHost() = default;
    // Receives kMmWimData, kMmWomDone and WM_PLAYEND, as the tool uses them.
    virtual platform::events::PosterPtr WindowPoster() = 0;
    // The main frame's player; null when there is none (nothing plays).
    virtual Player* GetPlayer() = 0;
    virtual void ShowMessage(std::string_view utf8) = 0;
};

// The tools that count down before they record.
class VoiceToolHost : public VoiceWindowHost {
public:
    virtual void StartTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    // The count-down popup: shown with a picture (3, 2, 1; 0 while recording), another picture,
    // hidden.
    virtual void ShowIndicator(int picture) = 0;
    virtual void SetIndicatorPicture(int picture) = 0;
    virtual void HideIndicator() = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

}  // namespace qor
