/*
 * Splits command strings into words and offers the helpers that command handlers use to match
 * keyword phrases and read numbers. parseStringCommand tokenises, then peels off the verb, the
 * device and the notify and wait flags. startsWith tests a multi-word keyword, and phraseLength
 * says how many words to skip after it matched.
 */
#include "platform/mci/mci_string.h"

#include <charconv>

namespace platform::mci {

namespace {

// Only A-Z are folded; other bytes pass unchanged, so keyword matching ignores case for ASCII
// only.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::expected<StringCommand, MciError> parseStringCommand(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (blank(text[i])) {
            ++i;
            continue;
        }
        std::string word;
        // A quoted word runs to the next quote, with no escape; "" gives an empty word, and a
        // quote inside an unquoted word is kept as an ordinary character.
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return std::unexpected(MCIERR_NO_CLOSING_QUOTE);
            word.assign(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < text.size() && !blank(text[i])) word += lower(text[i++]);
        }
        words.push_back(std::move(word));
    }
    if (words.empty()) return std::unexpected(MCIERR_MISSING_COMMAND_STRING);
    if (words.size() < 2) return std::unexpected(MCIERR_MISSING_DEVICE_NAME);
    StringCommand c;
    c.verb = std::move(words[0]);
    c.device = std::move(words[1]);
    // Only exact lower-case matches count, so a quoted "notify" is still taken as the flag but a
    // quoted "Notify" stays a word.
    for (std::size_t k = 2; k < words.size(); ++k) {
        if (words[k] == "notify") c.notify = true;
        else if (words[k] == "wait") c.wait = true;
        else c.words.push_back(std::move(words[k]));
    }
    return c;
}

std::size_t phraseLength(std::string_view phrase) {
    std::size_t n = 0;
    bool inWord = false;
    for (char ch : phrase) {
        // Only ' ' separates here, so "number of tracks" gives 3 and repeated spaces do not add
        // words.
        if (ch == ' ') inWord = false;
        else if (!inWord) {
            inWord = true;
            ++n;
        }
    }
    return n;
}

bool startsWith(std::span<const std::string> words, std::string_view phrase) {
    std::size_t k = 0;
    // Extra spaces in the phrase are skipped, and an empty phrase matches any words; words
    // {number, of, tracks} with "number of" gives true.
    while (!phrase.empty()) {
        while (!phrase.empty() && phrase.front() == ' ') phrase.remove_prefix(1);
        if (phrase.empty()) break;
        // For the last keyword find returns npos, which min clamps to the phrase's length.
        const std::size_t end = std::min(phrase.find(' '), phrase.size());
        if (k >= words.size() || words[k] != phrase.substr(0, end)) return false;
        phrase.remove_prefix(end);
        ++k;
    }
    return true;
}

std::optional<std::uint32_t> parseUnsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing characters and values above 4294967295 fail; from_chars takes no sign for unsigned
    // types, so "-1" and "+1" give nullopt.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace platform::mci
