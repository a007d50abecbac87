/*
 * Adapts the MML compiler and the two converters to the Converters interface by forwarding each
 * call to its free function. Only argument types and callbacks are adjusted. The path helpers at
 * the end call the same naming functions, so a target is known before a conversion runs.
 */
#include "synth/app/converters.h"

#include "synth/mml/mml_compiler.h"
#include "synth/rcp/rcp_converter.h"
#include "synth/smf/mid_to_fm.h"

namespace synth::app {

int InProcessConverters::compileMml(const std::string& mmlPath, const std::filesystem::path& cfgPath,
                                    MessageBuffer& msgbuf, std::filesystem::path& written) {
    // The config path is passed as a string, and `written` is left untouched when the result is
    // non-zero.
    const int result = mml::compile_mml(mmlPath, cfgPath.string(), msgbuf);
    // The compiler writes over a song whose name differs only in case: the name found now.
    if (result == 0) written = mml::songPathFor(mmlPath);
    return result;
}

int InProcessConverters::midToFm(const std::filesystem::path& midiPath, const std::filesystem::path& cfgPath,
                                 const PlayerSettings& settings, MessageBuffer& msgbuf,
                                 const std::function<void()>& redraw, std::filesystem::path& written) {
    return smf::mid_to_fm(midiPath, cfgPath, smf::MidiConversionSettings::from(settings), msgbuf, redraw, written);
}

int InProcessConverters::rcpToMid(const std::string& rcpPath, MessageBuffer& msgbuf,
                                  const std::function<void()>& redraw, std::filesystem::path& written) {
    // Adapts the plain callback to the repaint signature and drops its erase argument; an empty
    // `redraw` turns each repaint into a no-op.
    const rcp::ViewerRepaint repaint = [&redraw](rcp::ViewerErase) {
        if (redraw) redraw();
    };
    return rcp::rcp_to_mid(rcpPath, msgbuf, repaint, &written);
}

std::filesystem::path songPathOfMml(const std::string& mmlPath) { return mml::songPathFor(mmlPath); }
std::filesystem::path songPathOfMidi(const std::filesystem::path& midiPath) { return smf::songPathForMidi(midiPath); }
std::filesystem::path midiPathOfRcp(const std::string& rcpPath) { return rcp::midiPathFor(rcpPath); }

}  // namespace synth::app
