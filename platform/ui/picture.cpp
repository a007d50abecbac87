/*
 * Turns picture text and files into Bitmaps. loadPicture gets the bytes from a Qt resource (a path
 * starting with ':') or from the file system, both capped at kMaxPictureFileBytes. Text starting
 * "P1" goes to parsePlainPbm, which reads it with a PbmReader cursor; anything else is decoded by
 * QImage and converted with fromQImage. A decoded picture is then checked against the optional
 * expected size. pictureFromRows builds a monochrome Bitmap straight from strings written in code.
 */
#include "platform/ui/picture.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/qt_bridge.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cctype>

namespace platform::ui {
namespace {

// Reads tokens of plain PBM: skips white space and comments.
class PbmReader {
public:
    explicit PbmReader(std::string_view text) : text_(text) {}

    // A comment runs from '#' up to the line break but not over it; the next pass of the loop
    // skips the break as white space.
    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    // Stops as soon as the running value passes kMaxPictureSide, so a long run of digits cannot
    // overflow: "8193" gives nullopt at its fourth digit. No digits at all (a letter, or the end
    // of the text) also gives nullopt.
    std::optional<int> number() {
        skipSpace();
        long long v = 0;
        std::size_t digits = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            v = v * 10 + (text_[pos_++] - '0');
            if (v > kMaxPictureSide) return std::nullopt;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return static_cast<int>(v);
    }
    // One pixel digit; plain PBM allows digits without spaces between them.
    std::optional<bool> bit() {
        skipSpace();
        if (pos_ >= text_.size()) return std::nullopt;
        const char c = text_[pos_++];
        if (c == '1') return true;
        if (c == '0') return false;
        return std::nullopt;
    }
    // The position moves past `s` only on a match; on a mismatch it stays where it was.
    bool startsWith(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

PictureError error(std::string message) { return PictureError{std::move(message)}; }

}  // namespace

// Width and height must both be 1..kMaxPictureSide before the Bitmap is made. Pixels are read row
// by row, and the error counts them from zero: in a 3x2 picture, the first pixel of the second row
// is pixel 3.
std::expected<Bitmap, PictureError> parsePlainPbm(std::string_view text) {
    PbmReader in(text);
    if (!in.startsWith("P1")) return std::unexpected(error("not a plain PBM picture (no P1 at the start)"));
    const auto w = in.number();
    const auto h = in.number();
    if (!w || !h || *w <= 0 || *h <= 0)
        return std::unexpected(error("plain PBM: bad size (1.." + std::to_string(kMaxPictureSide) + " per side)"));
    // Starts all white, so only '1' digits need a setPixel.
    Bitmap out(*w, *h, colors::white);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) {
            const auto b = in.bit();
            if (!b)
                return std::unexpected(error("plain PBM: pixel " + std::to_string(y * *w + x) + " missing or not 0/1 at byte " +
                                             std::to_string(in.position())));
            if (*b) out.setPixel(x, y, colors::black);
        }
    in.skipSpace();
    out.makeMonochrome();
    return out;
}

std::expected<Bitmap, PictureError> loadPicture(const std::string& path, std::optional<Size> expected) {
    const std::string shown = text::pathForDisplay(path);
    QByteArray bytes;
    // The size is checked after opening and before readAll, so an oversized resource is never read
    // whole.
    if (path.starts_with(':')) {  // built into the program
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) return std::unexpected(error(shown + ": " + file.errorString().toStdString()));
        if (file.size() > static_cast<qint64>(kMaxPictureFileBytes)) return std::unexpected(error(shown + ": file too large"));
        bytes = file.readAll();
    } else {
        // Not through QFile, whose open waits for a FIFO's writer.
        auto read = files::readWholeFile(path, kMaxPictureFileBytes);
        if (!read) return std::unexpected(error(read.error().message));
        bytes = QByteArray(reinterpret_cast<const char*>(read->data()), static_cast<qsizetype>(read->size()));
    }
    std::expected<Bitmap, PictureError> result;
    // Only plain PBM goes to parsePlainPbm; raw PBM ("P4") is decoded by QImage like any other
    // format and then made monochrome, so both PBM forms come back alike.
    if (bytes.startsWith("P1")) {
        result = parsePlainPbm(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!result) result = std::unexpected(error(shown + ": " + result.error().message));
    } else {
        QImage image;
        if (!image.loadFromData(bytes)) return std::unexpected(error(shown + ": not a picture Qt can read"));
        // Pictures decoded by Qt get the same side limit, checked only after decoding.
        if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
            return std::unexpected(error(shown + ": picture too large"));
        Bitmap b = fromQImage(image);
        if (bytes.startsWith("P4")) b.makeMonochrome();
        result = std::move(b);
    }
    // Runs only on a successful result, so a PBM parse error passes through unchanged, prefixed
    // with the shown path.
    if (result && expected && result->size() != *expected)
        return std::unexpected(error(shown + ": picture is " + std::to_string(result->width()) + "x" +
                                     std::to_string(result->height()) + ", expected " + std::to_string(expected->width) +
                                     "x" + std::to_string(expected->height)));
    return result;
}

// The width is the longest row and the height the number of rows. For example, rows "#." and "###"
// give a 3x2 picture, and the third pixel of the shorter row stays white.
Bitmap pictureFromRows(std::initializer_list<std::string_view> rows) {
    std::size_t width = 0;
    for (auto r : rows) width = std::max(width, r.size());
    Bitmap out(static_cast<int>(width), static_cast<int>(rows.size()), colors::white);
    int y = 0;
    for (auto r : rows) {
        for (std::size_t x = 0; x < r.size(); ++x)
            if (r[x] == '#' || r[x] == 'X' || r[x] == '1') out.setPixel(static_cast<int>(x), y, colors::black);
        ++y;
    }
    out.makeMonochrome();
    return out;
}

}  // namespace platform::ui
