#pragma once
// Keeps the screen saver away while the player plays, through the desktop's inhibit service on
// the session bus (org.freedesktop.ScreenSaver). Without a session bus or the service it does
// nothing.

#include <cstdint>
#include <optional>

namespace synth::app {

class ScreenSaverInhibitor {
public:
    ~ScreenSaverInhibitor() { release(); }
    // Asks once; a second call while held does nothing.
    void inhibit();
    void release();
    bool held() const { return cookie_.has_value(); }

private:
    std::optional<std::uint32_t> cookie_;
};

}  // namespace synth::app
