/*
 * Parses, checks and builds the four-field CP932 list lines, and derives the text that goes into
 * them: new-song marks, the artist word of a name, and a new entry's title read from the head of
 * its MIDI file. splitInto is the one tokenizer; SplitListLine, viewListLine and splitListLine
 * differ only in whether they copy and which outputs they touch. newSongLine ties the pieces
 * together: it refuses control bytes, reads the title through ReadSmfTitle and smfTitleFromBytes,
 * and joins the fields with joinListLine.
 */
#include "jukebox/list_line.h"

#include "jukebox/file_names.h"
#include "jukebox/text_util.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

namespace jukebox {

// Indexes the literal "LMSR" directly, so feel 2 gives 'S'; the range test keeps negative and
// larger values off the array.
char feelLetter(int feel) { return (feel >= 0 && feel <= 3) ? "LMSR"[feel] : '?'; }

std::string_view feelLabel(Feel feel) {
    switch (feel) {
    case Feel::L: return "とても好きです(L)";
    case Feel::M: return "普通かな?(M)";
    case Feel::S: return "それほどでも(S)";
    case Feel::R: return "しばらくお休み(R)";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an int; the
    // empty view then shows no label.
    return {};
}

// A line with a trailing fifth TAB fails because it has four. CP932 trail bytes are 0x40 or above,
// so double-byte characters never trip the control-byte test.
bool CheckListLine(std::string_view line) {
    int tabs = 0;
    for (char c : line) {
        auto b = static_cast<unsigned char>(c);
        if (b == '\t') ++tabs;
        else if (b < 0x20) return false;
    }
    return tabs == 3;
}

namespace {

// How far SplitListLine reaches into a line: 0 nothing, 1 name, 2 name and path, 3 also vol,
// 4 all four fields.
int splitInto(std::string_view line, ListLineView& v) {
    std::size_t t1 = line.find('\t');
    if (t1 == std::string_view::npos) return 0;
    v.name = line.substr(0, t1);
    std::string_view rest = line.substr(t1 + 1);
    std::size_t t2 = rest.find('\t');
    if (t2 == std::string_view::npos) return 1;
    v.path = rest.substr(0, t2);
    rest = rest.substr(t2 + 1);
    std::size_t t3 = rest.find('\t');
    // Without a third TAB the vol gets the literal "+0" and the reach is 3, so feel stays
    // untouched.
    if (t3 == std::string_view::npos) {
        v.vol = "+0";
        return 3;
    }
    v.vol = rest.substr(0, t3);
    rest = rest.substr(t3 + 1);
    std::size_t t4 = rest.find('\t');
    // Anything after a fourth TAB is dropped: "a\tb\t+1\t2\tx" gives feel "2".
    if (t4 != std::string_view::npos) v.feel = rest.substr(0, t4);
    else if (!rest.empty()) v.feel = rest;
    else v.feel = "1";
    return 4;
}

}  // namespace

void SplitListLine(std::string_view line, std::string& name, std::string& path, std::string& vol,
                   std::string& feel) {
    ListLineView v;
    int reached = splitInto(line, v);
    if (reached >= 1) name = std::string(v.name);
    if (reached >= 2) path = std::string(v.path);
    if (reached >= 3) vol = std::string(v.vol);
    if (reached >= 4) feel = std::string(v.feel);
}

ListLineView viewListLine(std::string_view line) {
    ListLineView v;
    splitInto(line, v);
    return v;
}

PlayListLine splitListLine(std::string_view line) {
    ListLineView v = viewListLine(line);
    return {std::string(v.name), std::string(v.path), std::string(v.vol), std::string(v.feel)};
}

std::string joinListLine(std::string_view name, std::string_view path, std::string_view vol,
                         std::string_view feel) {
    std::string s;
    // The three TAB separators are added to the field sizes so the string allocates once.
    s.reserve(name.size() + path.size() + vol.size() + feel.size() + 3);
    s.append(name).append(1, '\t').append(path).append(1, '\t').append(vol).append(1, '\t').append(feel);
    return s;
}

bool isNewSongMarked(std::string_view text) {
    // A text under three bytes is never marked; find reports the prefix at any position in the
    // literal, which is why a prefix straddling two marks matches.
    return text.size() >= 3 && std::string_view("!1 !2 !3 ").find(text.substr(0, 3)) != std::string_view::npos;
}

std::string withoutNewSongMark(std::string_view text) {
    if (!isNewSongMarked(text)) return std::string(text);
    return std::string(platform::text::truncate(text.substr(3), kMarkedTextMax));
}

// Unlike isNewSongMarked, only the exact marks age, so a name starting "1 !" comes back unchanged.
std::string agedNewSongMark(std::string_view name) {
    if (name.starts_with("!1 ")) return "!2 " + std::string(name.substr(3));
    if (name.starts_with("!2 ")) return "!3 " + std::string(name.substr(3));
    if (name.starts_with("!3 ")) return std::string(name.substr(3));
    return std::string(name);
}

std::optional<std::string> ArtistOf(std::string_view name) {
    // The artist runs from after "by " to the next space or the name's end: "Song by X Y" gives
    // "X", and a name ending in "by " gives an empty string rather than nullopt.
    std::size_t by = platform::text::findText(name, "by ");
    if (by == std::string_view::npos) return std::nullopt;
    std::string_view rest = name.substr(by + 3);
    return std::string(rest.substr(0, rest.find(' ')));
}

std::optional<int> feelValue(std::string_view feel) {
    auto v = parseIntText(feel);
    if (!v) return std::nullopt;
    return *v;
}

std::string smfTitleFromBytes(std::string_view head, std::string_view fileName) {
    // A meta event found at byte 0..254 counts; its length is the one byte after FF 01 / FF 03.
    constexpr std::size_t kSearch = 255;
    // at stays npos and length 0 when nothing is usable, and a zero length byte makes an event
    // count as absent.
    struct Found { std::size_t at = std::string_view::npos; std::size_t length = 0; };
    auto find = [&](char kind) {
        Found f;
        const char pattern[2] = {'\xFF', kind};
        std::size_t at = head.find(std::string_view(pattern, 2));
        // Only the first occurrence of each pair is looked at; if it lies at byte 255 or beyond,
        // that kind counts as absent.
        if (at == std::string_view::npos || at >= kSearch) return f;
        f.at = at;
        // When the length byte lies beyond the bytes read, length stays 0 and the event is
        // ignored.
        if (at + 2 < head.size()) f.length = static_cast<unsigned char>(head[at + 2]);
        return f;
    };
    Found text = find('\x01'), track = find('\x03');
    const Found* use = nullptr;
    // When both are present the earlier wins: a track name at byte 22 and a text at byte 40 give
    // the track name.
    if (text.length && track.length) use = text.at < track.at ? &text : &track;
    else if (track.length) use = &track;
    else if (text.length) use = &text;
    if (!use) return std::string(fileName);

    // The title starts after FF, the kind and the length byte; substr clamps, so a file cut short
    // yields fewer bytes rather than failing.
    std::string_view raw = head.substr(use->at + 3);
    raw = raw.substr(0, use->length);
    std::string title;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x20) title += c;
    if (title.find_first_not_of(' ') == std::string::npos) return std::string(fileName);
    return title;
}

std::string ReadSmfTitle(std::string_view listPath) {
    // The search covers 255 bytes and a title holds at most 255 more after its 3-byte lead.
    constexpr std::size_t kHead = 255 + 3 + 255;
    // A failed read gives an empty head, which finds no event and so yields the file name.
    const auto bytes = platform::files::readFileHead(nativePath(listPath), kHead);
    const std::string head = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    return smfTitleFromBytes(head, fileNameOf(listPath));
}

std::optional<std::string> newSongLine(std::string_view listPath) {
    // Control bytes are refused before any file is read; the title is cleaned of them and the
    // fallback name comes from this path, so the joined line keeps exactly three TABs.
    for (char c : listPath)
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    return joinListLine("!1 " + ReadSmfTitle(listPath), listPath, "+0", "1");
}

std::string fileNameOf(std::string_view listPath) {
    // Without a '/' the whole path is the name; a path ending in '/' gives an empty name.
    std::size_t slash = listPath.rfind('/');  // '/' is never a trail byte
    return std::string(slash == std::string_view::npos ? listPath : listPath.substr(slash + 1));
}

}  // namespace jukebox
