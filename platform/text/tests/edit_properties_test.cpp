// Properties of the one step for a box edited over loaded bytes, over many random texts and
// edits: loaded bytes of every kind a file or a disk can hold (kanji, half-width katakana,
// characters with two codes, bytes that are no text, a lead byte cut from its trail), and edits
// one or two at a time anywhere, or of the whole text.
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <ranges>
#include <set>
#include <string>
#include <vector>

using namespace platform::text;

namespace {

const std::string kStandIn = "\xEF\xBF\xBD";

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// The same cases in every run; SUITE_PROPERTY_SEED=N tries others.
unsigned seedOr(unsigned fixed) {
    const char* given = std::getenv("SUITE_PROPERTY_SEED");
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) + fixed : fixed;
}

class Random {
public:
    explicit Random(unsigned seed) : engine_(seedOr(seed)) {}
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

private:
    std::mt19937 engine_;
};

// Loaded characters, as CP932 bytes. A lone lead byte is added apart, last: before a byte that
// can follow it, it would pair with it.
const std::vector<std::string> kLoadedUnits = {
    "a", "Z", "0", " ", "/", "\\",
    "\x8B\xC8", "\x89\xCC", "\x95\x5C", "\x90\x56",   // 曲 歌 表 (trail 5c) 新
    "\xB1", "\xDE",                                   // ｱ ﾞ
    "\xED\x40", "\xFA\x5C",                           // 纊 in NEC's and in IBM's code
    "\x87\x90", "\x81\xE0",                           // ≒ in NEC's and in JIS's code
    "\xFF", "\xFE", "\x80", "\xA0", "\xFD",           // bytes that are no text
    "\x85\x40", "\x86\x80",                           // a lead byte with a trail no code has
};
const std::vector<std::string> kLoneLeads = {"\x82", "\x89", "\xE0", "\xFC"};

// Typed characters that CP932 holds and reads back as typed, and some it cannot hold.
const std::vector<std::string> kTyped = {"a", "x", "7", " ", "/", "\\", "曲", "歌", "表", "の", "ｱ", "纊", "≒", "∵", "～"};
const std::vector<std::string> kNoForm = {"\xF0\x9F\x8E\xB5", "ü", "\xED\x95\x9C", kStandIn};

std::string randomLoaded(Random& random) {
    std::string loaded;
    const std::size_t units = random.below(10);
    for (std::size_t i = 0; i < units; ++i) loaded += random.pick(kLoadedUnits);
    if (random.chance(25)) loaded += random.pick(kLoneLeads);
    return loaded;
}

std::string randomTyped(Random& random, bool& noForm) {
    std::string typed;
    const std::size_t count = 1 + random.below(3);
    for (std::size_t i = 0; i < count; ++i) {
        if (random.chance(8)) {
            typed += random.pick(kNoForm);
            noForm = true;
        } else {
            typed += random.pick(kTyped);
        }
    }
    return typed;
}

// An edit of a text's characters: [first, last) deleted and `typed` put in their place.
struct Edit {
    std::size_t first, last;
    std::string typed;
};

// The loaded characters whose bytes are more than the text gives back, each true: stand-ins, and
// characters of a reading that some loaded character keeps in another code than CP932 gives it
// when typed (纊 in NEC's code), those in either code. A step may keep or type any other (plain
// letters store the same either way), and so take one typed nearby for the one the edit left.
std::vector<bool> bytesOfTheirOwn(const std::vector<LoadedCharacter>& loaded) {
    const auto standIn = [](const LoadedCharacter& c) { return c.shown.find(kStandIn) != std::string::npos; };
    std::set<std::string> twoCodes;
    for (const LoadedCharacter& c : loaded)
        if (!standIn(c) && utf8ToCp932(c.shown, Conversion::Strict) != c.bytes) twoCodes.insert(c.shown);
    std::vector<bool> own;
    for (const LoadedCharacter& c : loaded) own.push_back(standIn(c) || twoCodes.contains(c.shown));
    return own;
}

// A stand-in by its bytes, any other character by its reading: of alike characters each may hold
// another's bytes where the text cannot tell them apart (the bytes are checked by reading).
std::string matchKey(const LoadedCharacter& c) {
    return c.shown.find(kStandIn) != std::string::npos ? "\x01" + c.bytes : c.shown;
}

