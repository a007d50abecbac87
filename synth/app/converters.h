#pragma once
// The MML compiler and the two converters as the play control calls them: in-process, on the
// window thread, each logging into the message buffer and writing its output beside its input.
// Tests give the play control fakes.

#include "synth/message_buffer.h"
#include "synth/player_settings.h"

#include <filesystem>
#include <functional>
#include <string>

namespace synth::app {

class Converters {
public:
    virtual ~Converters() = default;
    // Each returns 0 on success with the path it wrote in `written`, non-zero after it has
    // logged its error. `redraw` repaints the document viewer while the log grows.
    virtual int compileMml(const std::string& mmlPath, const std::filesystem::path& cfgPath, MessageBuffer& msgbuf,
                           std::filesystem::path& written) = 0;
    virtual int midToFm(const std::filesystem::path& midiPath, const std::filesystem::path& cfgPath,
                        const PlayerSettings& settings, MessageBuffer& msgbuf, const std::function<void()>& redraw,
                        std::filesystem::path& written) = 0;
    virtual int rcpToMid(const std::string& rcpPath, MessageBuffer& msgbuf, const std::function<void()>& redraw,
                         std::filesystem::path& written) = 0;
};

// compile_mml, mid_to_fm and rcp_to_mid themselves.
class InProcessConverters final : public Converters {
public:
    int compileMml(const std::string& mmlPath, const std::filesystem::path& cfgPath, MessageBuffer& msgbuf,
                   std::filesystem::path& written) override;
    int midToFm(const std::filesystem::path& midiPath, const std::filesystem::path& cfgPath,
                const PlayerSettings& settings, MessageBuffer& msgbuf, const std::function<void()>& redraw,
                std::filesystem::path& written) override;
    int rcpToMid(const std::string& rcpPath, MessageBuffer& msgbuf, const std::function<void()>& redraw,
                 std::filesystem::path& written) override;
};

// Where each conversion writes when it succeeds (before it runs: to tell a file it creates from
// one it replaces).
std::filesystem::path songPathOfMml(const std::string& mmlPath);
std::filesystem::path songPathOfMidi(const std::filesystem::path& midiPath);
std::filesystem::path midiPathOfRcp(const std::string& rcpPath);

}  // namespace synth::app
