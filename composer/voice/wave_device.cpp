/*
 * Records into, and plays from, the voice analysis engine's single sample buffer through one wave
 * input and one wave output, each with its own header. Device numbers are read from the settings
 * file at each open. The two text functions turn open and start results into the messages the
 * tools show. Each close unprepares its header first and retries a failed close after a reset.
 */
#include "composer/voice/wave_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace qor {

// The engine's samples are handed to the devices as bytes in the file order (little-endian).
static_assert(std::endian::native == std::endian::little);

namespace {

using platform::audio::WaveResult;

}  // namespace

std::optional<std::string_view> WaveOpenErrorText(int result) {
    switch (static_cast<WaveResult>(result)) {
    case WaveResult::BadDeviceId: return "範囲外のデバイスIDが指定されました。";
    case WaveResult::Allocated: return "指定されたリソースはすでに割り当てられています。";
    case WaveResult::NoDriver: return "ドライバがインストールされていません。";
    case WaveResult::NoMemory: return "メモリの割り当てやロックができません。";
    case WaveResult::BadFormat: return "サポートされていないウェーブフォーム形式でオープンしようとしました。";
    case WaveResult::Sync: return "WAVE_ALLOWSYNCフラグを指定せずに同期ドライバをオープンしようとしました。";
    default: return std::nullopt;
    }
}

std::optional<std::string_view> StartRecordingErrorText(std::uint32_t result) {
    switch (result) {
    case kRecordingPrepareFailed: return "録音の準備ができません。";
    case kRecordingAddBufferFailed: return "録音バッファが無効になりました。";
    case kRecordingStartFailed: return "録音開始ができません。";
    default: return std::nullopt;
    }
}

CWaveDevice::CWaveDevice(CVoiceAnalyzer& engine, std::filesystem::path profile)
    : engine_(engine), profile_(std::move(profile)) {}

CWaveDevice::~CWaveDevice() {
    in_.close();
    out_.close();
}

int CWaveDevice::DeviceNumber(const char* key) const {
    // A missing key gives kWaveMapperDevice.
    return platform::profile::readProfileInt(profile_, kWavConfigSection, key, kWaveMapperDevice);
}

int CWaveDevice::OpenWaveIn(platform::events::PosterPtr window) {
    return static_cast<int>(in_.open(DeviceNumber(kWavInDeviceKey), kVoiceFormat, std::move(window), kMmWimData));
}

std::optional<std::string_view> CWaveDevice::OpenAndRecord(platform::events::PosterPtr window, double seconds) {
    // An open failure returns at once. A start failure closes the input just opened, so neither
    // error leaves the input open.
    if (auto text = WaveOpenErrorText(OpenWaveIn(std::move(window)))) return text;
    if (auto text = StartRecordingErrorText(StartRecording(seconds))) {
        CloseWaveIn();
        return text;
    }
    return std::nullopt;
}

std::uint32_t CWaveDevice::StartRecording(double seconds) {
    if (!engine_.IsBufferReady()) return kRecordingPrepareFailed;
    // The device still owns a header that is queued; it is not refilled under it.
    if (inHeader_.queued()) return kRecordingAddBufferFailed;
    const auto buffer = engine_.RecordingBuffer();
    const double asked = seconds * kVoiceBytesPerSecond;
    const double limit = static_cast<double>(buffer.size_bytes());
    // The byte count is seconds times kVoiceBytesPerSecond, truncated and capped at the buffer
    // size. Zero, negative or NaN seconds fail asked > 0 and give 0 bytes.
    const auto bytes = static_cast<std::uint32_t>(asked > 0 ? std::min(std::trunc(asked), limit) : 0.0);  // NaN: 0
    inHeader_.data = reinterpret_cast<std::uint8_t*>(buffer.data());
    inHeader_.bytes = bytes;
    if (in_.prepare(inHeader_) != WaveResult::Ok) return kRecordingPrepareFailed;
    if (in_.addBuffer(inHeader_) != WaveResult::Ok) {
        // A header that was prepared but could not be queued is unprepared before returning.
        in_.unprepare(inHeader_);
        return kRecordingAddBufferFailed;
    }
    if (in_.start() != WaveResult::Ok) {
        // Still queued, so it stays prepared; CloseWaveIn hands it back.
        in_.unprepare(inHeader_);
        return kRecordingStartFailed;
    }
    return kRecordingStarted;
}

int CWaveDevice::StopRecording() { return static_cast<int>(in_.stop()); }

void CWaveDevice::CloseWaveIn() {
    in_.unprepare(inHeader_);
    if (in_.close() != WaveResult::Ok) {
        in_.reset();
        in_.close();
    }
}

std::uint32_t CWaveDevice::RecordedBytes() const { return static_cast<std::uint32_t>(inHeader_.bytesRecorded()); }

std::uint32_t CWaveDevice::RequestedBytes() const { return static_cast<std::uint32_t>(inHeader_.bytes); }

int CWaveDevice::OpenWaveOut(platform::events::PosterPtr window) {
    return static_cast<int>(out_.open(DeviceNumber(kWavOutDeviceKey), kVoiceFormat, std::move(window), kMmWomDone));
}

bool CWaveDevice::PlayPart(std::uint32_t bytes) {
    if (!engine_.IsBufferReady() || outHeader_.queued()) return false;
    const auto buffer = engine_.RecordingBuffer();
    outHeader_.data = reinterpret_cast<const std::uint8_t*>(buffer.data());
    // The length is capped at the buffer size. The queued() check above keeps outHeader_ from
    // being refilled while the device still holds it.
    outHeader_.bytes = std::min<std::size_t>(bytes, buffer.size_bytes());
    if (out_.prepare(outHeader_) != WaveResult::Ok) return false;
    return out_.write(outHeader_) == WaveResult::Ok;
}

// Samples are 16 bits, so 1000 recorded samples play as 2000 bytes.
bool CWaveDevice::PlayAll() { return PlayPart(engine_.GetSampleCount() * 2); }

int CWaveDevice::ResetWaveOut() { return static_cast<int>(out_.reset()); }

void CWaveDevice::CloseWaveOut() {
    out_.unprepare(outHeader_);
    if (out_.close() != WaveResult::Ok) {
        out_.reset();
        out_.close();
    }
}

}  // namespace qor
