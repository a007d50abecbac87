// Recording buffer, parameters, segmentation and pitch detection of the voice analysis.
#include "composer/voice/voice_analyzer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qor {

namespace {

// Truncation of a double to an integer that stays defined for any value (NaN gives 0).
long long TruncToInteger(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<long long>(std::clamp(v, -1e15, 1e15));
}

// The twelfth root of two, the frequency ratio of one equal-tempered semitone.
constexpr double kSemitone = 1.05946309;

// ms of a sample count, and samples of ms (truncated, at 22050 Hz).
std::uint32_t SamplesToMs(std::uint64_t samples) {
    // The multiplication is done in 64 bits: 22050 samples give 1000 ms, and 2205 give 100.
    return static_cast<std::uint32_t>(samples * 1000 / kVoiceSampleRate);
}

}  // namespace

std::uint32_t NoteToFrequency(int note) {
    // Note 69 is 440 Hz and each step is one semitone, rounded to the nearest hertz: note 60 gives
    // 261.63 + 0.5, so 262; note 81 gives 880.
    const long long hz = TruncToInteger(std::pow(kSemitone, note - 69) * 440.0 + 0.5);
    return static_cast<std::uint32_t>(std::clamp<long long>(hz, 0, 0xFFFFFFFF));
}

int FrequencyToNote(std::uint32_t hz, int approximationPoint) {
    // 0 Hz means no pitch and maps to note 0.
    if (hz == 0) return 0;
    const long long n =
        TruncToInteger(12.0 * std::log(hz * 0.0022727272727272726) / std::log(2.0) + 69.0);
    const long long t = TruncToInteger(
        std::pow(kSemitone, approximationPoint * 0.1 + static_cast<double>(n) - 69.0) * 440.0);
    // approximationPoint, in tenths of a semitone, sets where rounding up begins. With 5, t is 440
    // * 2^(0.5/12) = 452.89, truncated to 452; 455 Hz is at or above it and becomes 70, while 440
    // Hz stays 69.
    return static_cast<int>(t <= static_cast<long long>(hz) ? n + 1 : n);
}

// Parameters are stored only after ClampVoiceParams, here and in SetVoiceParams.
CVoiceAnalyzer::CVoiceAnalyzer(const VoiceParams& params) : params_(ClampVoiceParams(params)) {}

void CVoiceAnalyzer::AllocBuffer(std::uint32_t seconds) {
    FreeBuffer();
    try {
        // Holds the given number of seconds of 16-bit samples, all zero. On a failed allocation
        // the buffer stays empty and ready_ stays false, as FreeBuffer left it.
        buffer_.assign(static_cast<std::size_t>(seconds) * kVoiceSampleRate, 0);
        ready_ = true;
    } catch (const std::bad_alloc&) {
        buffer_ = {};
    } catch (const std::length_error&) {
        buffer_ = {};
    }
    ClearTables();
}

void CVoiceAnalyzer::FreeBuffer() {
    buffer_ = {};
    // Assigning an empty vector keeps its capacity; shrink_to_fit gives the memory back.
    buffer_.shrink_to_fit();
    recordedSamples_ = 0;
    ready_ = false;
    samplesPerPixel_ = 0;
    ClearTables();
}

std::uint32_t CVoiceAnalyzer::SetDataLength(std::uint32_t bytes) {
    // Takes a byte count of 16-bit samples, halved and capped at the buffer size: 100001 bytes
    // become 50000 samples.
    recordedSamples_ = static_cast<std::uint32_t>(std::min<std::size_t>(bytes / 2, buffer_.size()));
    return recordedSamples_;
}

std::uint32_t CVoiceAnalyzer::SetRecording(std::span<const std::int16_t> samples) {
    const std::size_t n = std::min(samples.size(), buffer_.size());
    // Only the first n samples are replaced; any older samples beyond them remain in the buffer.
    std::copy_n(samples.begin(), n, buffer_.begin());
    recordedSamples_ = static_cast<std::uint32_t>(n);
    return recordedSamples_;
}

void CVoiceAnalyzer::SetVoiceParams(const VoiceParams& params) { params_ = ClampVoiceParams(params); }

int CVoiceAnalyzer::FrequencyToNote(std::uint32_t hz) const {
    return qor::FrequencyToNote(hz, params_.approximationPoint);
}

void CVoiceAnalyzer::ClearTables() {
    notes_.fill(DetectedNote{});
    boundaries_.fill(0);
    noteCount_ = 0;
    boundaryCount_ = 0;
}

void CVoiceAnalyzer::AppendNote(const DetectedNote& note) {
    // Once the table is full, further notes are dropped without notice.
    if (noteCount_ >= kVoiceTableEntries) return;
    notes_[static_cast<std::size_t>(noteCount_++)] = note;
}

