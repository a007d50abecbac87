#pragma once
// A per-user key/value store in one text file, standing in for the registry: keys addressed by
// path ("Software\\Pelkoran\\Zelcdn"), typed values (strings as CP932 bytes, 32-bit values,
// binary). No Qt in this header.
//
// - Key path components are 1..255 bytes without control characters, '\\' or ']'; they and
//   value names compare ignoring ASCII case and keep the spelling they were created with.
// - Value names are 0..255 bytes without control characters ("" is the key's default value).
// - Strings are bytes without NUL (a string read up to a NUL byte ends there), at most
//   kMaxValueBytes like every value.
// - The file: "[key path]" lines, then one line per value, `"name"=sz:"text"`,
//   `"name"=dword:0000001F` or `"name"=hex:0a,ff`; in quoted texts '\\', '"' and bytes below
//   0x20 or 0x7F are escaped (`\\`, `\"`, `\xHH`). Lines starting with ';' or '#' are
//   comments. What a hand edit leaves is read as meant: blank lines, blanks (spaces, tabs) at
//   either end of a line and around '='. Saving writes none of these.
// - Reading treats the file as hostile: files over kMaxRegistryBytes, unknown lines, bad
//   escapes, duplicate names and oversized values are refused with the line and its byte offset.
// - Every save goes through files::writeFileAtomic.
// - Keys and values are found through hash indexes beside their ordered lists, so reading a
//   store is linear in its size; deleting rebuilds an index (linear, and rare).
//
// Not thread-safe: one Registry belongs to one thread at a time.

#include "platform/files/files.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

namespace fs = std::filesystem;

inline constexpr std::size_t kMaxRegistryBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxValueBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxNameBytes = 255;

// The numbers of REG_SZ, REG_BINARY and REG_DWORD.
enum class ValueType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

struct Value {
    ValueType type = ValueType::Binary;
    std::vector<std::uint8_t> data;  // Dword: 4 bytes little-endian; String: the bytes, no NUL

    static Value string(std::string_view bytes);
    static Value dword(std::uint32_t v);
    static Value binary(std::vector<std::uint8_t> bytes);
    friend bool operator==(const Value&, const Value&) = default;
};

struct RegistryError {
    enum class Kind {
        KeyNotFound,   // the key does not exist
        InvalidName,   // a key path or value name that cannot be stored
        TooLarge,      // a value above kMaxValueBytes
        Corrupt,       // the file is not a registry file (see `offset`)
        Read,          // the file exists but could not be read (see `file`)
        Write,         // the file could not be written; the old file is intact
    };
    Kind kind = Kind::Corrupt;
    std::string message;                   // English, for logs and developer dialogs
    std::size_t offset = 0;                // Corrupt: byte offset of the offending line
    std::size_t line = 0;                  // Corrupt: its number from 1; 0 for the whole file
    std::optional<files::FileError> file;  // Read and Write
};

template <typename T = void>
using Result = std::expected<T, RegistryError>;

class Registry {
public:
    Registry() = default;

    static Result<Registry> parse(std::string_view bytes);
    // A missing file (or folder) gives an empty registry.
    static Result<Registry> load(const fs::path& path);

    // What can be read of a store that cannot be read as a whole, for a program that goes on
    // without writing it: lines that cannot be read are skipped, and so are the values under a
    // key line that cannot be read; the first name of a key or value given twice counts.
    // `error` is the first line that could not be read (or why the file could not be read).
    struct Salvaged;
    static Salvaged salvage(std::string_view bytes);
    static Salvaged loadSalvaging(const fs::path& path);
    std::string serialize() const;
    Result<> save(const fs::path& path) const;

    bool hasKey(std::string_view path) const;
    // Creates the key and every missing key above it.
    Result<> createKey(std::string_view path);
    // Removes the key, its values and every key below it. True when it existed.
    bool deleteKey(std::string_view path);

    std::optional<Value> value(std::string_view key, std::string_view name) const;
    // KeyNotFound when the key does not exist (create it first, as RegSetValueEx needs an
    // open key).
    Result<> setValue(std::string_view key, std::string_view name, const Value& value);
    bool deleteValue(std::string_view key, std::string_view name);

    std::vector<std::string> valueNames(std::string_view key) const;  // creation order, as spelt
    std::vector<std::string> keyPaths() const;                         // creation order, as spelt

private:
    struct Entry {
        std::string name;
        Value value;
    };
    // Places in an ordered list of keys or of values, found by name ignoring ASCII case: open
    // addressing over 4-byte places, at most half full, so an index costs little beside the
    // list that keeps the names.
    class NameIndex {
    public:
        template <typename List>
        std::optional<std::size_t> find(const List& list, std::string_view name) const;
        // The list's last entry is new.
        template <typename List>
        void added(const List& list);
        // Indexes the whole list afresh, with room for `room` entries.
        template <typename List>
        void rebuild(const List& list, std::size_t room);

    private:
        void put(std::string_view name, std::size_t place);
        std::vector<std::uint32_t> slots_;  // place + 1; 0 marks an empty slot
    };
    struct Key {
        std::string path;  // as spelt, components joined by '\\'
        std::vector<Entry> values;  // creation order
        NameIndex valueIndex;
    };
    static std::string_view nameOf(const Key& k) { return k.path; }
    static std::string_view nameOf(const Entry& e) { return e.name; }
    static Registry read(std::string_view bytes, std::optional<RegistryError>& firstError, bool stopAtError);
    Key* findKey(std::string_view path);
    const Key* findKey(std::string_view path) const;
    static Entry* findEntry(Key& key, std::string_view name);

    std::vector<Key> keys_;  // creation order
    NameIndex keyIndex_;
};

struct Registry::Salvaged {
    Registry registry;
    std::optional<RegistryError> error;  // nullopt: the whole file was read
};

// Typed reads of a value of a Registry. A value of another type or size counts as missing.
std::optional<std::string> stringValue(const Registry& r, std::string_view key, std::string_view name);
std::optional<std::uint32_t> dwordValue(const Registry& r, std::string_view key, std::string_view name);
// Binary of exactly `size` bytes.
std::optional<std::vector<std::uint8_t>> binaryValue(const Registry& r, std::string_view key,
                                                     std::string_view name, std::size_t size);

// The store in a file, used in the manner of the registry calls: every call reads the file and
// every change rewrites it atomically. A file that cannot be read or parsed makes every call
// fail with that error, so nothing is written over it.
class RegistryFile {
public:
    explicit RegistryFile(fs::path path) : path_(std::move(path)) {}
    const fs::path& path() const { return path_; }

    Result<Registry> read() const { return Registry::load(path_); }
    Result<bool> keyExists(std::string_view key) const;
    Result<> createKey(std::string_view key);
    Result<std::optional<Value>> query(std::string_view key, std::string_view name) const;
    Result<> set(std::string_view key, std::string_view name, const Value& value);
    // Rewrites the file only when the value existed.
    Result<> remove(std::string_view key, std::string_view name);

private:
    fs::path path_;
};

// The user's store of a program: <settings folder of the program>/registry.txt.
fs::path userRegistryPath(std::string_view program);

}  // namespace platform::registry
