// musicsam: compiles the player's sample songs, MML written in UTF-8, into song files (.fm) in
// the folder of the first sample album, with the voices of a voice-definition file.
//
//   musicsam DEFINITIONS.cfg FOLDER SONG.mml...
//
// A song that does not compile, or whose compiler log holds a warning, stops the build: what
// ships must play as written.

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "synth/mml/mml_compiler.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

int failed(const std::string& message) {
    std::fprintf(stderr, "musicsam: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: musicsam DEFINITIONS.cfg FOLDER SONG.mml...\n");
        return 2;
    }
    const fs::path definitions = argv[1];
    const fs::path folder = argv[2];
    const synth::mml::VoiceDefinitionSource source = [&]() -> std::expected<Bytes, synth::mml::SourceFailure> {
        auto bytes = platform::files::readWholeFile(definitions);
        if (!bytes) return std::unexpected(synth::mml::SourceFailure::NotFound);
        return *bytes;
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed(folder.string() + ": " + ec.message());
    for (int i = 3; i < argc; ++i) {
        const fs::path mml = argv[i];
        auto text = platform::files::readWholeFile(mml);
        if (!text) return failed(mml.string() + ": " + text.error().message);
        const auto cp932 = platform::text::utf8ToCp932(std::string(text->begin(), text->end()),
                                                       platform::text::Conversion::Strict);
        if (!cp932) return failed(mml.string() + ": a character that CP932 does not hold");
        synth::MessageBuffer log;
        const auto song = synth::mml::compileMml(Bytes(cp932->begin(), cp932->end()), source, log);
        if (!song || log.text().find("Warning") != std::string::npos) return failed(mml.string() + ":\n" + log.text());
        const fs::path out = folder / mml.filename().replace_extension(".fm");
        if (auto written = platform::files::writeFileAtomic(out, *song); !written)
            return failed(out.string() + ": " + written.error().message);
    }
    return 0;
}
