#pragma once
// Test doubles for the browser's seams: a player that records what it was asked to play and
// message boxes that record what they showed and answer questions from a script.

#include "wavebrowser/message_boxes.h"
#include "wavebrowser/sound_player.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pelnix::testing {

class RecordingPlayer : public SoundPlayer {
public:
    std::expected<void, std::string> play(const std::string& path) override {
        played.push_back(path);
        if (!failWith.empty() && !path.empty()) return std::unexpected(failWith);
        return {};
    }
    std::vector<std::string> played;  // "" for a stop
    std::string failWith;             // when set, every play fails with this reason
};

class ScriptedBoxes : public MessageBoxes {
public:
    struct Shown {
        MessageIcon icon;
        std::string text;
        bool question;
    };
    void show(MessageIcon icon, const std::string& text) override {
        shown.push_back({icon, text, false});
        if (whileShown) whileShown();
    }
    bool askYesNo(MessageIcon icon, const std::string& text) override {
        shown.push_back({icon, text, true});
        if (whileShown) whileShown();
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<Shown> shown;
    std::deque<bool> answers;  // answers to come; "no" when none is left
    std::function<void()> whileShown;  // runs while a box is up, to look at the form behind it
};

}  // namespace pelnix::testing
