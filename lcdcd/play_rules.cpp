/*
 * Decides where the position in the list goes next and what the caller does, from the play mode,
 * the list in force and the track t under the head. A user stop (Stop_Flag -1) rules out every
 * move. Otherwise, a mode's move is triggered when the drive stops at the list's end, leaves the
 * entry's track, or stops on the disc's last track.
 */
#include "lcdcd/play_rules.h"

#include <algorithm>

namespace qxcd {

namespace {

// Indexes are clamped, so a list number outside 0..2 or a position outside 0..kMaxTracks reads the
// nearest entry in range.
int entryAt(const CdPlayerState& st, int pos) {
    const auto list = static_cast<std::size_t>(std::clamp<int>(st.Cur_List, 0, 2));
    return st.List_Track[static_cast<std::size_t>(std::clamp(pos, 0, kMaxTracks))][list];
}

}  // namespace

PlayStep playRule(const CdPlayerState& st, int t, const std::function<double()>& random) {
    const int n = std::clamp<int>(st.List_Count[static_cast<std::size_t>(std::clamp<int>(st.Cur_List, 0, 2))], 0, kMaxTracks);
    const int d = st.List_Count[0];
    const int pos = st.Cur_Pos;
    const int e = entryAt(st, pos);
    const bool stopped = st.Play_State == 0;
    const bool userStop = st.Stop_Flag == -1;
    const bool atEnd = stopped && pos == n && !userStop;
    const bool movedOn = !stopped && e != t && !userStop;
    const bool discEnd = stopped && e == d && !userStop;
    // In the disc order the drive runs by itself; the position follows the head while it is
    // on one of the disc's tracks.
    const bool follow = st.Cur_List == 0;
    const int followed = t >= 1 && t <= d ? t : pos;
    const auto pick = [&] {
        // Without a random source r is 0 and the pick is 1; with n = 10 and r = 0.35, 10 × 0.35 +
        // 1 = 4.5 truncates to 4.
        const double r = std::clamp(random ? random() : 0.0, 0.0, 0.999999999);
        return PlayStep{std::clamp(static_cast<int>(n * r + 1), 1, std::max(n, 1)), PlayAction::Jump, true};
    };
    const auto markOrJump = [&](int next) {
        // When the next entry's track is already under the head, no command is needed, so the
        // entry is only marked.
        return PlayStep{next, entryAt(st, next) == t ? PlayAction::Mark : PlayAction::Jump};
    };

    switch (st.Play_Mode) {
    case 1:  // NORMAL
        if (atEnd) return {1, PlayAction::Halt};
        if (follow) return {followed, PlayAction::Show};
        if (movedOn || discEnd) return pos >= n ? PlayStep{1, PlayAction::Halt} : markOrJump(pos + 1);
        return {pos, PlayAction::Show};
    case 2:  // SINGLE
        if (atEnd) return {pos, PlayAction::Halt};
        if (!stopped && !userStop && e < t) return {pos, PlayAction::Halt};
        if (discEnd) return {pos, PlayAction::Halt};
        return {pos, PlayAction::Show};
    case 3:  // REPEAT 1
        if (atEnd || (!stopped && e != t) || discEnd) return {pos, PlayAction::Jump};
        return {pos, PlayAction::Show};
    case 4:  // REPEAT ALL
        if (atEnd) return {1, PlayAction::Jump};
        if (follow) return {followed, PlayAction::Show};
        if (movedOn || discEnd) return markOrJump(pos >= n ? 1 : pos + 1);
        return {pos, PlayAction::Show};
    case 5:  // RANDOM
        if (atEnd || (!stopped && e != t) || discEnd) return pick();
        return {pos, PlayAction::Show};
    default:
        return {pos, PlayAction::Show};
    }
}

}  // namespace qxcd
