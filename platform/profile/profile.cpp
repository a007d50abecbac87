/*
 * Reads, edits and writes INI-style profile files held as a list of Line records, so that saving
 * writes every untouched line back byte for byte. parse splits the bytes into section headers,
 * entries, comments and other lines, and remembers the first line ending and whether the last line
 * had one. A section runs from its header to the next header; names compare with ASCII letters
 * case-folded and CP932 double-byte characters exact. The setters check names and values, then
 * rewrite or insert a single line and set modified_; save writes serialize() through
 * writeFileAtomic and clears modified_. The free functions load, make one call and save, treating
 * a missing file as an empty profile.
 */
#include "platform/profile/profile.h"

#include "platform/text/cp932.h"

#include <climits>
#include <cstdint>

namespace platform::profile {
namespace {

// Only space and tab count as blanks, so trim keeps any other whitespace.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z fold; bytes from 0x80 up are left alone, so CP932 lead bytes never change.
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// ASCII letters fold; a double-byte character must match exactly, trail byte included.
bool namesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A CP932 trail byte may lie in the ASCII letter range, so it is compared unfolded
        // together with its lead byte. A lead byte in the last position compares alone. Equal
        // lengths mean b[i] is always in range.
        if (text::isLeadByte(a[i])) {
            if (a[i] != b[i]) return false;
            if (i + 1 < a.size()) {
                ++i;
                if (a[i] != b[i]) return false;
            }
            continue;
        }
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

bool hasLineBreakOrNul(std::string_view s) {
    // The length 3 keeps the NUL in the set; a plain literal would end at it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Result<> checkName(std::string_view name, bool isSection) {
    auto refuse = [&](const char* why) -> Result<> {
        return std::unexpected(ProfileError{ProfileError::Kind::InvalidName,
                                            std::string(isSection ? "section" : "key") +
                                                " name " + why, std::nullopt});
    };
    // These refusals mirror parse: blanks at either end would be trimmed when read back, an '=' in
    // a key would split it at the first '=', and a key starting with '[' or ';' would read back as
    // a section or a comment.
    if (name.empty()) return refuse("is empty");
    if (hasLineBreakOrNul(name)) return refuse("holds a line break or NUL");
    if (isBlank(name.front()) || isBlank(name.back())) return refuse("starts or ends with a space");
    if (isSection) {
        if (text::findSeparator(name, ']') != std::string_view::npos) return refuse("holds ']'");
    } else {
        if (name.find('=') != std::string_view::npos) return refuse("holds '='");
        if (name.front() == '[' || name.front() == ';') return refuse("starts with '[' or ';'");
    }
    return {};
}

Result<> checkValue(std::string_view value) {
    if (hasLineBreakOrNul(value))
        return std::unexpected(ProfileError{ProfileError::Kind::InvalidValue,
                                            "value holds a line break or NUL", std::nullopt});
    return {};
}

std::string unquote(std::string_view v) {
    // Takes off at most one pair, and only if both ends are the same quote: "'a'" gives a, while
    // "'a\"" stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// A value as read: up to its first NUL (the Windows calls return C strings), without the blanks
// before that and one pair of quotes.
std::string readValue(std::string_view stored) { return unquote(trim(stored.substr(0, stored.find('\0')))); }

}  // namespace

// Returns 0 when no digits follow. Blanks, then one sign, then an optional 0x, 0o or 0b prefix.
// Parsing stops at the first character that is not a digit of the base: "12abc" gives 12, and "
// -0x1F" gives -31.
int parseProfileInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    // The prefix needs a character after the '0', so "0" alone is read as decimal. "0x" alone
    // gives 0, because no digits follow the prefix.
    if (i + 1 < s.size() && s[i] == '0') {
        char p = foldAscii(s[i + 1]);
        if (p == 'x') base = 16;
        else if (p == 'o') base = 8;
        else if (p == 'b') base = 2;
        if (base != 10) i += 2;
    }
    // Saturate just past INT_MAX so that INT_MIN stays reachable.
    constexpr std::int64_t limit = std::int64_t{INT_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        char c = foldAscii(s[i]);
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else break;
        if (digit >= base) break;
        magnitude = magnitude * base + digit;
        // Clamping to INT_MAX + 1 keeps the int64 from overflowing on long inputs: "-2147483648"
        // gives INT_MIN, and "9999999999" gives INT_MAX.
        if (magnitude > limit) magnitude = limit;
    }
    // The magnitude never exceeds 2^31, so its negation always fits in int.
    if (negative) return static_cast<int>(-magnitude);
    return static_cast<int>(magnitude >= limit ? INT_MAX : magnitude);
}

// Each CR or LF becomes one space, so CR LF becomes two spaces; NUL bytes are dropped.
std::string stripLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n') out += ' ';
        else if (c != '\0') out += c;
    }
    return out;
}

