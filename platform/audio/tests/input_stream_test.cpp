// The PCM input seam: which device a choice becomes, WAVE-file inputs that fail to open, and
// how the null and WAVE-file inputs deliver (at once, in real time, on a manual clock).
#include "platform/audio/input_stream.h"

#include "platform/audio/output_stream.h"
#include "platform/audio/portaudio_input.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave_file.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace platform::audio;
using audio_test::TempDir;

const PcmFormat kVoice{22050, 1, 16};

void writeWave(const std::filesystem::path& path, const PcmFormat& format, const std::vector<std::uint8_t>& samples) {
    const auto header = waveHeader(format, static_cast<std::uint32_t>(samples.size()));
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    audio_test::writeBytes(path, bytes);
}

// Takes frames into one growing store, up to `room` bytes, and records each offer's size.
struct Taker {
    std::mutex mutex;
    std::vector<std::uint8_t> got;
    std::vector<std::size_t> offers;  // bytes offered per push
    std::size_t room = SIZE_MAX;
    std::atomic<int> ends{0};

    PushCallback push() {
        return [this](std::span<const std::uint8_t> in) {
            std::lock_guard lock(mutex);  // a test double; real owners never lock here
            offers.push_back(in.size());
            const std::size_t n = std::min(in.size(), room - got.size()) / 2 * 2;
            got.insert(got.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
            return n / 2;
        };
    }
    EndCallback end() {
        return [this] { ++ends; };
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return got.size();
    }
};

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(InputTarget, EnvironmentOverridesOnlyTheDefaultAndPortAudioChoices) {
    struct Case {
        const char* value;
        InputTarget::Kind kind;
        Pacing pacing;
        const char* path;
    };
    const Case cases[] = {
        {"wav:/tmp/mic.wav", InputTarget::Kind::WaveFile, Pacing::Unpaced, "/tmp/mic.wav"},
        {"wav-paced:/tmp/mic.wav", InputTarget::Kind::WaveFile, Pacing::RealTime, "/tmp/mic.wav"},
        {"null", InputTarget::Kind::Null, Pacing::RealTime, ""},
        {"portaudio", InputTarget::Kind::PortAudio, Pacing::RealTime, ""},
        {"wav:", InputTarget::Kind::Default, Pacing::RealTime, ""},       // no path: ignored
        {"speakers", InputTarget::Kind::Default, Pacing::RealTime, ""},  // unknown: ignored
    };
    setInputOverride(std::nullopt);
    for (const Case& c : cases) {
        ScopedEnv env("SUITE_AUDIO_IN", c.value);
        const InputTarget t = effectiveInputTarget(InputTarget::defaultDevice());
        EXPECT_EQ(t.kind, c.kind) << c.value;
        EXPECT_EQ(t.pacing, c.pacing) << c.value;
        EXPECT_EQ(t.wavePath, std::filesystem::path(c.path)) << c.value;
        // A test's explicit choice stays.
        EXPECT_EQ(effectiveInputTarget(InputTarget::null(Pacing::Unpaced)).kind, InputTarget::Kind::Null) << c.value;
    }
    ScopedEnv env("SUITE_AUDIO_IN", "null");
    setInputOverride(InputTarget::waveFile("/tmp/override.wav"));
    EXPECT_EQ(effectiveInputTarget(InputTarget::defaultDevice()).wavePath, "/tmp/override.wav");
    setInputOverride(std::nullopt);
}

TEST(InputStream, WaveFileInputsThatCannotOpenSayWhy) {
    TempDir dir;
    // Files in a folder named in CP932 bytes (歌) were named by their bytes, "…/��/text.wav".
    const std::filesystem::path song = dir / "\x89\xcc";
    for (const std::filesystem::path& folder : {dir.path(), song}) {
        writeWave(folder / "stereo.wav", {44100, 2, 16}, std::vector<std::uint8_t>(400));
        audio_test::writeBytes(folder / "text.wav", {'h', 'e', 'l', 'l', 'o'});
    }
    struct Case {
        const char* name;
        InputTarget target;
        AudioError::Kind kind;
        std::string named;  // how the reason names the file, when it must
    };
    const Case cases[] = {
        {"missing file", InputTarget::waveFile(dir / "none.wav"), AudioError::Kind::NoDevice, {}},
        {"no path", InputTarget::waveFile(""), AudioError::Kind::NoDevice, {}},
        {"not a WAVE file", InputTarget::waveFile(dir / "text.wav"), AudioError::Kind::BadFile, {}},
        {"another format", InputTarget::waveFile(dir / "stereo.wav"), AudioError::Kind::BadFormat, {}},
        {"manual without a clock", InputTarget::null(Pacing::Manual), AudioError::Kind::NoDevice, {}},
        {"missing file in 歌", InputTarget::waveFile(song / "none.wav"), AudioError::Kind::NoDevice, dir.shown("歌/none.wav")},
        {"not a WAVE file in 歌", InputTarget::waveFile(song / "text.wav"), AudioError::Kind::BadFile, dir.shown("歌/text.wav")},
        {"another format in 歌", InputTarget::waveFile(song / "stereo.wav"), AudioError::Kind::BadFormat, dir.shown("歌/stereo.wav")},
    };
    for (const Case& c : cases) {
        Taker taker;
        auto stream = openInputStream(c.target, kVoice, taker.push(), taker.end());
        ASSERT_FALSE(stream) << c.name;
        EXPECT_EQ(stream.error().kind, c.kind) << c.name << ": " << stream.error().message;
        if (c.named.empty()) continue;
        EXPECT_NE(stream.error().message.find(c.named), std::string::npos) << c.name << ": " << stream.error().message;
        std::string rest = stream.error().message;  // stand-ins of the test folder's own name aside
        for (auto at = rest.find(dir.shown()); at != std::string::npos; at = rest.find(dir.shown())) rest.erase(at, dir.shown().size());
        EXPECT_EQ(rest.find("\uFFFD"), std::string::npos) << c.name << ": " << stream.error().message;
    }
    // A format no device takes.
    Taker taker;
    auto stream = openInputStream(InputTarget::null(), {22050, 3, 16}, taker.push());
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind, AudioError::Kind::BadFormat);
}

