// The Options dialog's rules and its OK and save buttons on the deck.
#include "lcdcd/options.h"

#include "lcdcd/deck.h"
#include "lcdcd/panel_layout.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>

namespace qxcd {

// The role order is SEGON, INDON, INDOFF, DBON, DBOFF, TITON, PANEL. setRoleColours reads the same
// indices back, so the two functions and the dialog's role captions must stay in step.
RoleColours roleColours(const Settings& s) { return {s.SEGON, s.INDON, s.INDOFF, s.DBON, s.DBOFF, s.TITON, s.PANEL}; }

void setRoleColours(Settings& s, const RoleColours& c) {
    s.SEGON = c[0];
    s.INDON = c[1];
    s.INDOFF = c[2];
    s.DBON = c[3];
    s.DBOFF = c[4];
    s.TITON = c[5];
    s.PANEL = c[6];
}

const std::array<RoleColours, kColourPresets>& colourPresets() {
    // Each row is one preset, in the role order of roleColours. The dialog's preset buttons index
    // this array by their position.
    static constexpr std::array<RoleColours, kColourPresets> presets{{
        {rgb(192, 192, 0), rgb(255, 255, 0), rgb(128, 128, 128), rgb(255, 255, 255), rgb(192, 192, 192), rgb(255, 255, 255), rgb(0, 0, 0)},
        {rgb(224, 224, 224), rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255), rgb(128, 128, 128), rgb(255, 255, 255), rgb(0, 0, 0)},
        {rgb(128, 255, 255), rgb(128, 255, 255), rgb(0, 0, 0), rgb(0, 255, 255), rgb(0, 192, 192), rgb(128, 255, 255), rgb(0, 0, 0)},
        {rgb(224, 224, 224), rgb(255, 255, 255), rgb(0, 0, 128), rgb(255, 255, 255), rgb(128, 128, 128), rgb(255, 255, 255), rgb(0, 0, 128)},
    }};
    return presets;
}

Components colorToRgb(Colour c) {
    // The colour is read as blue*65536 + green*256 + red. For 197121: b = 3, g = 770 - 768 = 2,
    // and r = 197121 - 196608 - 512 = 1.
    const int b = c / 65536;
    const int g = c / 256 - 256 * b;
    return {c - 65536 * b - 256 * g, g, b};
}

int styleChoiceValue(int index) {
    // Index 0, and any index outside the list, gives 255. Index k from 1 to 16 reads
    // kStyleCaptions[k-1].
    if (index <= 0 || index >= kStyleChoices) return 255;
    return kStyleCaptions[static_cast<std::size_t>(index - 1)].value;
}

const char* styleChoiceCaption(int index) {
    // The same rule as styleChoiceValue: index 0, or an index out of range, gives the first
    // entry's caption.
    if (index <= 0 || index >= kStyleChoices) return "入替前のｽﾀｲﾙ";
    return kStyleCaptions[static_cast<std::size_t>(index - 1)].caption;
}

int styleChoiceIndex(int pstyle) {
    // Returns the first index whose value matches. A value found nowhere maps to 0, the 255 entry.
    for (int i = 0; i < kStyleChoices; ++i)
        if (styleChoiceValue(i) == pstyle) return i;
    return 0;
}

bool addEntry(std::vector<int>& programme, int track, std::optional<int> selected) {
    // A full programme of 99 entries refuses the track and is left unchanged.
    if (programme.size() >= kMaxEntries) return false;
    // A selected row outside the list, or no selection, appends instead.
    if (selected && *selected >= 0 && *selected < static_cast<int>(programme.size()))
        programme.insert(programme.begin() + *selected, track);
    else programme.push_back(track);
    return true;
}

void addAllEntries(std::vector<int>& programme, int tracks, std::optional<int> selected) {
    // Stops as soon as the programme holds 99 entries, so only the first tracks that fit go in.
    for (int n = 1; n <= tracks && programme.size() < kMaxEntries; ++n) {
        if (selected) {
            // Track n goes n-1 places after the selection, which keeps the new tracks together.
            // For [7, 8] with row 1 selected and 3 tracks, the list becomes [7, 1, 2, 3, 8]. The
            // clamp appends when the selection lies past the end.
            const int at = std::clamp(*selected + n - 1, 0, static_cast<int>(programme.size()));
            programme.insert(programme.begin() + at, n);
        } else {
            programme.push_back(n);
        }
    }
}