// How many of the loaded characters with bytes of their own `stored` holds in their order: the
// length of the longest common subsequence of those and the stored characters (by matchKey),
// counted a word of 64 loaded characters at a time (Hyyrö's bit-vector count).
std::size_t heldInOrder(const std::vector<LoadedCharacter>& loaded, const std::string& stored) {
    std::vector<const LoadedCharacter*> own;
    const std::vector<bool> counted = bytesOfTheirOwn(loaded);
    for (std::size_t k = 0; k < loaded.size(); ++k)
        if (counted[k]) own.push_back(&loaded[k]);
    const std::size_t words = (own.size() + 63) / 64;
    std::map<std::string, std::vector<std::uint64_t>> at;  // for each key, where it was loaded
    for (std::size_t k = 0; k < own.size(); ++k) {
        auto& mask = at[matchKey(*own[k])];
        if (mask.empty()) mask.assign(words, 0);
        mask[k / 64] |= std::uint64_t{1} << (k % 64);
    }
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    for (const LoadedCharacter& unit : cp932Characters(stored)) {
        const auto mask = at.find(matchKey(unit));
        if (mask == at.end()) continue;
        bool carry = false;
        for (std::size_t w = 0; w < words; ++w) {
            // V = (V + U) | (V - U), U = V & M: U lies within V, so V - U borrows nothing.
            const std::uint64_t u = v[w] & mask->second[w];
            const std::uint64_t sum = v[w] + u + carry;
            carry = sum < v[w] || (carry && sum == v[w]);
            v[w] = sum | (v[w] & ~u);
        }
    }
    std::size_t held = 0;
    for (std::size_t k = 0; k < own.size(); ++k) held += (v[k / 64] >> (k % 64) & 1) == 0;
    return held;
}

// Every loaded character outside the edits (`kept`) keeps its bytes in `stored`: it is there as a
// character of its own, by its bytes or by those of a loaded character that reads alike (where
// alike characters make the match ambiguous, the bytes of one of them may be kept for another).
testing::AssertionResult keepsTheirBytes(const std::vector<LoadedCharacter>& loaded, const std::vector<bool>& kept,
                                         const std::string& stored) {
    // Each reading's kept characters need as many stored characters of that reading, each in the
    // bytes of a loaded character that reads so.
    std::map<std::string, std::set<std::string>> codes;
    std::map<std::string, std::size_t> needed;
    for (std::size_t k = 0; k < loaded.size(); ++k) {
        codes[loaded[k].shown].insert(loaded[k].bytes);
        if (kept[k]) ++needed[loaded[k].shown];
    }
    for (const LoadedCharacter& unit : cp932Characters(stored))
        if (const auto it = needed.find(unit.shown); it != needed.end() && it->second > 0 && codes[unit.shown].contains(unit.bytes))
            --it->second;
    for (const auto& [shown, missing] : needed)
        if (missing > 0) return testing::AssertionFailure() << missing << " kept " << hex(shown) << " lost";
    return testing::AssertionSuccess();
}

// And in a text whose edits lie apart, where the text tells which character is which, those with
// bytes of their own are held in their order, each stand-in by its own bytes, but for `moved` of
// them that an edit put elsewhere (the text cannot show which went where). Counted by reading
// alone (keepsTheirBytes), stand-ins could take one another's bytes: a step that paired the
// first stand-ins loaded with those the text shows passed.
testing::AssertionResult keepsTheirOrder(const std::vector<LoadedCharacter>& loaded, const std::vector<bool>& kept,
                                         const std::string& stored, std::size_t moved) {
    std::size_t left = 0;
    const std::vector<bool> counted = bytesOfTheirOwn(loaded);
    for (std::size_t k = 0; k < loaded.size(); ++k) left += kept[k] && counted[k];
    if (const std::size_t held = heldInOrder(loaded, stored); held + moved < left)
        return testing::AssertionFailure() << "only " << held << " of the " << left
                                           << " characters left with bytes of their own are held in order";
    return testing::AssertionSuccess();
}

// A random edit of the loaded `characters`: one or two edits anywhere, a character cut and put
// back elsewhere, the whole text replaced, or none. The last character stays where `lastStays`
// (a lone lead byte at the end, which would pair with what it is put before).
struct RandomEdit {
    std::vector<Edit> edits;
    std::string text;
    std::vector<bool> kept;  // each loaded character the edit left; a moved one counts as left
    bool noForm = false;     // a character typed that CP932 cannot hold, or a stand-in
};

