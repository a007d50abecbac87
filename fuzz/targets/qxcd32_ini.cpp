// The LCD player's settings file "QXCD32.ini": the general keys and the volume device read at
// start, then a disc's section as a loaded disc reads it (its key, titles, modes, programmes and
// fonts). The first input byte is the disc's track count less one; the disc and its first track
// have fixed lengths. The defaults written while reading read back as what was read, and so does
// everything the player saves at exit and from its dialogs.
#include "fuzz/fuzz_input.h"
#include "lcdcd/settings_file.h"

#include <cstdlib>
#include <tuple>

namespace {

using namespace qxcd;

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr ScreenTwips kScreen{15 * 1024, 15 * 768};

struct Read {
    Settings settings;
    CdPlayerState st;
    std::optional<std::string> volume;
};

// What the player reads at start and at disc load, with the defaults it writes saved.
Read readAll(const std::filesystem::path& path, int tracks) {
    SettingsFile file(path);
    Read r;
    readGeneral(file, r.settings, kScreen);
    r.volume = readVolume(file);
    r.st.List_Count[0] = static_cast<std::int16_t>(tracks);
    r.st.Disc_Len = "45:12:30";
    r.st.Track_Len[1] = "04:10:05";
    getDiscKey(file, r.st);
    readTitles(file, r.st);
    readDiscMode(file, r.st, r.settings);
    readPrograms(file, r.st, 1);
    readPrograms(file, r.st, 2);
    readFonts(file, r.st, r.settings.fonts);
    require(file.commit());
    return r;
}

auto fieldsOf(const Settings& s) {
    return std::tie(s.TOP, s.LEFT, s.ENDSAVE, s.STYLE32, s.INDICATOR, s.QBPRINT, s.SEGOFFPR, s.AUTOPLAY, s.LOADPOS,
                    s.PANEL, s.SEGOFF, s.SEGON, s.INDON, s.INDOFF, s.DBON, s.DBOFF, s.TITON, s.PLAYMODE, s.PROGMODE,
                    s.PSTYLE32, s.fonts);
}

bool same(const Read& a, const Read& b) {
    return fieldsOf(a.settings) == fieldsOf(b.settings) && a.volume == b.volume && a.st.DiscKey == b.st.DiscKey &&
           a.st.Disc_Title == b.st.Disc_Title && a.st.Track_Title == b.st.Track_Title &&
           a.st.List_Count == b.st.List_Count && a.st.List_Track == b.st.List_Track;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const int tracks = 1 + front.take() % kMaxTracks;
    const auto path = fuzz::writeScratchFile(kSettingsFileName, front.rest());
    const Read first = readAll(path, tracks);
    // The programmes hold only tracks of this disc.
    for (std::size_t p = 1; p <= 2; ++p) {
        require(first.st.List_Count[p] >= 0 && first.st.List_Count[p] <= kMaxTracks);
        for (int i = 1; i <= first.st.List_Count[p]; ++i) {
            const int track = first.st.List_Track[static_cast<std::size_t>(i)][p];
            require(track >= 1 && track <= tracks);
        }
    }
    require(same(readAll(path, tracks), first));

    // Exit, the Options dialog, the title and programme editors and the font dialog save what
    // they were shown.
    {
        SettingsFile file(path);
        CdPlayerState st = first.st;
        writeGeneral(file, first.settings, WindowPosition{first.settings.TOP, first.settings.LEFT});
        writeColors(file, first.settings);
        if (first.volume) writeVolume(file, *first.volume);
        writeTitles(file, st);
        for (int p = 1; p <= 2; ++p) {
            std::vector<int> programme;
            for (int i = 1; i <= st.List_Count[static_cast<std::size_t>(p)]; ++i)
                programme.push_back(st.List_Track[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)]);
            writePrograms(file, st, p, programme);
        }
        writeDiscMode(file, st, first.settings);
        writeFonts(file, st, first.settings.fonts);
        require(file.commit());
    }
    // Titles and the volume device are saved with their line breaks made blanks (and a single
    // blank reads as nothing).
    Read saved = first;
    const auto strip = [](std::string& text) {
        text = platform::profile::stripLineBreaks(text);
        if (text == " ") text.clear();
    };
    strip(saved.st.Disc_Title);
    for (std::string& title : saved.st.Track_Title) strip(title);
    if (saved.volume) {
        strip(*saved.volume);
        if (saved.volume->empty()) saved.volume.reset();
    }
    require(same(readAll(path, tracks), saved));
    return 0;
}
