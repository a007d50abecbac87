#pragma once
// Compiles the text of one part into its channel events and keeps the part's running time in
// ticks (for the synchronisation of parts and the log).

#include "synth/mml/compiler_state.h"

#include <array>
#include <cstdint>

namespace synth::mml {

class PartCompiler {
public:
    PartCompiler(CompilerData& data, int part);

    // Reads commands up to the part's end mark. The reader must have begun the part's section.
    // Leaves an open loop to the caller (error 13).
    void run();

    int loopDepth() const { return loopDepth_; }
    std::int64_t ticks() const { return ticks_; }
    std::int64_t repeatTicks() const { return repeatTicks_; }
    std::size_t repeatPosition() const { return repeatPosition_; }
    int repeatPoints() const { return repeatPoints_; }
    bool hasContent() const { return content_; }
    bool waits() const { return waits_; }

private:
    struct LoopLevel {
        std::size_t countByte = 0;
        bool colon = false;
        std::int64_t beforeColon = 0;  // ticks
        std::int64_t afterColon = 0;
    };

    void note(int command);
    void command(int command);
    void addTime(std::int64_t ticks);
    bool skipping() const;
    int number(int low, int high);
    std::int64_t length();

    void envelope();
    void volumeEnvelope();
    void sweep();
    void effect();
    void chorusPreset();
    void text();
    void loopStart();
    void loopEnd();
    void phraseEnd();
    void phraseCall();
    void wait();
    void send();
    void oscillator(std::uint8_t event);

    CompilerData& data_;
    MmlReader& reader_;
    SongOutput& out_;
    const int part_;

    std::int64_t ticks_ = 0;
    std::int64_t repeatTicks_ = -1;
    std::size_t repeatPosition_ = 0;
    int repeatPoints_ = 0;
    int octave_ = 4;
    int defaultLength_;
    int volumeOffset_ = 0;
    int loopDepth_ = 0;
    std::array<LoopLevel, kMaxLoopDepth> loops_{};
    int phraseState_ = 0;  // 0 none, 1 between S and T, 2 after T
    std::int64_t phraseStart_ = 0;
    std::int64_t phraseLength_ = 0;
    int phraseDepth_ = 0;
    int phraseExtraDepth_ = 0;
    bool afterCommand_ = false;
    bool noteSeen_ = false;
    bool textKey_ = false;
    bool content_ = false;
    bool waits_ = false;
    bool partSkip_ = false;
};

}  // namespace synth::mml