RandomEdit randomEdit(Random& random, const std::vector<LoadedCharacter>& characters, bool lastStays) {
    RandomEdit edit;
    std::vector<Edit>& edits = edit.edits;
    const std::size_t kind = random.below(12);
    std::size_t moved = std::string::npos;  // a character cut and put back elsewhere
    if (kind >= 10 && characters.size() >= 2) {
        moved = random.below(characters.size() - (lastStays ? 1 : 0));
        std::size_t to = random.below(characters.size() + 1);
        if (to == moved || to == moved + 1) to = moved == 0 ? characters.size() : 0;
        if (characters[moved].shown == kStandIn) edit.noForm = true;  // a stand-in put back is one typed
        Edit cut{moved, moved + 1, ""}, put{to, to, characters[moved].shown};
        if (to < moved) edits = {put, cut};
        else edits = {cut, put};
    } else if (kind == 0) {
        edits.push_back({0, characters.size(), random.chance(80) ? randomTyped(random, edit.noForm) : std::string()});
    } else if (kind != 1) {
        const std::size_t count = kind < 6 ? 1 : 2;
        std::vector<std::size_t> cuts;
        for (std::size_t i = 0; i < count * 2; ++i) cuts.push_back(random.below(characters.size() + 1));
        std::ranges::sort(cuts);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t first = cuts[2 * i], last = cuts[2 * i + 1];
            if (random.chance(50)) last = first;  // typed only
            std::string typed = random.chance(80) ? randomTyped(random, edit.noForm) : std::string();
            edits.push_back({first, last, std::move(typed)});
        }
    }
    edit.kept.assign(characters.size(), true);
    for (std::size_t k = 0, e = 0; k <= characters.size(); ++k) {
        for (; e < edits.size() && edits[e].first == k; ++e) {
            edit.text += edits[e].typed;
            for (std::size_t d = edits[e].first; d < edits[e].last; ++d) edit.kept[d] = false;
            k = std::max(k, edits[e].last);
        }
        if (k < characters.size() && edit.kept[k]) edit.text += characters[k].shown;
    }
    // A moved character keeps its bytes (or an alike one's) as one left in place does.
    if (moved != std::string::npos) edit.kept[moved] = true;
    return edit;
}

// The step for a text box, over random loaded bytes and random edits.
TEST(EditProperties, ATextBoxKeepsWhatTheEditLeftAndStoresOnlyWhatReadsBack) {
    Random random(20261216);
    int taken = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string loaded = randomLoaded(random);
        const std::vector<LoadedCharacter> characters = cp932Characters(loaded);
        const bool loneLead = !characters.empty() && characters.back().bytes.size() == 1 && isLeadByte(characters.back().bytes[0]);
        const RandomEdit edit = randomEdit(random, characters, loneLead);
        const std::vector<Edit>& edits = edit.edits;
        const std::vector<bool>& kept = edit.kept;
        const std::string& text = edit.text;
        const bool noForm = edit.noForm;
        const bool typedAfterLoneLead = loneLead && kept.back() && std::ranges::any_of(edits, [&](const Edit& e) {
            return !e.typed.empty() && e.first == characters.size();
        });
        SCOPED_TRACE("round " + std::to_string(round) + ": loaded " + hex(loaded) + ", edited to " + hex(text));

        const std::optional<std::string> stored = editedToCp932(loaded, text);
        if (edits.empty()) {
            ASSERT_EQ(stored, loaded) << "an untouched text gives its loaded bytes";
            continue;
        }
        if (!stored) {
            ASSERT_TRUE(noForm || typedAfterLoneLead) << "refused, though CP932 holds it";
            ++refused;
            continue;
        }
        ++taken;
        ASSERT_EQ(stored->find(kStandIn), std::string::npos);
        // Also where a kept lone lead byte would pair with a typed byte after it.
        ASSERT_EQ(toUtf8(*stored), text) << "stored " << hex(*stored) << " reads back as another text";
        // Where the edit as made cannot be stored (a stand-in typed, text typed after a lone lead
        // byte) and another reading of the text can, that reading may keep other characters.
        if (!noForm && !typedAfterLoneLead) {
            ASSERT_TRUE(keepsTheirBytes(characters, kept, *stored)) << "stored " << hex(*stored);
        }
    }
    // Both outcomes were tried often.
    EXPECT_GT(taken, 5000);
    EXPECT_GT(refused, 500);
}

// Bytes that cannot follow a first byte, so that one before them stands alone.
const std::vector<std::string> kCannotFollow = {" ", "0", "/", ".", "\xFF", "\xFD"};

// Loaded bytes with lone lead bytes inside, at least one, each before a byte that cannot follow it.
std::string randomLoadedWithLoneLeads(Random& random) {
    std::string loaded;
    const std::size_t units = 1 + random.below(8), lead = random.below(units);
    for (std::size_t i = 0; i < units; ++i) {
        if (i == lead || random.chance(15)) loaded += random.pick(kLoneLeads) + random.pick(kCannotFollow);
        loaded += random.pick(kLoadedUnits);
    }
    return loaded;
}