Profile Profile::parse(std::string_view bytes) {
    Profile p;
    bool eolSeen = false;
    std::size_t pos = 0;
    // A final "\n" ends the loop without adding an empty line; finalLineEnding_ records that it
    // was there. Empty input gives no lines.
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::string_view raw = bytes.substr(pos, nl == std::string_view::npos ? bytes.npos : nl - pos);
        bool crlf = !raw.empty() && raw.back() == '\r';
        // A CR is removed only when LF follows it; on an unterminated last line a trailing CR
        // stays in the text.
        if (nl != std::string_view::npos && crlf) raw.remove_suffix(1);
        // The first terminated line sets the ending that serialize uses for every line.
        if (nl != std::string_view::npos && !eolSeen) {
            p.eol_ = crlf ? "\r\n" : "\n";
            eolSeen = true;
        }
        // Overwritten for each line, so only the last line decides.
        p.finalLineEnding_ = nl != std::string_view::npos;
        pos = nl == std::string_view::npos ? bytes.size() : nl + 1;

        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        if (t.empty()) {
            line.kind = Line::Kind::Other;
        } else if (t.front() == ';') {
            line.kind = Line::Kind::Comment;
        } else if (t.front() == '[') {
            // The name runs to the last ']' and anything after it is ignored; without a ']' it
            // takes the rest of the line. "[ Sound ] ;x" gives Sound.
            std::string_view inner = t.substr(1);
            std::size_t close = text::findLastSeparator(inner, ']');
            if (close != std::string_view::npos) inner = inner.substr(0, close);
            line.kind = Line::Kind::Section;
            line.name = std::string(trim(inner));
        } else if (std::size_t eq = t.find('='); eq != std::string_view::npos && eq > 0) {
            line.kind = Line::Kind::Entry;
            line.name = std::string(trim(t.substr(0, eq)));
            line.value = std::string(trim(t.substr(eq + 1)));
        }
        p.lines_.push_back(std::move(line));
    }
    return p;
}

Result<Profile> Profile::load(const fs::path& path) {
    auto bytes = files::readWholeFile(path, kMaxProfileBytes);
    if (!bytes) {
        // A missing file loads as an empty profile, so a later save creates it. Any other read
        // failure carries the FileError on.
        if (bytes.error().kind == files::FileError::Kind::NotFound) return Profile{};
        return std::unexpected(ProfileError{ProfileError::Kind::Read, bytes.error().message,
                                            bytes.error()});
    }
    return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string Profile::serialize() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& text = lines_[i].text;
        out += text;
        // The last line gets no ending when the file had none.
        if (i + 1 == lines_.size() && !finalLineEnding_) break;
        // A line that ends in CR needs CR LF after it, or the reader would take its CR for the
        // line ending.
        out += eol_ == "\n" && !text.empty() && text.back() == '\r' ? "\r\n" : eol_;
    }
    return out;
}

Result<> Profile::save(const fs::path& path) {
    auto written = files::writeFileAtomic(path, serialize());
    if (!written)
        return std::unexpected(ProfileError{ProfileError::Kind::Write, written.error().message,
                                            written.error()});
    // Cleared only after a successful write.
    modified_ = false;
    return {};
}

// The first matching header wins; lines before any header belong to no section and can never be
// found.
std::size_t Profile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Section && namesEqual(lines_[i].name, section)) return i;
    return std::string::npos;
}

std::size_t Profile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
    return i;
}

// Searches only up to the next header and returns the first matching entry, so a later duplicate
// is never read.
std::size_t Profile::findKey(std::size_t header, std::string_view key) const {
    std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry && namesEqual(lines_[i].name, key)) return i;
    return std::string::npos;
}

std::optional<std::string> Profile::value(std::string_view section, std::string_view key) const {
    std::size_t header = findSection(section);
    if (header == std::string::npos) return std::nullopt;
    std::size_t at = findKey(header, key);
    if (at == std::string::npos) return std::nullopt;
    return readValue(lines_[at].value);
}

std::string Profile::getString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    auto v = value(section, key);
    return v ? *v : std::string(fallback);
}

int Profile::getInt(std::string_view section, std::string_view key, int fallback) const {
    auto v = value(section, key);
    // Only a missing or empty value gives the fallback; "abc" parses to 0.
    if (!v || v->empty()) return fallback;
    return parseProfileInt(*v);
}

bool Profile::hasSection(std::string_view section) const {
    return findSection(section) != std::string::npos;
}

std::vector<std::string> Profile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& l : lines_)
        if (l.kind == Line::Kind::Section) names.push_back(l.name);
    return names;
}

std::vector<std::string> Profile::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    // Duplicate keys appear once for each entry line, in file order.
    for (auto& [k, v] : entries(section)) names.push_back(k);
    return names;
}

