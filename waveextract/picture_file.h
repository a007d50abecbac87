#pragma once
// What the picture routines share inside the module: a picture file opened for reading at
// 1-based positions, the error texts they show, and writing a whole file in one piece.

#include "waveextract/picture_util.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace waveextract::PictureUtil {

// The texts of the errors the routines report (as the program's other messages read).
inline constexpr std::string_view kBadFormatText = "ファイル形式が不正です。";
inline constexpr std::string_view kPastEndText = "ファイルの終わりを越えて入力しようとしました。";
inline constexpr std::string_view kOverflowText = "オーバーフローしました。";
// The text of an errno from opening, reading or writing a file.
std::string fileErrorText(int errnum);

// Shows `text` through `sink` when there is one.
void report(const MessageSink& sink, std::string_view text, std::string_view caption);

// A regular file opened for reading. read() gives zeros for bytes past the end, as record reads
// of the old files did; has() tells whether a range lies inside the file.
class PictureFile {
public:
    // errno on failure (EISDIR-like ENODEV for anything that is not a regular file).
    static std::expected<PictureFile, int> open(const std::string& path);
    PictureFile(PictureFile&& other) noexcept : fd_(other.fd_), length_(other.length_) { other.fd_ = -1; }
    PictureFile& operator=(PictureFile&&) = delete;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    ~PictureFile();

    std::int64_t length() const { return length_; }
    bool has(std::int64_t position, std::int64_t bytes) const {
        return position >= 1 && bytes >= 0 && bytes <= length_ && position - 1 <= length_ - bytes;
    }
    // `bytes` from `position` (1-based), zero-filled past the end; the caller bounds `bytes`.
    std::expected<Bytes, int> read(std::int64_t position, std::size_t bytes) const;

private:
    PictureFile(int fd, std::int64_t length) : fd_(fd), length_(length) {}
    int fd_ = -1;
    std::int64_t length_ = 0;
};

// Writes `bytes` to `file` beside it and renames it over the old one; errno-like text on failure.
std::expected<void, std::string> writeWhole(const std::string& file, std::span<const std::uint8_t> bytes);

// Appends a record or a byte range to a file image being built.
inline void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace waveextract::PictureUtil