OptionsChoices currentChoices(const CdPlayerState& st, const Settings& s) {
    OptionsChoices c;
    c.discTitle = st.Disc_Title;
    // Counts from the state are clamped to 0..kMaxTracks, so the loops stay within track numbers
    // 1..kMaxTracks.
    const int tracks = std::clamp<int>(st.List_Count[0], 0, kMaxTracks);
    for (int n = 1; n <= tracks; ++n) c.trackTitles.push_back(st.Track_Title[static_cast<std::size_t>(n)]);
    c.fonts = s.fonts;
    c.volumeName = st.Aux_Name;
    for (int p = 1; p <= 2; ++p) {
        const auto col = static_cast<std::size_t>(p);
        // List_Track is indexed [entry][column], with columns 1 and 2 for the two programmes and
        // entries counted from 1.
        for (int i = 1; i <= std::clamp<int>(st.List_Count[col], 0, kMaxTracks); ++i)
            c.programmes[col - 1].push_back(st.List_Track[static_cast<std::size_t>(i)][col]);
    }
    c.colours = roleColours(s);
    // The stored ints become checkboxes. ENDSAVE is on unless it is 1, QBPRINT only when it is 2,
    // and the others when they are not 0.
    c.endSave = s.ENDSAVE != 1;
    c.indicator = s.INDICATOR != 0;
    c.qbPrint = s.QBPRINT == 2;
    c.segOffPr = s.SEGOFFPR != 0;
    c.autoPlay = s.AUTOPLAY != 0;
    c.playMode = inRange(s.PLAYMODE, 2);
    c.progMode = inRange(s.PROGMODE, 2);
    c.loadPos = inRange(s.LOADPOS, 4);
    // Passing PSTYLE32 through an index and back turns a value that is not in the list into 255.
    c.pstyle = styleChoiceValue(styleChoiceIndex(s.PSTYLE32));
    return c;
}

std::expected<Titles, UnstorableTitle> storedTitles(const Titles& loaded, const std::string& discUtf8,
                                                    const std::vector<std::string>& trackUtf8) {
    // A title longer than a read gives back would come back cut at the next start.
    auto stored = [](const std::string& loadedTitle, const std::string& utf8,
                     int title) -> std::expected<std::string, UnstorableTitle> {
        // A failed conversion reports NoCp932Form; converted bytes over kMaxValueBytes report
        // TooLong.
        auto bytes = platform::text::editedToCp932(loadedTitle, utf8);
        if (!bytes) return std::unexpected(UnstorableTitle{title, UnstorableTitle::Why::NoCp932Form});
        if (bytes->size() > kMaxValueBytes) return std::unexpected(UnstorableTitle{title, UnstorableTitle::Why::TooLong});
        return std::move(*bytes);
    };
    Titles out;
    // The disc title is checked first, as title 0, then the tracks as 1, 2, and so on. The first
    // failure is returned and later titles are not checked.
    auto disc = stored(loaded.disc, discUtf8, 0);
    if (!disc) return std::unexpected(disc.error());
    out.disc = std::move(*disc);
    for (std::size_t i = 0; i < trackUtf8.size(); ++i) {
        // A track beyond the loaded list has no loaded bytes and is compared against an empty
        // string.
        auto track = stored(i < loaded.tracks.size() ? loaded.tracks[i] : std::string(), trackUtf8[i], static_cast<int>(i) + 1);
        if (!track) return std::unexpected(track.error());
        out.tracks.push_back(std::move(*track));
    }
    return out;
}

std::string unstorableTitleMessage(int title, UnstorableTitle::Why why) {
    char field[32] = "TITLE";
    // Track 5 gives "INDEX (05)"; title 0 keeps "TITLE".
    if (title > 0) std::snprintf(field, sizeof field, "INDEX (%02d)", title);
    if (why == UnstorableTitle::Why::TooLong)
        return std::string(field) + " が長すぎるため、保存できません。シフトJISで " + std::to_string(kMaxValueBytes) +
               " バイトまでです。";
    return std::string(field) + " にシフトJISで表せない文字があるため、保存できません。";
}