std::vector<std::pair<std::string, std::string>> Profile::entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t header = findSection(section);
    if (header == std::string::npos) return out;
    std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry) out.emplace_back(lines_[i].name, readValue(lines_[i].value));
    return out;
}

Result<> Profile::setString(std::string_view section, std::string_view key, std::string_view value) {
    if (auto ok = checkName(section, true); !ok) return ok;
    if (auto ok = checkName(key, false); !ok) return ok;
    if (auto ok = checkValue(value); !ok) return ok;

    // A value that reading would change (blanks at either end, a pair of quotes around it) is
    // written in quotes, which reading takes off again.
    const std::string stored =
        unquote(trim(value)) == value ? std::string(value) : "\"" + std::string(value) + "\"";
    auto entryLine = [&](std::string_view name) {
        Line l;
        l.kind = Line::Kind::Entry;
        l.name = std::string(name);
        // Trimmed the way parse would store it, so the in-memory line matches a reload.
        l.value = std::string(trim(stored));
        l.text = l.name + "=" + stored;
        return l;
    };

    std::size_t header = findSection(section);
    if (header == std::string::npos) {
        // A blank line separates the new section from non-blank text above it.
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back(Line{});
        Line h;
        h.kind = Line::Kind::Section;
        h.name = std::string(section);
        h.text = "[" + h.name + "]";
        lines_.push_back(std::move(h));
        lines_.push_back(entryLine(key));
        // Makes the new last line end with eol_ when saved.
        finalLineEnding_ = true;
        modified_ = true;
        return {};
    }
    if (std::size_t at = findKey(header, key); at != std::string::npos) {
        // Keeps the key's existing spelling; an identical text leaves modified_ unchanged.
        Line updated = entryLine(lines_[at].name);
        if (updated.text != lines_[at].text) {
            lines_[at] = std::move(updated);
            modified_ = true;
        }
        return {};
    }
    std::size_t end = sectionEnd(header);
    // The new entry goes after the section's last entry, so trailing comments and blank lines stay
    // between it and the next header. A section with no entries gets it right after the header.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry) insertAt = i + 1;
    // When the entry is appended at the end, the file must end with a line ending again.
    if (insertAt == lines_.size()) finalLineEnding_ = true;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entryLine(key));
    modified_ = true;
    return {};
}

Result<> Profile::setInt(std::string_view section, std::string_view key, int value) {
    return setString(section, key, std::to_string(value));
}

bool Profile::removeKey(std::string_view section, std::string_view key) {
    std::size_t header = findSection(section);
    if (header == std::string::npos) return false;
    bool removed = false;
    // Every copy of the key in the section goes, so an older duplicate cannot show through.
    for (std::size_t at; (at = findKey(header, key)) != std::string::npos;) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
        removed = true;
    }
    modified_ = modified_ || removed;
    return removed;
}

bool Profile::removeSection(std::string_view section) {
    bool removed = false;
    // Erases the header and every line up to the next header, comments included, for each
    // duplicate of the section.
    for (std::size_t header; (header = findSection(section)) != std::string::npos;) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
        removed = true;
    }
    modified_ = modified_ || removed;
    return removed;
}

std::string readProfileString(const fs::path& path, std::string_view section, std::string_view key,
                              std::string_view fallback) {
    auto p = Profile::load(path);
    // Any load failure gives the fallback.
    return p ? p->getString(section, key, fallback) : std::string(fallback);
}

int readProfileInt(const fs::path& path, std::string_view section, std::string_view key,
                   int fallback) {
    auto p = Profile::load(path);
    return p ? p->getInt(section, key, fallback) : fallback;
}

Result<> writeProfileString(const fs::path& path, std::string_view section, std::string_view key,
                            std::string_view value) {
    auto p = Profile::load(path);
    // A file that exists but cannot be read is not replaced by a fresh one.
    if (!p) return std::unexpected(p.error());
    if (auto ok = p->setString(section, key, value); !ok) return ok;
    return p->save(path);
}

Result<> writeProfileInt(const fs::path& path, std::string_view section, std::string_view key,
                         int value) {
    return writeProfileString(path, section, key, std::to_string(value));
}

Result<> removeProfileKey(const fs::path& path, std::string_view section, std::string_view key) {
    auto p = Profile::load(path);
    if (!p) return std::unexpected(p.error());
    // Nothing removed means no save, so a missing file is not created.
    if (!p->removeKey(section, key)) return {};
    return p->save(path);
}

Result<> removeProfileSection(const fs::path& path, std::string_view section) {
    auto p = Profile::load(path);
    if (!p) return std::unexpected(p.error());
    if (!p->removeSection(section)) return {};
    return p->save(path);
}

}  // namespace platform::profile