// Whether any bytes read back as `text`, character by character: each stand-in it shows kept from
// a loaded one, in order, and every other character as CP932 writes it, each of them a character
// of its own (a kept byte that pairs with the next can still read as two stand-ins: fc before
// 86 80). The slow, obvious way: every choice of stand-ins.
bool anyBytesReadBack(const std::vector<LoadedCharacter>& loaded, const std::string& text) {
    std::vector<std::string> pieces;  // a stand-in as empty, any other character in CP932
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        const std::string character = text.substr(at, end - at);
        at = end;
        if (character == kStandIn) {
            pieces.emplace_back();
            continue;
        }
        const std::optional<std::string> form = utf8ToCp932(character, Conversion::Strict);
        if (!form || cp932Characters(*form).size() != 1) return false;
        pieces.push_back(*form);
    }
    std::vector<std::size_t> standIns;
    for (std::size_t k = 0; k < loaded.size(); ++k)
        if (loaded[k].shown == kStandIn) standIns.push_back(k);
    std::vector<std::string> chosen;
    const auto choose = [&](const auto& self, std::size_t piece, std::size_t from) -> bool {
        if (piece == pieces.size()) {
            std::string bytes;
            for (const std::string& c : chosen) bytes += c;
            const std::vector<LoadedCharacter> read = cp932Characters(bytes);
            return std::ranges::equal(read, chosen, {}, &LoadedCharacter::bytes);
        }
        const auto tryWith = [&](const std::string& bytes, std::size_t next) {
            chosen.push_back(bytes);
            const bool found = self(self, piece + 1, next);
            chosen.pop_back();
            return found;
        };
        if (!pieces[piece].empty()) return tryWith(pieces[piece], from);
        for (std::size_t s = from; s < standIns.size(); ++s)
            if (tryWith(loaded[standIns[s]].bytes, s + 1)) return true;
        return false;
    };
    return choose(choose, 0, 0);
}

// Whether the edit as made keeps a lone lead byte before a byte that can follow it: kept, or the
// first of the text typed after it.
bool leadPairsAsMade(const std::vector<LoadedCharacter>& loaded, const RandomEdit& edit) {
    bool lead = false;  // the last bytes stored so far are a lone lead byte
    const auto pairs = [&](char next) { return lead && isTrailByte(static_cast<unsigned char>(next)); };
    for (std::size_t k = 0, e = 0; k <= loaded.size(); ++k) {
        for (; e < edit.edits.size() && edit.edits[e].first == k; ++e) {
            if (!edit.edits[e].typed.empty()) {
                if (pairs(edit.edits[e].typed.front())) return true;
                lead = false;
            }
            k = std::max(k, edit.edits[e].last);
        }
        if (k < loaded.size() && edit.kept[k]) {
            if (pairs(loaded[k].bytes.front())) return true;
            lead = loaded[k].bytes.size() == 1 && isLeadByte(loaded[k].bytes[0]);
        }
    }
    return false;
}