TEST(InputStream, WithoutACaptureDeviceTheDefaultIsAnErrorNotSilence) {
    if (!detail::portAudioInputDevices().empty()) GTEST_SKIP() << "this machine has a capture device";
    ScopedEnv env("SUITE_AUDIO_IN", nullptr);
    setInputOverride(std::nullopt);
    Taker taker;
    auto stream = openInputStream(InputTarget::defaultDevice(), kVoice, taker.push());
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind, AudioError::Kind::NoDevice);
    const auto list = inputDevices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Null input");
    EXPECT_EQ(list[0].target.kind, InputTarget::Kind::Null);
}

// At once: every frame of the file reaches the owner in order, as fast as it takes them; what
// it cannot take yet is offered again, and the end is reported once.
TEST(InputStream, UnpacedWaveFileDeliversEveryFrameAsTheOwnerTakesThem) {
    TempDir dir;
    const auto samples = audio_test::rampBytes(30000, 1, 16);
    writeWave(dir / "ramp.wav", kVoice, samples);
    Taker taker;
    taker.room = 10000;  // takes the first 5000 frames, then nothing until the test makes room
    auto stream = openInputStream(InputTarget::waveFile(dir / "ramp.wav", Pacing::Unpaced), kVoice, taker.push(),
                                  taker.end());
    ASSERT_TRUE(stream) << stream.error().message;
    ASSERT_TRUE((*stream)->start());
    ASSERT_TRUE(waitFor([&] { return taker.size() == 10000; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(taker.ends.load(), 0) << "frames not taken wait for the owner";
    EXPECT_FALSE((*stream)->ended());
    {
        std::lock_guard lock(taker.mutex);
        taker.room = SIZE_MAX;
    }
    ASSERT_TRUE(waitFor([&] { return taker.ends.load() == 1; }));
    (*stream)->stop();
    EXPECT_EQ(taker.got, samples);
    EXPECT_TRUE((*stream)->ended());
    EXPECT_EQ((*stream)->framesCaptured(), 30000u);
    EXPECT_EQ(taker.ends.load(), 1);
}

// In real time the file arrives in slices of about 10 ms, as a sound card hands them over;
// every frame still arrives once.
TEST(InputStream, PacedWaveFileDeliversSmallSlicesOfEveryFrame) {
    TempDir dir;
    const auto samples = audio_test::rampBytes(4410, 1, 16);  // 0.2 s
    writeWave(dir / "ramp.wav", kVoice, samples);
    Taker taker;
    auto stream = openInputStream(InputTarget::waveFile(dir / "ramp.wav", Pacing::RealTime), kVoice, taker.push(),
                                  taker.end());
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->start());
    ASSERT_TRUE(waitFor([&] { return taker.ends.load() == 1; }));
    (*stream)->stop();
    EXPECT_EQ(taker.got, samples);
    EXPECT_GE(taker.offers.size(), 20u);
    for (std::size_t bytes : taker.offers) EXPECT_LE(bytes, 220u * 2);
}

// On a manual clock an advance delivers exactly that many frames; frames the owner does not
// take are lost, as from a microphone, and the file still ends on time.
TEST(InputStream, ManualClockDeliversWhatItAdvancesAndDropsWhatIsNotTaken) {
    TempDir dir;
    const auto samples = audio_test::rampBytes(10000, 1, 16);
    writeWave(dir / "ramp.wav", kVoice, samples);
    auto clock = std::make_shared<ManualClock>();
    Taker taker;
    taker.room = 6000;
    auto stream = openInputStream(InputTarget::waveFile(dir / "ramp.wav", Pacing::Manual, clock), kVoice,
                                  taker.push(), taker.end());
    ASSERT_TRUE(stream);
    clock->advance(100);
    EXPECT_EQ(taker.size(), 0u) << "nothing before start";
    ASSERT_TRUE((*stream)->start());
    clock->advance(2500);
    EXPECT_EQ(taker.size(), 5000u);
    clock->advance(2500);  // only 500 frames fit
    EXPECT_EQ(taker.size(), 6000u);
    EXPECT_EQ((*stream)->framesCaptured(), 5000u);
    (*stream)->stop();
    clock->advance(1000);
    EXPECT_EQ((*stream)->framesCaptured(), 5000u) << "nothing while stopped";
    ASSERT_TRUE((*stream)->start());
    clock->advance(9000);
    EXPECT_EQ((*stream)->framesCaptured(), 10000u);
    EXPECT_EQ(taker.ends.load(), 1);
    EXPECT_TRUE(std::equal(taker.got.begin(), taker.got.end(), samples.begin()));
}

TEST(InputStream, NullInputIsSilenceThatNeverEnds) {
    auto clock = std::make_shared<ManualClock>();
    Taker taker;
    auto stream = openInputStream(InputTarget::null(Pacing::Manual, clock), kVoice, taker.push(), taker.end());
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)->deviceName(), "Null input");
    ASSERT_TRUE((*stream)->start());
    clock->advance(50000);
    EXPECT_EQ(taker.got, std::vector<std::uint8_t>(100000, 0));
    EXPECT_EQ(taker.ends.load(), 0);
    EXPECT_FALSE((*stream)->ended());
}

