// The LCD player's settings file "QXCD32.ini": the general keys and the volume device read at
// start, then a disc's section as a loaded disc reads it (its key, titles, modes, programmes and
// fonts). The first input byte is the disc's track count less one; the disc and its first track
// have fixed lengths.
#include "fuzz/fuzz_input.h"
#include "lcdcd/settings_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qxcd;
    fuzz::InputFront front(data, size);
    const int tracks = 1 + front.take() % kMaxTracks;
    SettingsFile file(fuzz::writeScratchFile(kSettingsFileName, front.rest()));
    Settings settings;
    readGeneral(file, settings, {15 * 1024, 15 * 768});
    (void)readVolume(file);

    CdPlayerState st;
    st.List_Count[0] = static_cast<std::int16_t>(tracks);
    st.Disc_Len = "45:12:30";
    st.Track_Len[1] = "04:10:05";
    getDiscKey(file, st);
    readTitles(file, st);
    readDiscMode(file, st, settings);
    readPrograms(file, st, 1);
    readPrograms(file, st, 2);
    readFonts(file, st, settings.fonts);
    // The programmes hold only tracks of this disc.
    for (std::size_t p = 1; p <= 2; ++p) {
        if (st.List_Count[p] < 0 || st.List_Count[p] > kMaxTracks) std::abort();
        for (int i = 1; i <= st.List_Count[p]; ++i) {
            const int track = st.List_Track[static_cast<std::size_t>(i)][p];
            if (track < 1 || track > tracks) std::abort();
        }
    }
    return 0;
}