void Deck::optionsOk(const OptionsChoices& c) {
    // With no disc in the player, nothing from the dialog is applied or stored.
    if (st_.Disc_In != 1) return;
    // Read before anything changes: the colours and the programme keys are touched only when the
    // player was stopped.
    const bool stopped = st_.Play_State == 0;

    st_.Disc_Title = c.discTitle;
    const int tracks = std::clamp<int>(st_.List_Count[0], 0, kMaxTracks);
    for (int n = 1; n <= tracks; ++n) {
        const auto i = static_cast<std::size_t>(n);
        // Tracks beyond the titles the dialog sent get an empty title.
        st_.Track_Title[i] = i <= c.trackTitles.size() ? c.trackTitles[i - 1] : std::string();
    }
    // The track count and the first track's code are written under the disc's key, alongside its
    // titles.
    file_->writeInt(st_.DiscKey, "TRACKS", st_.List_Count[0]);
    file_->writeInt(st_.DiscKey, "TRACK1LEN", st_.Track1_Code);
    writeTitles(*file_, st_);

    settings_.fonts = c.fonts;
    writeFonts(*file_, st_, settings_.fonts);

    // The id kept with the chosen line: a device whose capabilities cannot be read has no line,
    // so line numbers are not ids. Nothing chosen keeps the device in use.
    if (c.volumeDevice && *c.volumeDevice >= 0) {
        st_.Aux_Device = *c.volumeDevice;
        st_.Aux_Name = c.volumeName;
    }
    // A negative Aux_Device skips both showing and storing the volume.
    if (st_.Aux_Device >= 0) {
        showVolume();
        writeVolume(*file_, st_.Aux_Name);
    }

    for (int p = 1; p <= 2; ++p)
        if (!st_.programmeInForce(p)) writePrograms(*file_, st_, p, c.programmes[static_cast<std::size_t>(p - 1)]);
    if (stopped) {
        // A programme key is usable only when its list has entries and the other programme key is
        // not pressed.
        keys_.setEnabled(Key::P1, st_.List_Count[1] > 0 && !keys_[Key::P2].pressed);
        keys_.setEnabled(Key::P2, st_.List_Count[2] > 0 && !keys_[Key::P1].pressed);
    }

    // The checkboxes go back to the stored encoding that currentChoices reads: ENDSAVE and QBPRINT
    // as 2 or 1, the rest as 1 or 0.
    settings_.ENDSAVE = c.endSave ? 2 : 1;
    settings_.INDICATOR = c.indicator ? 1 : 0;
    settings_.QBPRINT = c.qbPrint ? 2 : 1;
    settings_.SEGOFFPR = c.segOffPr ? 1 : 0;
    settings_.AUTOPLAY = c.autoPlay ? 1 : 0;
    settings_.PLAYMODE = inRange(c.playMode, 2);
    settings_.PROGMODE = inRange(c.progMode, 2);
    settings_.LOADPOS = inRange(c.loadPos, 4);
    settings_.PSTYLE32 = c.pstyle;
    writeDiscMode(*file_, st_, settings_);

    // While a disc plays the colours stay as they are (the page is disabled), yet are stored.
    if (stopped) {
        setRoleColours(settings_, c.colours);
        const int at = st_.Lamp_Pos;
        // The lamps at the last position, at 0 and at the Lamp_Pos saved above are redrawn, so
        // they show in the new colours.
        lamps_.printIndi(st_, kLamps - 1, false);
        lamps_.printIndi(st_, 0, false);
        lamps_.printIndi(st_, at, false);
        // Every direct button is turned off and the current one back on, which repaints them in
        // the new colours.
        for (int pos = 1; pos <= kMaxTracks; ++pos) buttons_.off(st_, pos);
        buttons_.on(st_, st_.Cur_Pos);
    }
    writeColors(*file_, settings_);

    // The panel colours on every control, the digit boxes cleared and drawn anew.
    view_->applyColors(settings_);
    printTitle();
    // currentTrack gives the track number as text, and std::stoi turns it back into the number the
    // index line needs.
    printTitleIndex(std::stoi(currentTrack()));
    readouts_.forget();
    readouts_.printTotal(st_);
    setLayout();
    commit();
    view_->showKeys(keys_);
}

void Deck::writeCurr(const OptionsChoices& c, std::optional<WindowPosition> position) {
    const char* g = kGeneralSection;
    // TOP and LEFT are written only when a position is given; the dialog passes none while the
    // main window is minimized or maximized.
    if (position) {
        file_->writeInt(g, "TOP", position->top);
        file_->writeInt(g, "LEFT", position->left);
    }
    file_->writeInt(g, "ENDSAVE", c.endSave ? 2 : 1);
    // STYLE32 comes from the settings in memory, not from the dialog. The per-disc play mode,
    // programme mode and style are stored only by OK.
    file_->writeInt(g, "STYLE32", settings_.STYLE32);
    file_->writeInt(g, "INDICATOR", c.indicator ? 1 : 0);
    file_->writeInt(g, "QBPRINT", c.qbPrint ? 2 : 1);
    file_->writeInt(g, "SEGOFFPR", c.segOffPr ? 1 : 0);
    file_->writeInt(g, "AUTOPLAY", c.autoPlay ? 1 : 0);
    file_->writeInt(g, "LOADPOS", inRange(c.loadPos, 4));
    commit();
}

}  // namespace qxcd
