#pragma once
// The shell routines' plain parts: shortcut files, the current folder, the help commands and
// the text of raw bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace waveextract::ShellUtil {

// Bytes of a shortcut file that are searched for its target: the last ones.
inline constexpr std::size_t kShortcutTailBytes = 1500;

// The target named inside a shortcut's bytes: the bytes between the zero byte before the last
// pair of zero bytes and that pair, a CP932 path, as the path on disk it names
// (platform::text::cp932PathOnDisk); empty when there is none.
std::string ShortcutTarget(std::span<const std::uint8_t> tail);

// The target of a ".LNK" file (letter case does not count) when it is a regular file, empty
// when it cannot be found or read; any other path comes back unchanged. Neither the shortcut
// nor the target is opened in a way that could wait on a FIFO or a device.
std::string ResolveShortcut(std::string_view path);

// Makes the folder of `path` (CheckPath, native) the current folder; errors end it silently.
void ChangeToFolder(std::string_view path);

// Bytes in the ANSI code page (CP932) as UTF-8 text.
std::string BytesToText(std::span<const std::uint8_t> bytes);

// What a help code asks of the help window.
enum class HelpAction { None, Contents, KeywordSearch, HelpOnHelp, Close };
HelpAction HelpActionFor(int code);

}  // namespace waveextract::ShellUtil