// A WAVE file in a folder named in CP932 bytes (歌) gave its stream a name of its bytes.
TEST(InputStream, WaveFileStreamsAreNamedByTheFileAsItReads) {
    TempDir dir;
    writeWave(dir / "\x89\xcc" / "in.wav", kVoice, std::vector<std::uint8_t>(100));
    auto clock = std::make_shared<ManualClock>();
    Taker taker;
    auto in = openInputStream(InputTarget::waveFile(dir / "\x89\xcc" / "in.wav", Pacing::Manual, clock), kVoice,
                              taker.push(), taker.end());
    ASSERT_TRUE(in) << in.error().message;
    EXPECT_EQ((*in)->deviceName(), "WAVE file " + dir.shown("歌/in.wav"));
    auto out = openOutputStream(OutputTarget::waveFile(dir / "\x89\xcc" / "out.wav", Pacing::Manual, clock), kVoice,
                                [](std::span<std::uint8_t>) { return std::size_t{0}; });
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_EQ((*out)->deviceName(), "WAVE file " + dir.shown("歌/out.wav"));
}

TEST(InputStream, EmptyWaveFileEndsAtOnce) {
    TempDir dir;
    writeWave(dir / "empty.wav", kVoice, {});
    Taker taker;
    auto stream = openInputStream(InputTarget::waveFile(dir / "empty.wav"), kVoice, taker.push(), taker.end());
    ASSERT_TRUE(stream);
    ASSERT_TRUE((*stream)->start());
    ASSERT_TRUE(waitFor([&] { return taker.ends.load() == 1; }));
    EXPECT_TRUE(taker.offers.empty());
    EXPECT_TRUE((*stream)->close());
}
