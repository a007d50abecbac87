// The wave extractor's shortcut files (".LNK"): the target named in a shortcut's last bytes, and
// the shortcut resolved from a file as a dropped or chosen one is.
#include "fuzz/fuzz_input.h"
#include "waveextract/shell_util.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace shell = waveextract::ShellUtil;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)shell::ShortcutTarget(bytes);
    const auto file = fuzz::writeScratchFile("link.LNK", bytes);
    const std::string target = shell::ResolveShortcut(file.string());
    // Only what the file's last bytes name can come back.
    const auto tail = bytes.last(std::min(size, shell::kShortcutTailBytes));
    if (!target.empty() && target != shell::ShortcutTarget(tail)) std::abort();
    return 0;
}