// The same step over texts with lone lead bytes inside, each shown as a stand-in: a text is refused
// only where no bytes read back as it. Where the edit left one before a character that would pair
// with it, the step refused, though another stand-in kept in its place read back as the text
// ("81 20 ff 61" edited from "� �a" to "�a" stores "ff 61"): only one at the end was weighed again.
TEST(EditProperties, ALoneLeadByteInsideTheTextIsRefusedOnlyWhereNoBytesReadBack) {
    Random random(20261218);
    constexpr int kRounds = 5000;
    int taken = 0, refused = 0;
    std::vector<std::string> faults;
    for (int round = 0; round < kRounds; ++round) {
        const std::string loaded = randomLoadedWithLoneLeads(random);
        const std::vector<LoadedCharacter> characters = cp932Characters(loaded);
        const RandomEdit edit = randomEdit(random, characters, false);
        if (edit.edits.empty()) continue;
        const std::string what = "round " + std::to_string(round) + ": loaded " + hex(loaded) + ", edited to " + hex(edit.text);
        const std::optional<std::string> stored = editedToCp932(loaded, edit.text);
        if (!stored) {
            ++refused;
            if (anyBytesReadBack(characters, edit.text)) faults.push_back(what + ": refused, though some bytes read back as it");
            continue;
        }
        ++taken;
        if (toUtf8(*stored) != edit.text) faults.push_back(what + ": stored " + hex(*stored) + ", which reads back as another text");
        else if (!edit.noForm && !leadPairsAsMade(characters, edit) && !keepsTheirBytes(characters, edit.kept, *stored))
            faults.push_back(what + ": stored " + hex(*stored) + ", which lost a kept character's bytes");
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << kRounds << " edits, the first: " << (faults.empty() ? "" : faults.front());
    // Both outcomes were tried often.
    EXPECT_GT(taken, 2000);
    EXPECT_GT(refused, 500);
}

// Typed characters CP932 holds, as many as `count`.
std::string randomHeld(Random& random, std::size_t count) {
    std::string typed;
    for (std::size_t i = 0; i < count; ++i) typed += random.pick(kTyped);
    return typed;
}

// The same step over texts as long as a line box holds (32,767 characters), edited in a few
// places or in one character of every fifty or twenty, with CP932 characters typed; in some, one
// stand-in deleted, and another cut and put elsewhere: every character the edit left keeps its
// bytes (or an alike one's), in its order, however long the text (past a size the whole middle
// counted as typed, and a stand-in in it was refused; with one stand-in deleted, those beyond the
// next edit were taken for typed ones).
TEST(EditProperties, ALongTextKeepsWhatTheEditLeft) {
    Random random(20261217);
    for (int round = 0; round < 8; ++round) {
        std::string loaded;
        const std::size_t units = 1000 + random.below(32767 - 1000);
        for (std::size_t i = 0; i < units; ++i) loaded += random.chance(1) ? std::string("\xFF") : random.pick(kLoadedUnits);
        const std::vector<LoadedCharacter> characters = cp932Characters(loaded);
        std::vector<std::size_t> standIns;
        for (std::size_t k = 0; k < characters.size(); ++k)
            if (characters[k].shown == kStandIn) standIns.push_back(k);
        std::vector<bool> kept(characters.size(), true);
        const std::size_t every = round % 4 == 0 ? 50 : round % 4 == 1 ? 20 : characters.size() / (1 + random.below(3)) + 1;
        // In odd rounds one stand-in is deleted; in every third, another moved.
        const std::size_t deleted = round % 2 == 1 && !standIns.empty() ? standIns[random.below(standIns.size())] : std::string::npos;
        std::size_t moved = std::string::npos, movedTo = std::string::npos;
        if (round % 3 == 2 && standIns.size() >= 2) {
            do moved = standIns[random.below(standIns.size())];
            while (moved == deleted);
            movedTo = random.below(characters.size());
        }
        std::string text;
        for (std::size_t k = 0; k < characters.size(); ++k) {
            if (k == movedTo) text += kStandIn;
            if (k == deleted || k == moved) continue;
            if (random.below(every) == 0) {
                kept[k] = !random.chance(50);
                text += randomHeld(random, 1 + random.below(3));
            }
            if (kept[k]) text += characters[k].shown;
        }
        if (deleted != std::string::npos) kept[deleted] = false;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(characters.size()) + " characters, 1 in " +
                     std::to_string(every) + " edited");
        const std::optional<std::string> stored = editedToCp932(loaded, text);
        ASSERT_TRUE(stored) << "refused, though CP932 holds it";
        ASSERT_EQ(toUtf8(*stored), text);
        // A moved stand-in is kept in order only: between where it was, where it went and the
        // deleted one, each stand-in may hold its neighbour's bytes.
        std::size_t shifted = 0;
        if (moved != std::string::npos) {
            std::size_t first = std::min(moved, movedTo), last = std::max(moved, movedTo);
            if (deleted != std::string::npos) first = std::min(first, deleted), last = std::max(last, deleted);
            for (std::size_t k = first; k <= last && k < characters.size(); ++k)
                shifted += characters[k].shown.find(kStandIn) != std::string::npos;
        }
        ASSERT_TRUE(keepsTheirBytes(characters, kept, *stored));
        ASSERT_TRUE(keepsTheirOrder(characters, kept, *stored, shifted));
    }
}

