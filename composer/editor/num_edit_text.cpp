/*
 * Checks a numeric edit field's text against a minimum and maximum, deciding whether to keep,
 * clear or replace it, and parses such text into an int; both share the digit test and a
 * saturating conversion. While keys are still being released, a value below the minimum is left
 * alone because more digits may follow. At other moments it is replaced by the minimum. A value
 * above the maximum is replaced at any moment.
 */
#include "composer/editor/num_edit_text.h"

#include <climits>
#include <cstdint>

namespace qor {

namespace {

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Decimal digits to a number, saturating instead of overflowing on long runs.
int saturatingValue(std::string_view digits, bool negative) {
    // For negatives the limit is 2147483648 so INT_MIN itself can be reached; "99999999999" stops
    // at INT_MAX.
    const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : INT_MAX;
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v >= limit) {
            v = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -v : v);
}

}  // namespace

NumEditOutcome CheckNumEditText(std::string_view text, int minimum, int maximum, NumEditMoment moment) {
    using Action = NumEditOutcome::Action;
    text = text.substr(0, std::min(text.size(), kNumEditMaxChars));
    bool negative = false;
    std::string_view digits = text;
    if (!text.empty() && text.front() == '-') {
        // A minus sign clears the text when the range has no negatives.
        if (minimum >= 0) return {Action::Clear, {}, false};
        if (text.size() == 1) return {};  // still typing
        negative = true;
        digits = text.substr(1);
    }
    if (!allDigits(digits)) return {Action::Clear, {}, false};
    // An empty string passes allDigits; except when leaving, it counts as 0 and is checked against
    // the range.
    if (text.empty() && moment == NumEditMoment::Leaving) return {};
    const int v = saturatingValue(digits, negative);
    if (v > maximum) return {Action::Replace, std::to_string(maximum), true};
    if (v < minimum) {
        // With minimum 10, typing "1" before "5" is kept.
        if (moment == NumEditMoment::KeyReleased) return {};
        return {Action::Replace, std::to_string(minimum), true};
    }
    return {Action::Keep, {}, true};
}

std::optional<int> ReadNumEditNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Empty text or "-" alone gives no number.
    if (text.empty() || !allDigits(text)) return std::nullopt;
    return saturatingValue(text, negative);
}

}  // namespace qor
