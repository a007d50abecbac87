/*
 * Builds the settings dialog's texts and checks that need no window. These are the six time-band
 * captions, a check that every song a list file names can be found, the save key's refusal
 * messages for path fields, and the folder chooser's answer. checkListPaths reads the list through
 * readListFile and resolves each line's path with findSongFile, sharing one caseless lookup across
 * all lines.
 */
#include "jukebox/setup_rules.h"

#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "jukebox/playback.h"
#include "jukebox/settings.h"
#include "jukebox/song_list.h"
#include "platform/text/cp932.h"

namespace jukebox {

std::array<std::string, 6> ShowBandCaptions(std::string_view timband) {
    std::array<std::string, 6> hours;
    for (std::size_t n = 0; n < 6; ++n) hours[n] = timband.size() == 12 ? std::string(timband.substr(2 * n, 2)) : "??";
    std::array<std::string, 6> captions;
    // Band 5 wraps around to hour 0, so those hours give the captions "00..04" through "20..00".
    for (std::size_t n = 0; n < 6; ++n) captions[n] = hours[n] + ".." + hours[(n + 1) % 6];
    return captions;
}

PathCheck checkListPaths(const std::filesystem::path& listFile) {
    PathCheck check;
    auto text = readListFile(listFile);
    // A list file that cannot be read returns PathCheck's default result, Unreadable, with no
    // missing entries.
    if (!text) return check;
    bool any = false;
    // A list of thousands of songs in a folder of thousands of files reads the folder once.
    platform::files::CaselessLookup lookup;
    text->forEachLine([&](std::string_view line, LineStart) {
        // This flag records whether forEachLine yielded at least one line, so that an empty file
        // reports NoData rather than AllPresent.
        any = true;
        const PlayListLine l = splitListLine(line);
        if (!findSongFile(l.path, &lookup))
            check.missing.push_back(platform::text::toUtf8(l.name) + " → " + pathShown(l.path));
    });
    if (!any) check.result = PathCheck::Result::NoData;
    else check.result = check.missing.empty() ? PathCheck::Result::AllPresent : PathCheck::Result::Missing;
    return check;
}

std::string unsavablePathMessage(std::string_view field, platform::text::PathRefusal why) {
    using platform::text::PathRefusal;
    switch (why) {
    case PathRefusal::TooLong:
        return std::string(field) + " のパスが長すぎるため、設定を保存できません。パスは 4096 バイト、フォルダやファイルの名前は 255 バイトまでです。";
    case PathRefusal::OverCap: return pathTooLongForFileMessage(field);
    case PathRefusal::KeptBytePairs:
        return std::string(field) + " の読めない文字 � のすぐ後の文字が � とつながって別の文字になるため、設定を保存できません。";
    case PathRefusal::StandInTyped:
    // These two reasons fall out of the switch into the shared message below.
    case PathRefusal::CannotHold: break;
    }
    return std::string(field) + " の書き換えた所にシフトJISで表せない文字があるため、設定を保存できません。";
}

std::string pathTooLongForFileMessage(std::string_view field) {
    return std::string(field) + " のパスが長すぎるため、設定を保存できません。設定ファイルに書けるのは " +
           std::to_string(kMaxSettingText) + " バイトまでです。";
}

std::string chooserAnswer(std::string_view folder) {
    std::string answer(folder);
    while (answer.size() > 1 && answer.back() == '/') answer.pop_back();
    return answer.empty() ? "/" : answer;
}

}  // namespace jukebox