std::uint32_t CVoiceAnalyzer::RiseSamples() const {
    const std::uint32_t ms = mode_ == kMelodyMode ? params_.melodyRiseMs : params_.rhythmRiseMs;
    // 20 ms gives 20 * 22050 / 1000 = 441 samples.
    return ms * kVoiceSampleRate / 1000;
}

std::uint32_t CVoiceAnalyzer::FallSamples() const {
    const std::uint32_t ms = mode_ == kMelodyMode ? params_.melodyFallMs : params_.rhythmFallMs;
    return ms * kVoiceSampleRate / 1000;
}

// A sample opens a candidate only when strictly beyond the noise level; inside a candidate a
// sample of exactly +-N counts as loud.
bool CVoiceAnalyzer::FindSoundSegment(std::span<const std::int16_t> samples) {
    const int noise = params_.noiseLevel;
    const std::uint32_t rise = RiseSamples();
    const std::uint32_t fall = FallSamples();
    const auto opens = [noise](int s) { return s > noise || s < -noise; };
    const auto loud = [noise](int s) { return s >= noise || s <= -noise; };

    // All three positions are zeroed, so a search that finds no sound leaves them at 0.
    start_ = end_ = nextStart_ = 0;
    enum Phase { kLookingForStart = 0, kInSound = 1, kLookingForNext = 3 };
    Phase phase = kLookingForStart;
    bool candidate = false;
    std::uint32_t p = 0, c = 0, q = 0;
    const auto count = static_cast<std::uint32_t>(samples.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const int s = samples[i];
        if (phase == kInSound) {
            // The first quiet sample inside a sound becomes the end candidate p. A loud sample
            // cancels it, so the sound ends only after fall + 1 quiet samples in a row.
            if (!candidate) {
                if (!loud(s)) {
                    candidate = true;
                    p = i;
                    c = q = 0;
                }
            } else if (loud(s)) {
                candidate = false;
                q = 0;
            } else if (++q > fall) {
                end_ = p;
                phase = kLookingForNext;
                candidate = false;
                c = q = 0;
            }
            continue;
        }
        // Looking for a start, or for the next sound's start.
        if (!candidate) {
            if (opens(s)) {
                candidate = true;
                p = i;
                c = q = 0;
            }
            continue;
        }
        // c counts every sample since the candidate opened, and q counts the quiet ones since the
        // last loud one. The candidate dies after rise + 1 consecutive quiet samples. With rise
        // 441 and an opening at 1000, a loud sample at 1442 confirms the start.
        ++c;
        if (!loud(s)) {
            if (++q > rise) candidate = false;
        } else {
            q = 0;
            if (c > rise) {
                // A confirmed second start ends the scan; that sound is left for the next call.
                if (phase == kLookingForNext) {
                    nextStart_ = p;
                    return true;
                }
                start_ = p;
                phase = kInSound;
                candidate = false;
                c = 0;
            }
        }
    }
    // When the input runs out, an open sound ends at the last sample. A finished sound with no
    // successor also gets its next start there.
    if (phase == kInSound) {
        end_ = nextStart_ = count - 1;
    } else if (phase == kLookingForNext) {
        nextStart_ = count - 1;
    }
    return phase != kLookingForStart;
}

void CVoiceAnalyzer::FindPeaks(std::span<const std::int16_t> samples) {
    // smallest_ becomes the most negative sample from the sound's start up to the next sound, or 0
    // if none is negative.
    smallest_ = 0;
    const std::uint32_t to = std::min<std::uint32_t>(nextStart_, static_cast<std::uint32_t>(samples.size()));
    for (std::uint32_t i = start_; i < to; ++i) smallest_ = std::min<std::int32_t>(smallest_, samples[i]);
}

