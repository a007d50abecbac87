#pragma once
// Test doubles for the player's logic: a scripted renderer, recorded message boxes with scripted
// answers, and a wave device whose calls fail on request.

#include "synth/app/message_boxes.h"
#include "synth/app/song_renderer.h"
#include "synth/app/wave_device.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace synth::app::testing {

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Renders block n (counting from 1 since the last start) as samples of value n. Results come
// from `results` (index n-1), then `endResult` past its end.
class ScriptedRenderer final : public SongRenderer {
public:
    std::vector<int> results;
    int endResult = -1;
    std::string loadError;                    // non-empty: load fails with it
    std::function<void(int block)> onRender;  // called after each block
    int starts = 0, frees = 0, rendered = 0, sinceStart = 0;
    std::vector<std::pair<int, std::uint32_t>> fades;  // (block count at the call, interval)
    EngineSetup lastSetup;

    std::filesystem::path loadedPath;  // the song of the last load

    std::expected<void, std::string> load(const std::filesystem::path& song, std::string_view, std::string_view) override {
        loadedPath = song;
        if (!loadError.empty()) return std::unexpected(loadError);
        loaded = true;
        return {};
    }
    std::expected<void, std::string> start(const EngineSetup& setup) override {
        lastSetup = setup;
        ++starts;
        sinceStart = 0;
        return {};
    }
    int render(WorkArea work) override {
        ++rendered;
        ++sinceStart;
        const std::size_t samples = static_cast<std::size_t>(lastSetup.channels == 1 ? 1 : 2) * kBlockFrames;
        for (std::size_t i = 0; i < samples; ++i) work[i] = static_cast<std::int16_t>(sinceStart);
        const int r = sinceStart <= static_cast<int>(results.size()) ? results[static_cast<std::size_t>(sinceStart - 1)]
                                                                      : endResult;
        if (onRender) onRender(rendered);
        return r;
    }
    void setFadeInterval(std::uint32_t ticks) override { fades.emplace_back(rendered, ticks); }
    void free() override {
        ++frees;
        loaded = false;
    }
    std::string titleLine() const override { return loaded ? "Title : None" : ""; }

    bool loaded = false;
};

struct Box {
    BoxIcon icon;
    std::string text, caption;
    bool question = false;
    friend bool operator==(const Box&, const Box&) = default;
};

inline std::vector<Box> oneBox(Box box) { return {std::move(box)}; }

class RecordingBoxes : public MessageBoxes {
public:
    std::vector<Box> boxes;
    std::deque<bool> answers;          // Yes/No answers in order; No when none is left
    std::function<void()> whileAsking;  // runs inside the question (a nested message loop)

    void show(BoxIcon icon, std::string_view text, std::string_view caption) override {
        boxes.push_back({icon, std::string(text), std::string(caption), false});
    }
    bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool, bool) override {
        boxes.push_back({icon, std::string(text), std::string(caption), true});
        if (whileAsking) whileAsking();
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A device that accepts everything and plays nothing, unless told to fail a call; it can claim
// done messages waiting, and to keep real time or not.
class FailingDevice final : public WaveDevice {
public:
    WaveResult queryResult = WaveResult::Ok;
    WaveResult openResult = WaveResult::Ok;
    std::vector<WaveResult> writeResults;  // by write call, Ok past the end
    int writes = 0;
    bool open_ = false;

    WaveResult queryFormat(const PcmFormat&) override { return queryResult; }
    WaveResult open(const PcmFormat&) override {
        if (openResult == WaveResult::Ok) open_ = true;
        return openResult;
    }
    WaveResult prepare(WaveBuffer&) override { return WaveResult::Ok; }
    WaveResult unprepare(WaveBuffer&) override { return WaveResult::Ok; }
    WaveResult write(WaveBuffer&) override {
        const std::size_t i = static_cast<std::size_t>(writes++);
        return i < writeResults.size() ? writeResults[i] : WaveResult::Ok;
    }
    WaveResult close() override {
        open_ = false;
        return WaveResult::Ok;
    }
    int pendingDoneNotices() const override { return pending; }
    bool keepsRealTime() const override { return realTime; }

    int pending = 0;        // done messages said to be waiting, at every look
    bool realTime = true;
};

}  // namespace synth::app::testing