// Stand-ins in five codes among alike surroundings, each before one to three of "a" and "b", and
// some of them deleted here and there, their letters kept: the letters left tell every stand-in
// left, and each keeps its own bytes. By their neighbours alone, which no stand-in has of its
// own, they were paired with others near their place, and past a table's size (5,500 stand-ins,
// a quarter to three eighths of them deleted) each with the best of the next few: hundreds took
// another's bytes.
TEST(EditProperties, StandInsAmongAlikeOnesKeepTheirOwnBytes) {
    Random random(20261219);
    std::size_t left = 0, lost = 0;
    std::string first;
    for (int round = 0; round < 12; ++round) {
        const std::size_t count = round % 3 == 0 ? 5500 : 1 + random.below(round % 3 == 1 ? 50 : 2000);
        const std::size_t deleted = round % 3 == 0 ? count / 4 + random.below(count / 8 + 1) : random.below(count * 2 / 5 + 1);
        std::vector<bool> gone(count, false);
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        for (std::size_t i = 0; i < deleted; ++i) {
            std::swap(order[i], order[i + random.below(count - i)]);
            gone[order[i]] = true;
        }
        std::string loaded, text, expected;
        for (std::size_t i = 0; i < count; ++i) {
            const char standIn = "\xFF\xFE\x80\xA0\xFD"[i % 5];
            std::string letters;
            for (std::size_t n = 1 + random.below(3); n > 0; --n) letters += random.chance(50) ? 'a' : 'b';
            loaded += standIn + letters;
            text += (gone[i] ? "" : kStandIn) + letters;
            expected += (gone[i] ? "" : std::string(1, standIn)) + letters;
        }
        const std::optional<std::string> stored = editedToCp932(loaded, text);
        // Read as the text, the stored characters stand where the expected ones do.
        std::size_t wrong = count - deleted;
        if (stored && toUtf8(*stored) == text) {
            const std::vector<LoadedCharacter> got = cp932Characters(*stored), want = cp932Characters(expected);
            wrong = 0;
            for (std::size_t c = 0; c < want.size(); ++c) wrong += got[c].bytes != want[c].bytes;
        }
        left += count - deleted;
        lost += wrong;
        if (stored != expected && first.empty())
            first = "round " + std::to_string(round) + ", " + std::to_string(deleted) + " of " + std::to_string(count) + " deleted: " +
                    (stored ? std::to_string(wrong) + " took another's bytes" : std::string("refused"));
    }
    EXPECT_TRUE(first.empty()) << lost << " of " << left << " stand-ins left took another's bytes; the first: " << first;
}

// A folder tree with names in every code a disk can hold them in.
const std::vector<std::string> kFolderNames = {
    "\x89\xCC",            // 歌 in CP932
    "\x8B\xC8\xFF\xFE",    // 曲 and bytes that are no text
    "音楽",                 // UTF-8
    "\xFF\xFE",            // no text at all
    "\xED\x40",            // 纊 in NEC's code (the converter gives IBM's)
    "\x87\x90",            // ≒ in NEC's code (the converter gives JIS's 81 e0)
    "\x81\xE0",            // ≒ in JIS's: two names in one folder that read alike
    "テス",                 // UTF-8 beside
    "\x83\x65\x83\x58",    // テス in CP932: twins that read alike
    "a b",
};
// A lead byte with nothing to pair with at its end: at the top only, holding one level.
const std::string kLoneLeadFolder = "a\x81";
// Names typed that no folder has; some with no CP932 form, one whose form reads back as another.
const std::vector<std::string> kNewNames = {"新", "x", "ü", "\xF0\x9F\x8E\xB5", "〜", "曲2"};

// The entries of a folder that read as a text. The tree does not change while it is checked, so
// each folder is listed once.
class Listings {
public:
    std::set<std::string> reading(const std::string& folder, const std::string& text) {
        auto [at, fresh] = listed_.try_emplace(folder);
        std::error_code ec;
        if (fresh)
            for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().native();
                at->second.emplace_back(nameForDisplay(name), std::move(name));
            }
        std::set<std::string> found;
        for (const auto& [shown, name] : at->second)
            if (shown == text) found.insert(name);
        return found;
    }

private:
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> listed_;  // how each reads, and its bytes
};

std::vector<std::string> split(const std::string& path) {
    const std::vector<std::string_view> parts = splitAt(path, '/');
    return {parts.begin(), parts.end()};
}

