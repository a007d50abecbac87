// rcp_to_mid: the RCP converter on files, as the play control and the conversion commands call it.

#include "synth/file2.h"
#include "synth/mml/mml_compiler.h"
#include "synth/rcp/rcp_converter.h"

#include <system_error>

namespace synth::rcp {
namespace {

constexpr const char* kCredit = "kvxwin for Linux";

void repaintViewer(const ViewerRepaint& repaint, ViewerErase erase) {
    if (repaint) repaint(erase);
}

// A failed run must leave no trace: fopen2 makes a missing output file (empty) to be sure that
// it can be written; that file goes again.
void removeIfMadeEmpty(const std::filesystem::path& path, bool existed) {
    std::error_code error;
    if (!existed && std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
        std::filesystem::remove(path, error);
}

}  // namespace

std::filesystem::path midiPathFor(std::string_view rcpPath) { return mml::replace_extension(rcpPath, ".mid"); }

int rcp_to_mid(std::string_view rcpPath, MessageBuffer& msgbuf, const ViewerRepaint& repaint,
               std::filesystem::path* midiPath) {
    const std::string input(rcpPath);
    msgbuf.appendf(".rcp->.mid Converter Ver0.31  %s '%s'\n\n", kCredit, pathInMessages(input).c_str());
    repaintViewer(repaint, ViewerErase::Erase);

    FILE2 in;
    if (!fopen2(input, "r", in, msgbuf)) {
        msgbuf.appendf("ERROR! File open error '%s'\n", pathInMessages(input).c_str());
        repaintViewer(repaint, ViewerErase::Keep);
        return 1;
    }
    const std::filesystem::path output = midiPathFor(rcpPath);
    std::error_code error;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(output, error));
    FILE2 out;
    if (!fopen2(output, "w", out, msgbuf)) {
        msgbuf.appendf("ERROR! File open error '%s'\n", pathInMessages(output.native()).c_str());
        fclose2(in);
        repaintViewer(repaint, ViewerErase::Keep);
        return 1;
    }

    const auto midi = convertRcp(std::span(in.block.data(), static_cast<std::size_t>(in.end)), msgbuf, repaint);
    fclose2(in);
    // The file is written only here, whole; an abandoned conversion drops its buffer unwritten.
    const bool written = midi && fwrite2(midi->data(), midi->size(), out) == midi->size() && fclose2(out) == 1;
    if (!written) {
        out = FILE2{};
        removeIfMadeEmpty(output, existed);
        repaintViewer(repaint, ViewerErase::Keep);
        return 1;
    }
    repaintViewer(repaint, ViewerErase::Erase);
    if (midiPath) *midiPath = output;
    return 0;
}

}  // namespace synth::rcp
