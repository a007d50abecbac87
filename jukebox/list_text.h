#pragma once
// A song list held as the bytes of its file. Lines are found by scanning and named by the
// offset where they begin, so a list costs its size plus four bytes for each line that
// someone keeps (a string for every line cost some forty more, and a file of bare line ends
// is all lines).

#include "jukebox/text_util.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Where a line begins in a ListText.
using LineStart = std::uint32_t;

class ListText {
public:
    // Offsets are LineStarts, so a text stays below 4 GiB.
    static constexpr std::size_t kMaxBytes = 0xFFFFFFFFu;

    ListText() = default;
    // The bytes of a file; at most kMaxBytes (the file readers' limits are far lower).
    explicit ListText(std::vector<std::uint8_t> bytes);
    explicit ListText(std::string_view bytes);

    // f(line, start) for every line in file order (CR LF, LF or a lone CR ends one).
    template <typename F>
    void forEachLine(F&& f) const {
        forEachTextLine(bytes(), [&](std::string_view line, std::size_t start) {
            f(line, static_cast<LineStart>(start));
        });
    }
    // The line that begins at `start`: up to the next CR or LF.
    std::string_view lineAt(LineStart start) const;
    // lineAt as a projection for the ranges algorithms (sorting starts by their lines).
    auto lineOf() const {
        return [this](LineStart start) { return lineAt(start); };
    }
    // Adds a line that holds no CR or LF at the end (after a line end); nullopt when the text
    // would pass kMaxBytes.
    std::optional<LineStart> append(std::string_view line);

    std::string_view bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    // True when the text is empty or ends in a line end.
    bool endsLine() const;

private:
    std::vector<std::uint8_t> bytes_;
};

// Lines of one ListText set aside as bad, by where they begin. A line equal to the one added
// just before it is counted in that line's run, so a run of equal lines costs one entry.
class BadLines {
public:
    struct Run {
        LineStart start;
        std::uint32_t count;  // how many times the line stood there in a row
    };
    void add(const ListText& text, std::string_view line, LineStart start);
    // Every line added, repeats included.
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::vector<Run> runs_;
    std::size_t count_ = 0;
};

}  // namespace jukebox