std::uint32_t CVoiceAnalyzer::CollectPeriods(std::span<const std::int16_t> samples, std::uint32_t from,
                                             std::uint32_t to, PeriodHistogram& histogram) const {
    to = std::min<std::uint32_t>(to, static_cast<std::uint32_t>(samples.size()));
    const bool melody = mode_ == kMelodyMode;
    const int lowest = melody ? params_.lowestNote : kNoteRange.low;
    const int highest = melody ? params_.highestNote : kNoteRange.high;
    const std::uint32_t lowestHz = std::max<std::uint32_t>(NoteToFrequency(lowest), 1);
    const std::uint32_t highestHz = std::max<std::uint32_t>(NoteToFrequency(highest), 1);
    // Only periods strictly between these lengths are counted. Note 48 is 131 Hz, which gives at
    // most 168 samples; note 84 is 1047 Hz, which gives at least 21.
    const auto longest = static_cast<std::uint16_t>(kVoiceSampleRate / lowestHz);
    const auto shortest = static_cast<std::uint16_t>(kVoiceSampleRate / highestHz);
    const int percent = params_.swingPercent;
    const auto share = [percent](int v) { return v * percent / 100; };

    // The first swing below the sound's own low peak starts the scan.
    std::uint32_t i = from;
    // With swingPercent 50 and a low peak of -8000, scanning starts at the first sample below
    // -4000.
    const int first = share(smallest_);
    while (i < to && samples[i] >= first) ++i;
    if (i >= to) return 0;

    bool falling = true;
    // lastMax and lastMin start at 0, so the first half-cycle only has to cross zero.
    int lastMax = 0, lastMin = 0, currentMax = 0, currentMin = samples[i];
    std::uint32_t crossing = 0, previousCrossing = 0, recorded = 0;
    bool deep = false;
    for (std::uint32_t j = i + 1; j < to; ++j) {
        const int s = samples[j];
        const int before = samples[j - 1];
        std::uint32_t period = 0;
        if (falling) {
            if (s < currentMin) currentMin = s;
            if (s < share(lastMin)) deep = true;
            // Remembers the latest upward zero crossing of the falling half-cycle.
            if (before < 0 && s >= 0) crossing = j;
            if (s >= share(lastMax) && currentMin < share(lastMin)) {
                falling = false;
                lastMin = currentMin;
                currentMax = s;
            }
        } else {
            if (s > currentMax) currentMax = s;
            if (s < share(lastMin) && currentMax > share(lastMax)) {
                // A period is the distance between the zero crossings of two successive falling
                // half-cycles. It counts only if the last one dipped below the share of the
                // previous minimum.
                if (previousCrossing != 0 && deep) period = crossing - previousCrossing;
                falling = true;
                lastMax = currentMax;
                previousCrossing = crossing;
                currentMin = s;
                deep = false;
            }
        }
        if (period > shortest && period < longest) {
            recorded = crossing;
            // A period reuses its own bin if it has one, or else takes the first empty bin.
            auto it = std::find_if(histogram.begin(), histogram.end(),
                                   [period](const PeriodCount& pc) { return pc.count != 0 && pc.period == period; });
            if (it == histogram.end())
                it = std::find_if(histogram.begin(), histogram.end(),
                                  [](const PeriodCount& pc) { return pc.count == 0; });
            // A full histogram stops the collection, returning 0.
            if (it == histogram.end()) return 0;
            if (it->count == 0) it->period = period;
            ++it->count;
        }
    }
    // This is the crossing of the last counted period, or 0 if none was counted.
    return recorded;
}

std::uint32_t CVoiceAnalyzer::SkipToNextCycle(std::span<const std::int16_t> samples, std::uint32_t position,
                                              std::uint32_t to) const {
    to = std::min<std::uint32_t>(to, static_cast<std::uint32_t>(samples.size()));
    // Starting below zero, the position moves to the first sample above the noise level and then
    // to the first below minus it; a start at or above zero does the reverse. With noise 500 and a
    // first sample of -300, this lands after one swing above 500 and back below -500.
    if (position >= to) return to;
    const int noise = params_.noiseLevel;
    const auto above = [noise](int s) { return s > noise; };
    const auto below = [noise](int s) { return s < -noise; };
    std::uint32_t i = position;
    const bool negative = samples[i] < 0;
    while (i < to && !(negative ? above(samples[i]) : below(samples[i]))) ++i;
    while (i < to && !(negative ? below(samples[i]) : above(samples[i]))) ++i;
    return i;
}

bool CVoiceAnalyzer::DetectPeriod(std::span<const std::int16_t> samples) {
    PeriodHistogram histogram{};
    std::uint32_t p = start_;
    for (;;) {
        // Collection resumes one cycle past the last counted crossing and stops when nothing new
        // is counted or the sound's end is reached.
        const std::uint32_t r = CollectPeriods(samples, p, end_, histogram);
        if (r == 0 || r >= end_) break;
        p = SkipToNextCycle(samples, r, end_);
        if (p >= end_) break;
    }
    // Equal counts keep their order of first appearance.
    std::stable_sort(histogram.begin(), histogram.end(),
                     [](const PeriodCount& a, const PeriodCount& b) { return a.count > b.count; });
    // No period counted at all means no pitch.
    if (histogram[0].count == 0) return false;
    const bool oneInUse = histogram[1].count == 0;
    // A period seen twice or more, or the only one seen, wins outright.
    if (histogram[0].count >= 2 || oneInUse) {
        period_ = histogram[0].period;
        return true;
    }
    // Every period was seen once: the average of the two closest ones.
    std::stable_sort(histogram.begin(), histogram.end(),
                     [](const PeriodCount& a, const PeriodCount& b) { return a.period > b.period; });
    // For example, periods 120, 104 and 100, each seen once, differ by 16 and 4, so the result is
    // 102, which is 216 Hz.
    std::uint32_t best = 30000;
    std::uint32_t period = 0;
    for (std::size_t k = 0; k + 1 < histogram.size(); ++k) {
        if (histogram[k].count == 0 || histogram[k + 1].count == 0) continue;
        const std::uint32_t difference = histogram[k].period - histogram[k + 1].period;
        if (difference < best) {
            best = difference;
            period = (histogram[k].period + histogram[k + 1].period) / 2;
        }
    }
    period_ = period;
    return true;
}

