/*
 * Holds the five settings dialogs as static tables, built once on first use, together with the
 * rules OK applies to their edit fields. settingsDialogFor finds a table by command id, and
 * parseNumberField reads the first line of a number field. folderFieldBytes turns an edited folder
 * field into the bytes to store, or into a refusal reason that folderRefusalText puts into words
 * for the message box.
 */
#include "synth/app/settings_dialogs.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <charconv>

namespace synth::app {
namespace {

using S = PlayerSettings;

std::vector<RadioButton> rateButtons(bool with16538) {
    std::vector<RadioButton> b = {{200, "44.10KHz", 0}, {201, "33.08KHz", 1}, {202, "22.05KHz", 2}};
    // The WAVE writer has no 16.54 kHz output.
    if (with16538) b.push_back({203, "16.54KHz", 3});
    b.push_back({204, "11.03KHz", 4});
    return b;
}

const std::vector<RadioButton> kEffectButtons = {{230, "なし", 0}, {231, "リバーブのみ", 1}, {232, "リバーブ・コーラス", 2}};
const std::vector<RadioButton> kPanButtons = {{210, "ステレオ", 0}, {211, "モノラル", 1}};
const std::vector<RadioButton> kFadeButtons = {{240, "速い", 0}, {241, "普通", 1}, {242, "遅い", 2}};

// The push order is the order that settingsDialogs() returns.
std::vector<SettingsDialogSpec> buildDialogs() {
    std::vector<SettingsDialogSpec> d;

    // The positional fields are: command, resource name, title, width and height in dialog units,
    // then empty groups, checks, numbers, texts and notes, which are filled in below.
    SettingsDialogSpec play{140, "tavimdlg", "演奏状態の設定", 300, 166, {}, {}, {}, {}, {}};
    play.groups = {
        {"再生レート", &S::playRate, rateButtons(true)},
        {"エフェクト処理", &S::playEffect, kEffectButtons},
        {"パン制御", &S::playPan, kPanButtons},
        {"フェードアウト", &S::playFadeSpeed, kFadeButtons},
        {"ループの繰返し", &S::playLoops, {{205, "１回", 1}, {206, "２回", 2}}},
        {"プログラム", &S::programMode,
         {{530, "なし", 0}, {531, "１つの曲を繰り返し演奏", 1}, {532, "連続演奏", 2}, {533, "ランダム演奏", 3}}},
    };
    play.checks = {{535, "スクリーンセーバーを起動しない．", &S::noScreenSaver}};
    play.notes = {"再生レートを高くすると音質は良くなりますが，処理が重くなります．",
                  "レートが高すぎると音が途切れることがあります．"};
    d.push_back(std::move(play));

    SettingsDialogSpec dirs{160, "tavimdlg2", "音色波形データのディレクトリ", 157, 144, {}, {}, {}, {}, {}};
    dirs.texts = {{270, &S::voicePattern1}, {271, &S::voicePattern2}};
    dirs.notes = {"音色波形データ(*.KVV)のあるディレクトリを", "指定して下さい．ワイルドカードも使えます．",
                  "例: a:\\kvx95\\pcm*", "    a:\\kvx95\\*"};
    d.push_back(std::move(dirs));

    SettingsDialogSpec maker{195, "tavimdlg5", "MIDI音源メーカーの種類", 173, 188, {}, {}, {}, {}, {}};
    maker.groups = {{"音源メーカー", &S::moduleMaker,
                     {{540, "KORGの音源  (KVX.CFGを使用)  ", 0}, {541, "Rolandの音源(KVXGS.CFGを使用)", 1}}}};
    maker.notes = {"MIDファイル・MMLファイルをどのメーカーの", "MIDI音源に合わせるかを選んで下さい．",
                   "Rolandの音色データは付属していません．"};
    d.push_back(std::move(maker));

    SettingsDialogSpec mid{180, "tavimdlg_mid", "MIDIファイルからの変換時の設定", 280, 174, {}, {}, {}, {}, {}};
    mid.numbers = {{510, "リバーブ(0<=n<=255)", &S::midiReverb, 0, 255},
                   {511, "コーラス(0<=n<=255)", &S::midiChorus, 0, 255},
                   {512, "全音量(-15<=n<=15)", &S::midiMasterVolume, -15, 15},
                   {513, "ドラム音量(-15<=n<=15)", &S::midiDrumVolume, -15, 15}};
    mid.groups = {{"ファイル保存(MID再生時)", &S::keepFiles,
                   {{220, "*.FM を消去する", 0}, {221, "*.FM を保存する", 1}, {222, "*.FM を保存，*.MIDは消去する", 2}}}};
    mid.notes = {"*.MIDは一度*.FMに変換してから演奏します．", "*.FMを保存しておくと次回からの演奏開始が速くなります．"};
    d.push_back(std::move(mid));

    SettingsDialogSpec wav{190, "tavimdlg4", "WAVEファイルへの変換時の設定", 300, 158, {}, {}, {}, {}, {}};
    wav.groups = {
        {"再生レート", &S::waveRate, rateButtons(false)},
        {"サンプリングビット数", &S::waveBits, {{260, "8", 8}, {261, "16", 16}}},
        {"エフェクト処理", &S::waveEffect, kEffectButtons},
        {"パン制御", &S::wavePan, kPanButtons},
        {"フェードアウト", &S::waveFadeSpeed, kFadeButtons},
        {"ループの繰返し", &S::waveLoops, {{251, "１回", 1}, {252, "２回", 2}}},
    };
    wav.notes = {"WAVEファイルはサイズが大きくなります．", "ステレオにするとモノラルの２倍になります．"};
    d.push_back(std::move(wav));
    return d;
}

}  // namespace

std::span<const SettingsDialogSpec> settingsDialogs() {
    // The tables are built on the first call and kept for the program's life, so the spans and
    // pointers handed out stay valid.
    static const std::vector<SettingsDialogSpec> dialogs = buildDialogs();
    return dialogs;
}

// A linear search over the tables; an unknown command such as 139 gives null.
const SettingsDialogSpec* settingsDialogFor(int command) {
    for (const SettingsDialogSpec& d : settingsDialogs())
        if (d.command == command) return &d;
    return nullptr;
}

namespace {
std::string_view firstLine(std::string_view text) {
    // Only the text before the first CR or LF counts, so a pasted second line is ignored.
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}
}  // namespace

std::optional<std::int32_t> parseNumberField(std::string_view text, std::int32_t low, std::int32_t high) {
    std::string_view line = firstLine(text);
    // A longer line is read as its first 255 characters only.
    if (line.size() > 255) line = line.substr(0, 255);
    // Leading blanks and a plus sign are read as the C library's number reader reads them.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // from_chars takes no plus sign, so the sign is removed here: " +12" reads as 12.
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // Text after the digits is allowed: "12abc" gives 12, while "abc", an empty line or a number
    // too large for long long gives none.
    if (ec != std::errc() || end == line.data()) return std::nullopt;
    // The value is compared as long long before narrowing, so 300 against the range 0..255 is
    // refused rather than wrapped.
    if (value < low || value > high) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::expected<std::string, FolderRefusal> folderFieldBytes(std::string_view loaded, std::string_view text) {
    // Cut, the path would name another folder; the writer leaves a longer one out. A text past the
    // field's bytes is refused before any folder is looked at.
    auto bytes = platform::text::editedPathOrRefusal(loaded, firstLine(text), platform::text::PathBytes::OnDisk,
                                                     {PlayerSettings::kStringField - 1});
    // The byte limit passed is one less than kStringField. Each platform refusal maps onto one
    // FolderRefusal, and both TooLong and OverCap are reported as TooLong.
    if (!bytes) {
        switch (bytes.error()) {
        case platform::text::PathRefusal::TooLong:
        case platform::text::PathRefusal::OverCap: return std::unexpected(FolderRefusal::TooLong);
        case platform::text::PathRefusal::StandInTyped: return std::unexpected(FolderRefusal::StandInTyped);
        case platform::text::PathRefusal::KeptBytePairs: return std::unexpected(FolderRefusal::KeptBytePairs);
        case platform::text::PathRefusal::CannotHold: return std::unexpected(FolderRefusal::NoCp932Form);
        }
    }
    return std::move(*bytes);
}

// Each message is UTF-8 and appears below the field's row and text in confirm()'s box. A value not
// listed gives an empty view.
std::string_view folderRefusalText(FolderRefusal why) {
    switch (why) {
    case FolderRefusal::StandInTyped:
        return "フォルダ名の読めない文字 � が書き換えられたため、どのフォルダか分かりません。\n元に戻すか、名前を書き直して下さい。";
    case FolderRefusal::KeptBytePairs:
        return "フォルダ名の読めない文字 � のすぐ後の文字が、� とつながって別の文字になるため、保存できません。\n"
               "� を消すか、すぐ後の文字を消して下さい。";
    case FolderRefusal::NoCp932Form:
        return "フォルダ名の読めない文字 � と同じ名前に、シフトJISで表せない文字があるため、保存できません。\n"
               "その文字を書き直して下さい。";
    case FolderRefusal::TooLong: return "フォルダ名が長すぎるため、保存できません (255 バイトまで)。\n短い名前にして下さい。";
    }
    return {};
}

}  // namespace synth::app
