/*
 * Keeps a per-user registry of keys and typed values in memory, and reads and writes it as a
 * line-based text file. Keys sit in one flat list holding full backslash paths, each key with its
 * own list of named values; small open-addressing tables map case-folded names to list positions
 * and are rebuilt whenever an erase shifts positions. read() turns text into a Registry, either
 * stopping at the first bad line (parse, load) or skipping bad lines and reporting the first
 * (salvage, loadSalvaging); serialize() writes the same form back with escapes. Each RegistryFile
 * call does a read() and, after a change, a save() to the same path.
 */
#include "platform/registry/registry.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>

namespace platform::registry {

namespace {

// Written as the first line of every save; the reader skips lines starting with ';', so the header
// comes back as a comment.
constexpr std::string_view kHeader = "; per-user registry\r\n";

// Folds only A to Z, so every other byte, including bytes above 0x7F, compares exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Bytes below 0x20 and DEL; such bytes are refused in key paths and value names and escaped as
// \xhh in quoted text.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

RegistryError error(RegistryError::Kind kind, std::string message, std::size_t offset = 0) {
    RegistryError e;
    e.kind = kind;
    e.message = std::move(message);
    e.offset = offset;
    return e;
}

// A key path split into components, or nullopt when a component cannot be stored.
std::optional<std::vector<std::string_view>> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty part comes from an empty path or from a leading, trailing or doubled backslash,
        // so "A\\B" gives A and B but "A\\\\B" fails. ']' is refused because a key line ends at
        // it.
        if (part.empty() || part.size() > kMaxNameBytes) return std::nullopt;
        for (unsigned char c : part)
            if (isControl(c) || c == ']') return std::nullopt;
        parts.push_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool validValueName(std::string_view name) {
    // An empty value name passes. Quotes and backslashes are allowed because names are always
    // written quoted and escaped.
    if (name.size() > kMaxNameBytes) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

const char kHex[] = "0123456789abcdef";

void appendQuoted(std::string& out, std::string_view bytes) {
    out += '"';
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Backslash and quote are escaped first so the reader never takes them as the closing
        // quote or an escape; bytes from 0x80 up are written raw.
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (isControl(c)) {
            // The high nibble, then the low one, so a tab (0x09) is written as \x09.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `text[pos]`; on success `pos` is just past the closing quote.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\') {
            // A backslash as the last byte cannot start an escape, so the text fails.
            if (i + 1 >= text.size()) return std::nullopt;
            const char e = text[i + 1];
            if (e == '\\' || e == '"') {
                out += e;
                i += 1;
            } else if (e == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
                out += static_cast<char>(hexDigit(text[i + 2]) << 4 | hexDigit(text[i + 3]));
                i += 3;
            } else {
                return std::nullopt;
            }
        } else {
            out += c;
        }
        // The limit is checked per byte, so a long quoted text fails without building more than
        // one byte past kMaxValueBytes.
        if (out.size() > kMaxValueBytes) return std::nullopt;
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

std::optional<Value> readValue(std::string_view text) {
    if (text.starts_with("sz:")) {
        std::size_t pos = 3;
        auto s = readQuoted(text, pos);
        // The quoted text must end the value; anything after the closing quote fails it.
        if (!s || pos != text.size()) return std::nullopt;
        // A NUL is refused here because Value::string would cut the text there, so the stored
        // value would differ from the file.
        if (s->find('\0') != std::string::npos) return std::nullopt;
        return Value::string(*s);
    }
    if (text.starts_with("dword:")) {
        const std::string_view digits = text.substr(6);
        // Exactly eight hex digits, most significant first, as serialize writes them; "dword:1f"
        // fails.
        if (digits.size() != 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            v = v << 4 | static_cast<std::uint32_t>(d);
        }
        return Value::dword(v);
    }
    if (text.starts_with("hex:")) {
        const std::string_view body = text.substr(4);
        std::vector<std::uint8_t> bytes;
        // "" or "hh" followed by ",hh" pairs.
        std::size_t i = 0;
        // A comma is needed before every pair but the first, so "hex:01," fails when no pair
        // follows the comma and "hex:1" fails for want of a second digit.
        while (i < body.size()) {
            if (!bytes.empty()) {
                if (body[i] != ',') return std::nullopt;
                ++i;
            }
            if (i + 2 > body.size()) return std::nullopt;
            const int hi = hexDigit(body[i]), lo = hexDigit(body[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
            if (bytes.size() > kMaxValueBytes) return std::nullopt;
            i += 2;
        }
        // "hex:" with nothing after it gives an empty binary value.
        return Value::binary(std::move(bytes));
    }
    return std::nullopt;
}

}  // namespace

Value Value::string(std::string_view bytes) {
    Value v;
    v.type = ValueType::String;
    // The text ends at its first NUL; with no NUL, find gives npos and substr keeps all of it.
    const std::size_t n = bytes.find('\0');
    bytes = bytes.substr(0, n);
    v.data.assign(bytes.begin(), bytes.end());
    return v;
}

Value Value::dword(std::uint32_t x) {
    Value v;
    v.type = ValueType::Dword;
    // Low byte first: 0x12345678 is stored as 78 56 34 12, and serialize and dwordValue put it
    // back together in that order.
    v.data = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
              static_cast<std::uint8_t>(x >> 24)};
    return v;
}

Value Value::binary(std::vector<std::uint8_t> bytes) {
    Value v;
    v.type = ValueType::Binary;
    v.data = std::move(bytes);
    return v;
}

namespace {

std::size_t hashNoCase(std::string_view s) {
    // Case is folded before hashing so that names equal under equalNoCase land on the same probe
    // sequence.
    std::size_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (char c : s) h = (h ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    return h;
}

}  // namespace

template <typename List>
std::optional<std::size_t> Registry::NameIndex::find(const List& list, std::string_view name) const {
    // A table that has never been built finds nothing.
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    // Linear probing in a power-of-two table; it ends at the first empty slot, and one always
    // exists because the table is kept at most half full.
    for (std::size_t i = hashNoCase(name) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        // Slots hold a list position plus one, so 0 marks an empty slot.
        if (slot == 0) return std::nullopt;
        if (equalNoCase(nameOf(list[slot - 1]), name)) return slot - 1;
    }
}

template <typename List>
void Registry::NameIndex::added(const List& list) {
    // Keeps the table at most half full: 4 names in 8 slots plus a fifth gives 10 > 8, so it is
    // rebuilt for room 10 at 32 slots.
    if (2 * list.size() > slots_.size()) rebuild(list, 2 * list.size());
    else put(nameOf(list.back()), list.size() - 1);
}

template <typename List>
void Registry::NameIndex::rebuild(const List& list, std::size_t room) {
    std::size_t size = 8;
    while (size < 2 * room) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < list.size(); ++i) put(nameOf(list[i]), i);
}

void Registry::NameIndex::put(std::string_view name, std::size_t place) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashNoCase(name) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(place + 1);
}

Registry::Key* Registry::findKey(std::string_view path) {
    const auto place = keyIndex_.find(keys_, path);
    return place ? &keys_[*place] : nullptr;
}

const Registry::Key* Registry::findKey(std::string_view path) const {
    const auto place = keyIndex_.find(keys_, path);
    return place ? &keys_[*place] : nullptr;
}

Registry::Entry* Registry::findEntry(Key& key, std::string_view name) {
    const auto place = key.valueIndex.find(key.values, name);
    return place ? &key.values[*place] : nullptr;
}

bool Registry::hasKey(std::string_view path) const { return findKey(path) != nullptr; }

Result<> Registry::createKey(std::string_view path) {
    const auto parts = splitPath(path);
    if (!parts) return std::unexpected(error(RegistryError::Kind::InvalidName, "invalid key path"));
    std::string prefix;
    // Each missing ancestor is added before its child, so "A\\B\\C" on an empty registry adds A,
    // A\\B and A\\B\\C in that order; existing keys keep their spelling.
    for (const auto part : *parts) {
        if (!prefix.empty()) prefix += '\\';
        prefix += part;
        if (!findKey(prefix)) {
            keys_.push_back(Key{prefix, {}, {}});
            keyIndex_.added(keys_);
        }
    }
    return {};
}

bool Registry::deleteKey(std::string_view path) {
    const std::size_t before = keys_.size();
    // Removes the key and every key under it; the backslash check keeps "AB" when "A" is deleted.
    std::erase_if(keys_, [&](const Key& k) {
        if (equalNoCase(k.path, path)) return true;
        return k.path.size() > path.size() && k.path[path.size()] == '\\' &&
               equalNoCase(std::string_view(k.path).substr(0, path.size()), path);
    });
    if (keys_.size() == before) return false;
    // Erasing shifts later keys to new positions, so the whole table is rebuilt.
    keyIndex_.rebuild(keys_, keys_.size());
    return true;
}

std::optional<Value> Registry::value(std::string_view key, std::string_view name) const {
    const Key* k = findKey(key);
    if (!k) return std::nullopt;
    const auto place = k->valueIndex.find(k->values, name);
    if (!place) return std::nullopt;
    return k->values[*place].value;
}

Result<> Registry::setValue(std::string_view key, std::string_view name, const Value& value) {
    if (!validValueName(name)) return std::unexpected(error(RegistryError::Kind::InvalidName, "invalid value name"));
    if (value.data.size() > kMaxValueBytes)
        return std::unexpected(error(RegistryError::Kind::TooLarge, "value too large"));
    if (value.type == ValueType::Dword && value.data.size() != 4)
        return std::unexpected(error(RegistryError::Kind::TooLarge, "a 32-bit value needs 4 bytes"));
    Key* k = findKey(key);
    if (!k) return std::unexpected(error(RegistryError::Kind::KeyNotFound, "no such key"));
    Value stored = value;
    // Strings are cut at their first NUL, matching Value::string.
    if (stored.type == ValueType::String) {
        const auto nul = std::find(stored.data.begin(), stored.data.end(), std::uint8_t{0});
        stored.data.erase(nul, stored.data.end());
    }
    // An existing value is replaced in place, keeping its name's spelling and its position in the
    // list.
    if (Entry* e = findEntry(*k, name)) {
        e->value = std::move(stored);
        return {};
    }
    k->values.push_back(Entry{std::string(name), std::move(stored)});
    k->valueIndex.added(k->values);
    return {};
}

bool Registry::deleteValue(std::string_view key, std::string_view name) {
    Key* k = findKey(key);
    if (!k) return false;
    const auto place = k->valueIndex.find(k->values, name);
    if (!place) return false;
    k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(*place));
    // Later values moved down by one, so the table is rebuilt from the list.
    k->valueIndex.rebuild(k->values, k->values.size());
    return true;
}

std::vector<std::string> Registry::valueNames(std::string_view key) const {
    std::vector<std::string> out;
    if (const Key* k = findKey(key))
        for (const auto& e : k->values) out.push_back(e.name);
    return out;
}

std::vector<std::string> Registry::keyPaths() const {
    std::vector<std::string> out;
    for (const auto& k : keys_) out.push_back(k.path);
    return out;
}

// Keys come out in list order, parents before children when createKey made them, and every line
// ends in CRLF. Key paths are written unquoted, which the splitPath checks on creation allow.
std::string Registry::serialize() const {
    std::string out(kHeader);
    for (const auto& k : keys_) {
        out += '[';
        out += k.path;
        out += "]\r\n";
        for (const auto& e : k.values) {
            appendQuoted(out, e.name);
            out += '=';
            switch (e.value.type) {
            case ValueType::String:
                out += "sz:";
                appendQuoted(out, std::string_view(reinterpret_cast<const char*>(e.value.data.data()), e.value.data.size()));
                break;
            case ValueType::Dword: {
                std::uint32_t v = 0;
                // Rebuilds the number from the four stored bytes, high byte first.
                for (int i = 3; i >= 0; --i) v = v << 8 | e.value.data[static_cast<std::size_t>(i)];
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", v);
                out += buf;
                break;
            }
            case ValueType::Binary:
                out += "hex:";
                for (std::size_t i = 0; i < e.value.data.size(); ++i) {
                    if (i) out += ',';
                    out += kHex[e.value.data[i] >> 4];
                    out += kHex[e.value.data[i] & 15];
                }
                break;
            }
            out += "\r\n";
        }
    }
    return out;
}

Registry Registry::read(std::string_view bytes, std::optional<RegistryError>& firstError, bool stopAtError) {
    Registry r;
    if (bytes.size() > kMaxRegistryBytes) {
        firstError = error(RegistryError::Kind::Corrupt, "registry file too large");
        return r;
    }
    Key* current = nullptr;
    // An ancestor created only by a deeper key line stays unnamed, so a later line of its own is
    // still accepted, while a second line for the same key is an error.
    std::vector<bool> named;  // by place in keys_: the key had a line of its own
    // Room for a key per line that starts with '[', so the tables are not moved as they fill
    // (fresh memory is most of a large read's cost). A key line takes at least 4 bytes, which
    // bounds what a hostile file can make us reserve.
    std::size_t keyLines = bytes.starts_with('[') ? 1 : 0;
    // A count of lines starting with '[' at the start or after a newline, an upper bound on key
    // lines that is then capped at a quarter of the file size.
    for (std::size_t at = bytes.find("\n["); at != std::string_view::npos; at = bytes.find("\n[", at + 1)) ++keyLines;
    keyLines = std::min(keyLines, bytes.size() / 4);
    r.keys_.reserve(keyLines);
    // Sizes the index for that many keys up front, so createKey's additions need no rebuild until
    // the count is passed.
    r.keyIndex_.rebuild(r.keys_, keyLines);
    std::size_t pos = 0, lineNumber = 0;
    // In stopAtError mode the first recorded error ends the read; otherwise bad lines are skipped
    // and reading goes on.
    while (pos < bytes.size() && !(stopAtError && firstError)) {
        const std::size_t lineStart = pos;
        ++lineNumber;
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // One CR before the LF is dropped, so CRLF and LF files read alike.
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trimBlanks(line);
        // Notes the first line that cannot be read; the caller skips it.
        auto bad = [&](std::string why) {
            // Only the first error is kept, with its line number and the byte offset where that
            // line starts.
            if (firstError) return;
            firstError = error(RegistryError::Kind::Corrupt,
                               "registry line " + std::to_string(lineNumber) + " at byte " +
                                   std::to_string(lineStart) + ": " + why,
                               lineStart);
            firstError->line = lineNumber;
        };
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            current = nullptr;  // the values under a key line that cannot be read go with it
            // Needs at least one path byte between the brackets, so "[]" and a line without a
            // closing ']' both give an empty path.
            const std::string_view path = line.size() >= 3 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
            if (path.empty()) bad("bad key line");
            else if (!splitPath(path)) bad("bad key path");
            else {
                (void)r.createKey(path);
                // createKey cannot fail once splitPath has accepted the path, so this lookup
                // always finds the key.
                const std::size_t place = *r.keyIndex_.find(r.keys_, path);
                // createKey may have added ancestors as well, so the flags grow to match the key
                // list.
                named.resize(r.keys_.size());
                if (named[place]) bad("key given twice");
                else {
                    named[place] = true;
                    current = &r.keys_[place];
                }
            }
            continue;
        }
        if (!current) {
            bad("value outside a key");
            continue;
        }
        std::size_t p = 0;
        auto name = readQuoted(line, p);
        if (!name || !validValueName(*name)) {
            bad("bad value name");
            continue;
        }
        // Blanks are allowed around '=' because the rest of the line and the value are trimmed
        // again.
        const std::string_view rest = trimBlanks(line.substr(p));
        if (!rest.starts_with('=')) {
            bad("'=' missing");
            continue;
        }
        auto value = readValue(trimBlanks(rest.substr(1)));
        if (!value) bad("bad value");
        else if (findEntry(*current, *name)) bad("value given twice");
        else {
            current->values.push_back(Entry{std::move(*name), std::move(*value)});
            current->valueIndex.added(current->values);
        }
    }
    return r;
}

Result<Registry> Registry::parse(std::string_view bytes) {
    std::optional<RegistryError> e;
    Registry r = read(bytes, e, true);
    if (e) return std::unexpected(std::move(*e));
    return r;
}

Registry::Salvaged Registry::salvage(std::string_view bytes) {
    Salvaged s;
    s.registry = read(bytes, s.error, false);
    return s;
}

Registry::Salvaged Registry::loadSalvaging(const fs::path& path) {
    auto bytes = files::readWholeFile(path, kMaxRegistryBytes);
    if (!bytes) {
        Salvaged s;
        // A missing file gives an empty registry and no error.
        if (bytes.error().kind == files::FileError::Kind::NotFound) return s;
        RegistryError e;
        // A file over the size limit counts as corrupt; any other failure to read is a Read error
        // that carries the file error.
        e.kind = bytes.error().kind == files::FileError::Kind::TooLarge ? RegistryError::Kind::Corrupt
                                                                        : RegistryError::Kind::Read;
        e.message = bytes.error().message;
        e.file = bytes.error();
        s.error = std::move(e);
        return s;
    }
    Salvaged s = salvage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Parse errors get the file's display path in front, so the message names the file.
    if (s.error) s.error->message = text::pathForDisplay(path) + ": " + s.error->message;
    return s;
}

Result<Registry> Registry::load(const fs::path& path) {
    Salvaged s = loadSalvaging(path);
    // Any error, from reading or from a bad line, fails load, even though salvage read the rest.
    if (s.error) return std::unexpected(std::move(*s.error));
    return std::move(s.registry);
}

Result<> Registry::save(const fs::path& path) const {
    const std::string text = serialize();
    auto w = files::writeFileAtomic(path, text);
    // A failed atomic write becomes a Write error that carries the file error.
    if (!w) {
        RegistryError e;
        e.kind = RegistryError::Kind::Write;
        e.message = w.error().message;
        e.file = w.error();
        return std::unexpected(e);
    }
    return {};
}

std::optional<std::string> stringValue(const Registry& r, std::string_view key, std::string_view name) {
    auto v = r.value(key, name);
    // A value of another type gives nullopt, as a missing one does.
    if (!v || v->type != ValueType::String) return std::nullopt;
    return std::string(v->data.begin(), v->data.end());
}

std::optional<std::uint32_t> dwordValue(const Registry& r, std::string_view key, std::string_view name) {
    auto v = r.value(key, name);
    if (!v || v->type != ValueType::Dword || v->data.size() != 4) return std::nullopt;
    return std::uint32_t{v->data[0]} | std::uint32_t{v->data[1]} << 8 | std::uint32_t{v->data[2]} << 16 |
           std::uint32_t{v->data[3]} << 24;
}

std::optional<std::vector<std::uint8_t>> binaryValue(const Registry& r, std::string_view key, std::string_view name,
                                                     std::size_t size) {
    auto v = r.value(key, name);
    // The stored size must equal the size the caller expects exactly; any other length gives
    // nullopt.
    if (!v || v->type != ValueType::Binary || v->data.size() != size) return std::nullopt;
    return v->data;
}

Result<bool> RegistryFile::keyExists(std::string_view key) const {
    auto r = read();
    if (!r) return std::unexpected(r.error());
    return r->hasKey(key);
}

Result<> RegistryFile::createKey(std::string_view key) {
    auto r = read();
    if (!r) return std::unexpected(r.error());
    // An existing key needs no save, so the file is not rewritten.
    if (r->hasKey(key)) return {};
    if (auto c = r->createKey(key); !c) return c;
    return r->save(path_);
}

Result<std::optional<Value>> RegistryFile::query(std::string_view key, std::string_view name) const {
    auto r = read();
    if (!r) return std::unexpected(r.error());
    // A missing key is an error, while a missing value in an existing key gives an empty optional.
    if (!r->hasKey(key)) return std::unexpected(error(RegistryError::Kind::KeyNotFound, "no such key"));
    return r->value(key, name);
}

Result<> RegistryFile::set(std::string_view key, std::string_view name, const Value& value) {
    auto r = read();
    if (!r) return std::unexpected(r.error());
    if (auto s = r->setValue(key, name, value); !s) return s;
    return r->save(path_);
}

Result<> RegistryFile::remove(std::string_view key, std::string_view name) {
    auto r = read();
    if (!r) return std::unexpected(r.error());
    // Nothing was removed, so the file is left as it is and the call succeeds.
    if (!r->deleteValue(key, name)) return {};
    return r->save(path_);
}

fs::path userRegistryPath(std::string_view program) { return files::settingsDir(program) / "registry.txt"; }

}  // namespace platform::registry
