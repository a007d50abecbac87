#pragma once
// Paths that the programs keep in CP932 (in their lists, settings and project files) and the
// entries they name on disk. On disk a name is UTF-8, or, when a Windows program or an old disk
// wrote it, the CP932 bytes themselves; a CP932 path reaches either kind.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The entry that the CP932 name `cp932Name` reaches in `folder` (a path on disk with its final
// '/', or empty): the entry named by exactly those bytes when there is one, else the name's
// UTF-8 form (also when nothing is there, so a file still to be made gets a UTF-8 name). Bytes
// that are no CP932 text stand for themselves.
std::string entryOnDisk(std::string_view folder, std::string_view cp932Name);

// The path on disk that a CP932 path names, each '/'-separated part as entryOnDisk finds it.
std::string cp932PathOnDisk(std::string_view cp932Path);

// The CP932 path that cp932PathOnDisk leads back to `pathOnDisk` from: a UTF-8 part converted,
// any other part (CP932 bytes on disk) as its bytes stand. nullopt when a UTF-8 part has no CP932
// form, when an entry named by that form's bytes stands beside it (the form would reach that one
// instead), or when the form reads back as other text ("〜" becomes "～").
std::optional<std::string> cp932PathOf(std::string_view pathOnDisk);

// What cp932PathOrBytesOf does with a UTF-8 name that has no CP932 form.
enum class NoCp932Form { Fails, KeepsItsBytes };

// The CP932 path by which a path kept to reach `pathOnDisk` again (a list of songs, say) names it,
// part by part: cp932PathOf's part where it leads back, else, for an entry that is there, its own
// bytes, which lead back as they stand; a part not there takes its CP932 form all the same (the
// name as it reads). A UTF-8 part without a CP932 form fails or keeps its bytes, as `noForm` says.
std::optional<std::string> cp932PathOrBytesOf(std::string_view pathOnDisk, NoCp932Form noForm);

// The same for the one entry `nameOnDisk` in `folder` (a path on disk with its final '/', or empty).
std::optional<std::string> cp932NameOrBytesOf(std::string_view folder, std::string_view nameOnDisk, NoCp932Form noForm);

// The path on disk that `shown` (an absolute path as pathForDisplay reads it, UTF-8) names: each
// part the entry of its UTF-8 bytes, else of its CP932 bytes, else of another code of one of its
// characters (in byte order), the first of those under which the rest of the path is there;
// empty when none is. So a name typed or preset as read reaches a file named in CP932 bytes,
// also inside a folder whose UTF-8 name has no CP932 form, or beside a twin that reads alike.
std::string shownPathOnDisk(std::string_view shown);

// What the bytes of a path box's path are.
enum class PathBytes {
    OnDisk,  // the path on disk itself: each name UTF-8, CP932 or bytes that are no text
    Cp932,   // a CP932 path, as a list, settings or project file keeps it (cp932PathOnDisk reads it)
};

// The most bytes a path on disk, and a name in it, may have.
inline constexpr std::size_t kMostPathBytes = 4096;
inline constexpr std::size_t kMostNameBytes = 255;

// The path a path box stores, filled from the path `loaded` (as `kind` says) and edited to read
// `typed` (UTF-8, the box's text, which showed `loaded` as pathForDisplay shows the entries it
// reaches). The path's characters, '/' among them, are matched to the text as a whole, as a text
// box's are (matchEdit), so each name keeps the bytes of its own characters that the edit left:
// - a name whose characters the edit left whole keeps its bytes while they read as it where it
//   now stands (a name moved to another folder may not), else it is found as a typed one;
// - an edited or typed name reaches the entry of its folder that reads as it reads: first the one
//   named by its kept bytes with the typed text joined to them (a character typed where an alike
//   one in another code was deleted takes that one's bytes), or by those bytes with a kept
//   character's bytes swapped for those of a loaded character that reads alike (a stand-in, or
//   a character of two codes: the edit could have kept either), then the entry of its UTF-8
//   bytes, of the CP932 bytes of its composed form, or of another code of one of its characters
//   (in byte order); of those, the first under which the rest of the path is there; a name left
//   whole keeps its bytes, or those of alike characters, or of an entry that reads as it (its twin
//   in another code), under which the path is there;
// - an edited name that names no entry is, in a path on disk, its UTF-8 text; otherwise, and
//   where that text holds kept stand-ins, the bytes of its kept characters with the typed text
//   joined in their code (CP932, or UTF-8 beside UTF-8 names on disk), where that reads back as
//   the box reads.
// Refused (PathRefusal) where no path can be stored so, or none within the box's own cap.
//
// A text that takes more bytes than a limit however it is stored is refused before anything is
// matched or any folder is read, so a paste of any length costs little. A character counts the
// fewer of its UTF-8 bytes and the bytes CP932 writes it in (one for a half-width kana, two for a
// kanji, or for "〜" as 81 60); a stand-in, the one byte it stood for.
enum class PathRefusal {
    TooLong,        // it would name nothing on disk: over kMostPathBytes, or a name over
                    // kMostNameBytes, as stored
    StandInTyped,   // a stand-in (U+FFFD) typed or pasted: which name it stood for cannot be told
    KeptBytePairs,  // a kept lead byte that ended its name would pair with what now follows it
    CannotHold,     // in a CP932 path or beside kept CP932 bytes, a name CP932 cannot hold, or
                    // that would read back as another ("〜" as "～"), where no entry is named so
    OverCap,        // over the box's own cap (PathCap), as stored; a disk could hold it
};

// A box's own cap, where the field of a file that keeps its path holds fewer bytes than a disk
// path may have. Given to the step, it is met before any folder is read, as the disk's are.
struct PathCap {
    enum class Of {
        Path,       // the path the step gives, which the box keeps
        Cp932Form,  // the CP932 form of that path on disk (cp932PathOf), which the box keeps; where
                    // it has none, the box says so
    };
    // Whether a final '/' counts: it does not in a folder box whose file keeps the folder without
    // it (it is dropped when stored, or added back when read).
    enum class FinalSlash { Counts, Free };
    std::size_t bytes = kMostPathBytes;
    Of of = Of::Path;
    FinalSlash finalSlash = FinalSlash::Counts;

    // Whether `path`, as the box keeps it (its CP932 form for Of::Cp932Form), is within the cap.
    bool holds(std::string_view path) const;
};

std::expected<std::string, PathRefusal> editedPathOrRefusal(std::string_view loaded, std::string_view typed, PathBytes kind,
                                                            PathCap cap = {});

// The same, where the reason does not matter.
std::optional<std::string> editedPath(std::string_view loaded, std::string_view typed, PathBytes kind, PathCap cap = {});

}  // namespace platform::text