// The step for path boxes, over real folders: random paths loaded, edited name by name (another
// name typed, one character of a name deleted or added, a name added or taken off), one or two
// edits at a time, or the whole path typed anew.
void checkPathEdits(PathBytes kind, unsigned seed) {
    testsupport::TempDir dir(testsupport::typableTempFolder());  // the paths are typed as they read
    const std::string root = dir.path().native();
    // Three levels, every name at each.
    std::vector<std::string> folders{root};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> next;
        for (const std::string& folder : folders)
            for (const std::string& name : kFolderNames)
                if (!folder.ends_with("/テス")) next.push_back(folder + "/" + name);  // twins: only one holds more
        for (const std::string& folder : next) std::filesystem::create_directories(folder);
        folders = std::move(next);
    }
    for (const std::string& name : kFolderNames) std::filesystem::create_directories(root + "/" + kLoneLeadFolder + "/" + name);
    Random random(seed);
    Listings listings;
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        // Loaded: a folder of the tree, as the store keeps it.
        std::string onDisk = root;
        const std::size_t depth = 1 + random.below(3);
        for (std::size_t d = 0; d < depth; ++d) {
            const std::string& name = d == 0 && random.chance(10) ? kLoneLeadFolder : random.pick(kFolderNames);
            onDisk += "/" + name;
            if (name == "テス") break;  // holds nothing
            if (name == kLoneLeadFolder) {
                if (depth > 1) onDisk += "/" + random.pick(kFolderNames);
                break;
            }
        }
        const std::string loaded =
            kind == PathBytes::OnDisk ? onDisk : *cp932PathOrBytesOf(onDisk, NoCp932Form::KeepsItsBytes);
        const std::vector<std::string> loadedParts = split(loaded), diskParts = split(onDisk);
        // The box's names: each one loaded (its index) or typed (npos) with its text.
        struct Part {
            std::size_t loaded;
            std::string text;
        };
        std::vector<Part> parts;
        for (std::size_t p = 0; p < diskParts.size(); ++p) parts.push_back({p, nameForDisplay(diskParts[p])});
        const std::size_t first = split(root).size();  // names of the tree start here
        bool typedStandIn = false;
        bool namesMoved = false;    // a name typed, replaced or taken off
        bool namesDeleted = false;  // a name replaced or taken off
        const std::size_t edits = random.chance(10) ? 0 : 1 + random.below(2);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = first + random.below(parts.size() - first);
            const auto typedName = [&] {
                return random.chance(60) ? nameForDisplay(random.pick(kFolderNames)) : random.pick(kNewNames);
            };
            switch (random.below(5)) {
            case 0:
                parts[at] = {std::string::npos, typedName()};
                namesMoved = namesDeleted = true;
                break;
            case 1: {  // a character deleted
                std::string& text = parts[at].text;
                std::vector<std::size_t> starts;
                for (std::size_t i = 0; i < text.size(); ++i)
                    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
                if (starts.empty()) break;
                const std::size_t c = random.below(starts.size());
                const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : text.size();
                text.erase(starts[c], end - starts[c]);
                parts[at].loaded = std::string::npos;
                break;
            }
            case 2: {  // a character added at its end
                const std::string& added = random.pick(kTyped);
                parts[at].text += added == "/" ? "x" : added;
                parts[at].loaded = std::string::npos;
                break;
            }
            case 3:
                parts.push_back({std::string::npos, typedName()});
                namesMoved = true;
                break;
            default:
                if (parts.size() > first + 1) parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at));
                namesMoved = namesDeleted = true;
                break;
            }
        }
        if (random.chance(5)) {  // the whole path typed anew
            for (std::size_t p = first; p < parts.size(); ++p) parts[p].loaded = std::string::npos;
            namesMoved = true;
        }
        std::string typed;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (p > 0) typed += '/';
            typed += parts[p].text;
            // A stand-in typed where no loaded name stood: which name it was cannot be told.
            if (parts[p].loaded == std::string::npos && parts[p].text.find(kStandIn) != std::string::npos) typedStandIn = true;
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": loaded " + hex(loaded) + ", edited to " + hex(typed));

        const std::optional<std::string> stored = editedPath(loaded, typed, kind);
        if (typed == pathForDisplay(onDisk)) {
            ASSERT_EQ(stored, loaded) << "an untouched path gives its loaded bytes";
            continue;
        }
        if (!stored) {
            // Refused: a stand-in typed, or, in a CP932 path, a name CP932 cannot hold as typed
            // where no entry is named so.
            bool cannotHold = false;
            if (kind == PathBytes::Cp932)
                for (const Part& part : parts)
                    if (part.loaded == std::string::npos) {
                        const auto form = utf8ToCp932(part.text, Conversion::Strict);
                        cannotHold = cannotHold || !form || toUtf8(*form) != part.text;
                    }
            ASSERT_TRUE(typedStandIn || cannotHold) << "refused";
            continue;
        }
        ++taken;
        ASSERT_EQ(stored->find(kStandIn), std::string::npos) << hex(*stored);
        const std::vector<std::string> storedParts = split(*stored);
        ASSERT_EQ(storedParts.size(), parts.size()) << hex(*stored);
        std::string folder;  // on disk, with its final '/'
        for (std::size_t p = 0; p < parts.size(); ++p) {
            SCOPED_TRACE("name " + std::to_string(p) + " stored as " + hex(storedParts[p]));
            const std::string entry = kind == PathBytes::OnDisk ? storedParts[p] : entryOnDisk(folder, storedParts[p]);
            if (parts[p].loaded != std::string::npos) {
                // Untouched: its loaded bytes. Where names were typed, replaced or taken off, a
                // name may be read as moved or typed (two alike names, or two swapped, match either
                // way), so the bytes of a loaded name that reads alike, or an entry there that reads
                // as it (a name to be made that reads as it where none is), will do; where a stand-in was typed (which cannot be stored as typed), any
                // other reading of the path may be taken.
                if (typedStandIn) {
                } else if (namesMoved) {
                    const std::set<std::string> there = listings.reading(folder, parts[p].text);
                    bool alike = there.empty() ? nameForDisplay(entry) == parts[p].text : there.contains(entry);
                    for (std::size_t q = 0; q < loadedParts.size(); ++q)
                        alike = alike || (storedParts[p] == loadedParts[q] && nameForDisplay(diskParts[q]) == parts[p].text);
                    ASSERT_TRUE(alike) << "an untouched name lost its bytes";
                } else {
                    ASSERT_EQ(hex(storedParts[p]), hex(loadedParts[parts[p].loaded])) << "an untouched name lost its bytes";
                }
            } else if (!parts[p].text.empty() && p > 0) {
                // A stand-in typed names no one entry: of those that read so, any may be reached
                // through the bytes of a loaded one (a\x81 reads as a name of a kept \xfe and a).
                const std::set<std::string> there = listings.reading(folder, parts[p].text);
                if (!there.empty() && parts[p].text.find(kStandIn) != std::string::npos) {
                } else if (!there.empty()) {
                    ASSERT_TRUE(there.contains(entry)) << "a typed name missed the entry that reads as typed";
                } else if (parts[p].text.find(kStandIn) == std::string::npos) {
                    ASSERT_EQ(nameForDisplay(entry), parts[p].text) << "a name to be made reads as another";
                }
            }
            folder += entry + "/";
        }
        // Where the path as typed is there, with the untouched names as loaded (twins in two
        // codes, only one of which holds the rest), what is stored reaches it; so too where names
        // were replaced or taken off and an untouched name may take the bytes of a loaded one
        // that reads alike (of two alike, one deleted: the edit could have kept either).
        const auto there = [&](const auto& self, std::size_t p, const std::string& in) -> bool {
            if (p == parts.size()) return true;
            // A name typed as a loaded one reads may be taken for it kept: it is held to the same.
            const auto keptAs = std::ranges::find_if(diskParts, [&](const std::string& d) { return nameForDisplay(d) == parts[p].text; });
            if (parts[p].loaded != std::string::npos || (namesMoved && keptAs != diskParts.end())) {
                const std::size_t own = parts[p].loaded != std::string::npos ? parts[p].loaded
                                                                            : static_cast<std::size_t>(keptAs - diskParts.begin());
                for (std::size_t q = 0; q < loadedParts.size(); ++q) {
                    if (q != own && !(namesDeleted && nameForDisplay(diskParts[q]) == parts[p].text)) continue;
                    const std::string entry = kind == PathBytes::OnDisk ? loadedParts[q] : entryOnDisk(in, loadedParts[q]);
                    if ((p == 0 || std::filesystem::exists(in + entry)) && self(self, p + 1, in + entry + "/")) return true;
                }
                return false;
            }
            for (const std::string& entry : listings.reading(in, parts[p].text))
                if (self(self, p + 1, in + entry + "/")) return true;
            return false;
        };
        if (!typedStandIn && there(there, 0, "")) {
            ASSERT_TRUE(std::filesystem::exists(folder)) << "a path that is there was stored as one that is not: " << hex(*stored);
        }
        // A paste after it that makes it longer than any disk holds is refused at once.
        if (random.chance(3)) {
            std::string pasted = typed;
            auto characters = static_cast<std::size_t>(std::ranges::count_if(pasted, [](char c) { return (c & 0xC0) != 0x80; }));
            while (characters <= kMostPathBytes) {
                const std::size_t name = 1 + random.below(kMostNameBytes);
                pasted += "/" + std::string(name, 'p');
                characters += 1 + name;
            }
            ASSERT_EQ(editedPathOrRefusal(loaded, pasted, kind), std::unexpected(PathRefusal::TooLong));
        }
    }
    EXPECT_GT(taken, 1500);
}

TEST(EditProperties, APathOnDiskKeepsItsUntouchedNamesAndReachesTheTypedOnes) { checkPathEdits(PathBytes::OnDisk, 116); }

TEST(EditProperties, ACp932PathKeepsItsUntouchedNamesAndReachesTheTypedOnes) { checkPathEdits(PathBytes::Cp932, 120); }

}  // namespace
