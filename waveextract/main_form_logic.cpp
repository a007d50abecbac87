/*
 * Pure rules the main window applies: menuctl maps a window state to enable flags and the status
 * text, and the other functions turn a find's fields into its list and property texts. Nothing
 * here touches a widget. The rate is written two ways: RateKhzText rounds to hundredths for the
 * list row, and PlainKhzText keeps up to three decimals for the properties.
 */
#include "waveextract/main_form_logic.h"

#include "waveextract/path_util.h"

#include <cstdio>
#include <cstdlib>

namespace waveextract {

MenuStates menuctl(int state, bool hasEntries, bool entrySelected, const MenuStates& present) {
    // Any other state number returns `present` untouched.
    if (state < 0 || state > 3) return present;
    MenuStates s = present;
    const bool idle = state <= 1;
    // Play, save and property need state 1, a non-empty table and a selection; while playing or
    // paused they stay off.
    const bool offered = state == 1 && hasEntries && entrySelected;
    s.clear = state == 1;
    s.open = idle;
    s.save = s.play = s.property = offered;
    s.pause = s.stop = false;
    s.batchSearch = idle;
    // Only state 1 with an empty table keeps batch save as `present` had it; states 0, 2 and 3
    // clear it.
    if (state == 1) {
        if (hasEntries) s.batchSave = true;
    } else {
        s.batchSave = false;
    }
    s.options = idle;
    s.newButton = state == 1;
    s.saveButton = s.playButton = offered;
    // Unlike the property menu item, this button stays on while playing or paused.
    s.propertyButton = offered || state >= 2;
    s.pauseButton = s.stopButton = state >= 2;
    s.panel1 = state == 2 ? "再生中" : state == 3 ? "一時停止" : kReadyText;
    return s;
}

std::string ListRowText(const FoundEntry& entry) {
    char digits[24];
    // %7llX pads but never cuts, so the substring below does the trimming: 0x1A gives "     1A".
    std::snprintf(digits, sizeof digits, "%7llX", static_cast<unsigned long long>(entry.Address));
    // A longer number keeps its last seven digits, zeros included: masking the number instead
    // would lose them ("10000001" shows "0000001", not "      1").
    const std::string_view address(digits);
    return PathUtil::FileNamePart(entry.FileName, PathStyle::Native) + ":" + std::string(address.substr(address.size() - 7));
}

std::string CommandLineFile(std::string_view argument, std::string_view startFolder) {
    // A relative name is joined to the start folder with one '/': "a.wav" in "/home/u" or in
    // "/home/u/" gives "/home/u/a.wav".
    if (argument.empty() || argument.front() == '/') return std::string(argument);
    std::string file(startFolder);
    if (file.empty() || file.back() != '/') file += '/';
    return file + std::string(argument);
}

std::string ListTypeText(const FoundEntry& entry) {
    std::string channel(ChannelName(entry.Channels));
    channel.resize(6, ' ');
    return "WAVE " + channel + " " + RateKhzText(entry.SampleRate) + "kHz";
}

std::string ListSizeText(const FoundEntry& entry) { return std::to_string(entry.FileSize); }

std::string RateKhzText(std::int32_t samplesPerSecond) {
    const long long rate = samplesPerSecond;
    // 11025 gives (11025+5)/10 = 1103 hundredths, whole 11, fraction 3, written "11.03"; 44100
    // gives fraction 10, written "44.1".
    const long long hundredths = (std::llabs(rate) + 5) / 10;  // half away from zero
    const long long whole = hundredths / 100;
    const long long fraction = hundredths % 100;
    // A rate that rounds to zero gets no sign, and a zero whole part is not written, so 500 gives
    // ".5".
    std::string out = rate < 0 && hundredths != 0 ? "-" : "";
    if (whole != 0) out += std::to_string(whole);
    out += '.';
    if (fraction != 0) {
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
    return out;
}

std::string PlainKhzText(std::int32_t samplesPerSecond) {
    const long long rate = samplesPerSecond;
    const long long magnitude = std::llabs(rate);
    std::string out = rate < 0 ? "-" : "";
    out += std::to_string(magnitude / 1000);
    // For 22050 the fraction prints as "050" and is trimmed to "05", giving "22.05"; 8000 has no
    // fraction and gives "8".
    if (const long long fraction = magnitude % 1000; fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03lld", fraction);
        std::string text = digits;
        while (text.back() == '0') text.pop_back();
        out += "." + text;
    }
    return out;
}

std::string PropertyValuesText(const FoundEntry& entry) {
    char address[24];
    std::snprintf(address, sizeof address, "0x%llX", static_cast<unsigned long long>(entry.Address));
    const auto tag = [](const std::array<char, 4>& id) { return std::string(id.data(), id.size()); };
    return std::to_string(entry.FileSize) + "Byte\n" + address + "\n" + tag(entry.ChunkID) + "\n" +
           std::to_string(entry.ChunkSize) + "\n" + tag(entry.FormType) + "\n" + std::to_string(entry.FormatType) + "\n" +
           std::string(ChannelName(entry.Channels)) + "\n" + PlainKhzText(entry.SampleRate) + "kHz\n" +
           std::to_string(entry.AvgBytesPerSec) + "\n" + std::to_string(entry.BlockAlign) + "\n";
}

}  // namespace waveextract
