#pragma once
// The program's own texts, UTF-8 (they are shown, never written to a file).

#include <string>
#include <string_view>

namespace pelnix::texts {

inline constexpr std::string_view kNewDirectory = "New Directory ...";
inline constexpr std::string_view kMainCaption = "PELNIXA 1.0";
inline constexpr std::string_view kTitle = "PELNIXA";
inline constexpr std::string_view kDirectoryLabel = "Directory";
inline constexpr std::string_view kWavDirCaption = "Wave Directory";
inline constexpr std::string_view kWaveFileLabel = "Wave File";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kMessageCaption = "PELNIX";

// A chosen folder that holds no WAVE file; it is then removed from the list file.
inline std::string noWaveFilesRemoved(std::string_view folder) {
    return "このディレクトリ(" + std::string(folder) + ")の下にはwaveファイルはありません。\n"
           "データファイル[pelnix.dat]からエントリを削除します。";
}

// A chosen folder that cannot be read now (a disc that is out, a folder that is gone or locked).
inline std::string cannotReadAskRemove(std::string_view folder, std::string_view reason) {
    return "このディレクトリ(" + std::string(folder) + ")は読めません。\n(" + std::string(reason) +
           ")\nデータファイル[pelnix.dat]からエントリを削除しますか?";
}
inline std::string cannotRead(std::string_view folder, std::string_view reason) {
    return "このディレクトリ(" + std::string(folder) + ")は読めません。\n(" + std::string(reason) + ")";
}

// The folder dialog's refusals.
inline constexpr std::string_view kNoWaveFilesHere = "このディレクトリの下にはwaveファイルはありません";
inline constexpr std::string_view kAlreadyListed = "そのディレクトリは既に登録されてます。";
inline std::string cannotStoreName(std::string_view folder) {
    return "このディレクトリ名(" + std::string(folder) + ")はデータファイル[pelnix.dat]に書けません。";
}

// A pressed file that the player cannot play.
inline std::string cannotPlay(std::string_view path, std::string_view reason) {
    return "このファイル(" + std::string(path) + ")は再生できません。\n(" + std::string(reason) + ")";
}

// The list file could not be read or written; `reason` is the system's English text.
inline std::string listFileError(std::string_view reason) {
    return "データファイル[pelnix.dat]を読み書きできません。\n(" + std::string(reason) + ")";
}

}  // namespace pelnix::texts