std::uint32_t CVoiceAnalyzer::AnalyseSound(std::span<const std::int16_t> samples, PitchResult& result) {
    result = PitchResult{};
    start_ = end_ = nextStart_ = 0;
    // Returns how many samples were consumed: all of them when no sound is found, otherwise up to
    // and including the next sound's start.
    if (!FindSoundSegment(samples)) return static_cast<std::uint32_t>(samples.size());
    FindPeaks(samples);
    if (!DetectPeriod(samples) || period_ == 0) return nextStart_ + 1;
    const auto hz = static_cast<std::uint16_t>(kVoiceSampleRate / period_);
    if (hz == 0) return nextStart_ + 1;
    result.frequency = hz;
    // Duration covers the sound plus the silence after it: from 1000 to 12025 is 11025 samples,
    // which is 500 ms.
    result.duration = SamplesToMs(nextStart_ - start_);
    result.start = start_;
    return nextStart_ + 1;
}

void CVoiceAnalyzer::AnalyseRange(std::uint32_t from, std::uint32_t to, PitchResult& result) {
    // Marks may lie past the recording or out of order; only recorded samples are read.
    to = std::min(to, recordedSamples_);
    // For example, from 5000 and to 3000 clamp to an empty range at 3000, which finds no sound.
    from = std::min(from, to);
    AnalyseSound(Recording().subspan(from, to - from), result);
}

std::uint32_t CVoiceAnalyzer::AnalyseFirst(PitchResult& result) {
    scanPosition_ = AnalyseSound(Recording(), result);
    return scanPosition_;
}

std::uint32_t CVoiceAnalyzer::AnalyseNext(PitchResult& result) {
    const std::uint32_t p = std::min(scanPosition_, recordedSamples_);
    // scanPosition_ is absolute, while AnalyseSound counts from p.
    scanPosition_ = p + AnalyseSound(Recording().subspan(p), result);
    return scanPosition_;
}

std::uint32_t CVoiceAnalyzer::DetectNotes() {
    ClearTables();
    std::uint32_t position = 0;
    // At most kMaxDetectedSounds passes are made. A pass without pitch still advances but records
    // nothing.
    for (int pass = 0; pass < kMaxDetectedSounds; ++pass) {
        PitchResult r{};
        position = pass == 0 ? AnalyseFirst(r) : AnalyseNext(r);
        if (r.duration != 0) {
            // The pass's positions moved so that its next start lands on `position`.
            DetectedNote n{};
            n.frequency = r.frequency;
            n.duration = r.duration;
            n.nextStart = position;
            n.start = position - (nextStart_ - start_);
            n.end = position - (nextStart_ - end_);
            boundaries_[static_cast<std::size_t>(boundaryCount_++)] = position;
            AppendNote(n);
        }
        if (static_cast<std::uint64_t>(position) + 1 >= recordedSamples_) break;
    }
    return position;
}

void CVoiceAnalyzer::DetectNotesAt(std::span<const std::uint32_t> list) {
    // Start and end are left as they were; every other field is cleared.
    for (DetectedNote& n : notes_) {
        n.frequency = 0;
        n.duration = 0;
        n.nextStart = 0;
        n.lengthCode = 0;
        n.note = 0;
    }
    noteCount_ = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each range runs from the previous mark to this one; the first starts at sample 0.
        const std::uint32_t from = i == 0 ? 0 : list[i - 1];
        PitchResult r{};
        AnalyseRange(from, list[i], r);
        if (r.duration == 0) continue;
        // Once the table is full, the remaining marks are not analysed.
        if (noteCount_ >= kVoiceTableEntries) break;
        DetectedNote n{};
        n.frequency = r.frequency;
        n.duration = r.duration;
        // AnalyseRange moved `from` to at most the range's end; its positions are relative to that.
        const std::uint32_t base = std::min({from, list[i], recordedSamples_});
        n.start = base + start_;
        n.end = base + end_;
        n.nextStart = base + nextStart_;
        AppendNote(n);
    }
}

}  // namespace qor
