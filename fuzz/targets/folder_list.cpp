// The wave file browser's folder list (pelnix.dat): read, then a folder added and removed as
// the folder window does.
#include "fuzz/fuzz_input.h"
#include "wavebrowser/folder_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeScratchFile("pelnix.dat", fuzz::bytesOf(data, size));
    pelnix::FolderListFile list(fuzz::scratchFolder());
    auto folders = list.read();
    if (!folders) return 0;
    (void)list.append("/fuzz/added");
    if (!folders->empty()) (void)list.removeAll(folders->front());
    return 0;
}
