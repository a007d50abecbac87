/*
 * Holds a song part's lines in a fixed buffer of kLineBufferRecords records and edits them in
 * place, keeping count_ lines and leaving every record from count_ on blank, made from the current
 * settings by InitLine. Structural edits (insert, delete, replace) move records inside that buffer
 * and mark the document modified. The tuplet and tie edits rewrite the tupletTie byte: each clears
 * or sets one field through a mask and keeps the other. Whatever the document shows or asks goes
 * through host_, and with no host the messages are dropped. Open and save change the document only
 * after the file step has succeeded.
 */
#include "composer/document/qor_doc.h"

#include "composer/document/midi_helpers.h"

#include <algorithm>
#include <new>
#include <vector>

namespace qor {
namespace {

// Complements of the two fields of tupletTie: AND with one clears that field and keeps the other.
constexpr std::uint8_t kTieBitsClear = static_cast<std::uint8_t>(~kTieMask);
constexpr std::uint8_t kTupletBitsClear = static_cast<std::uint8_t>(~kTupletBitsMask);

// Returns null instead of throwing, so callers can show the out-of-memory message.
std::unique_ptr<LineRecord[]> allocateBuffer() {
    try {
        return std::make_unique<LineRecord[]>(kLineBufferRecords);  // zeroed
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A set that holds only kDefaultNote.
NoteSet defaultNoteSet() {
    NoteSet s{};
    NoteSetClear(s);
    NoteSetAdd(kDefaultNote, s);
    return s;
}

}  // namespace

CQorDoc::CQorDoc(SongPartHost* host) : host_(host) {}

CQorDoc::~CQorDoc() = default;

void CQorDoc::updateAllViews() {
    if (host_) host_->UpdateAllViews(*this);
}

void CQorDoc::show(std::string_view text) {
    if (host_) host_->ShowMessage(text);
}

// The play guard is checked before the humming guard, so only one message is shown; without a host
// both guards pass.
bool CQorDoc::closeGuardsPass() {
    if (host_ && host_->IsDocumentPlaying(*this)) {
        show(kMessageStopBeforeClose);
        return false;
    }
    if (host_ && host_->IsHummingSource(*this)) {
        show(kMessageHummingBeforeClose);
        return false;
    }
    return true;
}

bool CQorDoc::CanCloseFrame() { return closeGuardsPass(); }

void CQorDoc::CloseIfIdle() {
    if (closeGuardsPass() && host_) host_->CloseDocument(*this);
}

// Path, title, settings and default notes are reset before the dialog, so a cancel leaves them
// reset.
bool CQorDoc::OnNewDocument() {
    path_.clear();
    title_.clear();
    modified_ = false;
    settings_ = DefaultSongSettings();
    count_ = 0;
    defaultNotes_ = defaultNoteSet();
    std::optional<std::uint16_t> kind = host_ ? host_->AskSongKind(kMelodySong) : std::optional<std::uint16_t>(kMelodySong);
    if (!kind) return false;
    // Any answer other than kRhythmSong becomes a melody song.
    settings_.kind = *kind == kRhythmSong ? kRhythmSong : kMelodySong;
    // Runs after the kind is set, so the blank records are made from the new settings.
    if (!AllocLines()) {
        show(kMessageOutOfMemory);
        return false;
    }
    if (settings_.kind == kRhythmSong) settings_.program = 0;
    updateAllViews();
    return true;
}

// Reads the whole file before touching the document, so a read error returns with nothing changed.
std::expected<void, SongFileError> CQorDoc::OnOpenDocument(const std::filesystem::path& path) {
    auto song = ReadSongFile(path);
    if (!song) return std::unexpected(song.error());
    std::unique_ptr<LineRecord[]> fresh;
    if (!lines_) {
        fresh = allocateBuffer();
        if (!fresh) {
            SongFileError e;
            e.kind = SongFileError::Kind::OutOfMemory;
            e.message = std::string(kMessageOutOfMemory);
            e.detail = "no memory for the line buffer";
            return std::unexpected(e);
        }
    }
    // Nothing below can fail: the document changes only now.
    if (fresh) lines_ = std::move(fresh);
    settings_ = song->settings;
    // Every record is blanked from the file's settings first; the file's lines then overwrite
    // 0..size-1, leaving the rest blank.
    for (int i = 0; i < kLineBufferRecords; ++i) InitLine(lines_[i], settings_);
    std::copy(song->lines.begin(), song->lines.end(), lines_.get());
    count_ = static_cast<int>(song->lines.size());
    defaultNotes_ = defaultNoteSet();
    path_ = path;
    std::error_code ec;
    // If the absolute path cannot be formed, the title falls back to the path as given.
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    title_ = ec ? path.string() : full.string();
    modified_ = false;
    updateAllViews();
    return {};
}

std::expected<void, SongFileError> CQorDoc::OnSaveDocument(const std::filesystem::path& path) {
    std::span<const LineRecord> lines;
    if (lines_) lines = std::span<const LineRecord>(lines_.get(), static_cast<std::size_t>(count_));
    // On failure the error is returned as is, and the modified flag, path and title stay
    // unchanged.
    if (auto r = WriteSongFile(path, settings_, lines); !r) return r;
    modified_ = false;
    path_ = path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    title_ = ec ? path.string() : full.string();
    return {};
}

// An existing buffer is reused, not reallocated, and all of its records are blanked again.
bool CQorDoc::AllocLines() {
    if (!lines_) {
        lines_ = allocateBuffer();
        if (!lines_) return false;
    }
    for (int i = 0; i < kLineBufferRecords; ++i) InitLine(lines_[i], settings_);
    count_ = 0;
    return true;
}

// Any index from 0 to 3000 is read, including blank records past the count.
LineRecord CQorDoc::GetLine(int index) const {
    if (lines_ && index >= 0 && index < kLineBufferRecords) return lines_[index];
    LineRecord blank{};
    InitLine(blank, settings_);
    return blank;
}

void CQorDoc::SetSettings(const SongSettings& settings) {
    settings_ = settings;
    modified_ = true;
}

bool CQorDoc::InsertLines(int index, const LineRecord* source, int n) {
    // Count 2990 with n 10 reaches 3000 and is refused; n 9 gives 2999.
    if (!lines_ || n < 0 || count_ + n >= kMaxLines) return false;
    if (index < 0 || index > count_ || (n > 0 && !source)) return false;
    // The source may lie in this very buffer: take it before anything moves.
    std::vector<LineRecord> copy(source, source + n);
    LineRecord* l = lines_.get();
    // Lines index..count-1 move up by n, ending at count+n, which stays inside the buffer because
    // count+n is below kMaxLines.
    std::copy_backward(l + index, l + count_, l + count_ + n);
    std::copy(copy.begin(), copy.end(), l + index);
    count_ += n;
    modified_ = true;
    return true;
}

bool CQorDoc::InsertLine(int index, const LineRecord& record) {
    // With count at most 2999 the shift below ends at record 3000 at most, the spare record of the
    // buffer.
    if (!lines_ || count_ >= kMaxLines || index < 0 || index > count_) return false;
    // The record is copied first, because it may refer to a line that the shift moves.
    const LineRecord copy = record;
    LineRecord* l = lines_.get();
    std::copy_backward(l + index, l + count_, l + count_ + 1);
    l[index] = copy;
    ++count_;
    modified_ = true;
    return true;
}

void CQorDoc::DeleteLine(int index) {
    if (!inSong(index)) return;
    LineRecord* l = lines_.get();
    // Lines index+1..count move down; the blank record at count comes along.
    std::copy(l + index + 1, l + count_ + 1, l + index);
    InitLine(l[count_ - 1], settings_);
    --count_;
    modified_ = true;
}

void CQorDoc::DeleteLines(int first, int last) {
    if (!rangeInSong(first, last)) return;
    const int n = last - first + 1;
    LineRecord* l = lines_.get();
    std::copy(l + last + 1, l + count_, l + first);
    for (int i = count_ - n; i < count_; ++i) InitLine(l[i], settings_);
    count_ -= n;
    modified_ = true;
}

void CQorDoc::ReplaceLines(int index, int n, const LineRecord* source) {
    if (n >= 1) {
        // index must be at most kLineBufferRecords - n, so the copy never leaves the buffer.
        if (!lines_ || !source || index < 0 || index > kLineBufferRecords - n) return;
        // The source is copied first because it may overlap the target in this buffer.
        std::vector<LineRecord> copy(source, source + n);
        std::copy(copy.begin(), copy.end(), lines_.get() + index);
    }
    modified_ = true;
}

// Any buffer record can be written, even past the count; the count does not change.
void CQorDoc::ReplaceLine(int index, const LineRecord& record) {
    if (!lines_ || index < 0 || index >= kLineBufferRecords) return;
    lines_[index] = record;
    modified_ = true;
}

void CQorDoc::EditKeySignature() {
    if (!host_) return;
    // A code above kMaxKeySignature is ignored like a cancel; the views are redrawn in every case
    // that has a host.
    if (auto choice = host_->AskKeySignature(settings_.keySignature); choice && choice->code <= kMaxKeySignature) {
        if (choice->code != settings_.keySignature) modified_ = true;
        settings_.keySignature = choice->code;
        if (choice->allTracks) host_->SetKeySignatureAll(choice->code);
    }
    updateAllViews();
}

void CQorDoc::EditTimeSignature() {
    if (!host_) return;
    if (auto choice = host_->AskTimeSignature(settings_.timeSignature); choice && choice->code <= kMaxTimeSignature) {
        if (choice->code != settings_.timeSignature) modified_ = true;
        settings_.timeSignature = choice->code;
        if (choice->allTracks) host_->SetTimeSignatureAll(choice->code);
    }
    updateAllViews();
}

void CQorDoc::EditHold() {
    if (!host_) return;
    // Only values up to 127 are taken; unlike the signature edits, nothing is redrawn.
    if (auto hold = host_->AskHold(settings_.hold); hold && *hold <= 127) {
        if (*hold != settings_.hold) modified_ = true;
        settings_.hold = *hold;
    }
}

void CQorDoc::SetTuplet(int first, int last, int kind) {
    if (!rangeInSong(first, last) || kind < 3 || kind > 7) return;
    for (int i = first; i <= last; ++i) {
        // A one-line range gets kTupletFirst, because the first-line test comes before the
        // last-line test.
        std::uint8_t position = kTupletInner;
        if (i == first) {
            position = kTupletFirst;
        } else if (i == last) {
            position = kTupletLast;
        }
        LineRecord& l = lines_[i];
        // The tie bits are kept, and the kind and position are ORed into the cleared tuplet bits.
        l.tupletTie = static_cast<std::uint8_t>((l.tupletTie & kTieMask) | kind | position);
    }
    modified_ = true;
}

void CQorDoc::ClearTuplet(int first, int last) {
    if (!rangeInSong(first, last)) return;
    for (int i = first; i <= last; ++i) lines_[i].tupletTie &= kTupletBitsClear;
    modified_ = true;
}

void CQorDoc::BreakTupletAt(int index) {
    if (!inSong(index)) return;
    int j = index;
    while (j >= 0 && TupletPosition(lines_[j]) != kTupletFirst) --j;
    if (j >= 0 && j < index) {
        for (int i = j; i < index; ++i) lines_[i].tupletTie &= kTupletBitsClear;
    }
    int k = index;
    while (k < count_ && TupletPosition(lines_[k]) != kTupletLast) ++k;
    // The forward part clears index through the group's last line only when such a line is found;
    // the flag is set even when nothing changed.
    if (k < count_) {
        for (int i = index; i <= k; ++i) lines_[i].tupletTie &= kTupletBitsClear;
    }
    modified_ = true;
}

// A group that runs into the range from before is cleared from its first line to first-1; one that
// runs out after it is cleared from last+1 to its last line.
void CQorDoc::BreakTupletsAround(int first, int last) {
    if (first > 0 && first - 1 < count_) {
        const std::uint8_t p = TupletPosition(lines_[first - 1]);
        if (p == kTupletFirst || p == kTupletInner) {
            int j = first - 1;
            while (j >= 0 && TupletPosition(lines_[j]) != kTupletFirst) --j;
            if (j >= 0) {
                for (int i = j; i <= first - 1; ++i) lines_[i].tupletTie &= kTupletBitsClear;
            }
        }
    }
    if (last + 1 >= 0 && last + 1 < count_) {
        const std::uint8_t p = TupletPosition(lines_[last + 1]);
        if (p == kTupletInner || p == kTupletLast) {
            int k = last + 1;
            while (k < count_ && TupletPosition(lines_[k]) != kTupletLast) ++k;
            if (k < count_) {
                for (int i = last + 1; i <= k; ++i) lines_[i].tupletTie &= kTupletBitsClear;
            }
        }
    }
    modified_ = true;
}

void CQorDoc::ClearTupletForward(int index) {
    if (!inSong(index)) return;
    for (int i = index; i < count_; ++i) {
        // The end marker is read before the bits are cleared, so the group's last line is cleared
        // too and the loop stops after it.
        const bool end = TupletPosition(lines_[i]) == kTupletLast;
        lines_[i].tupletTie &= kTupletBitsClear;
        if (end) break;
    }
    modified_ = true;
}

void CQorDoc::ClearTupletBackward(int index) {
    if (!inSong(index)) return;
    for (int i = index; i >= 0; --i) {
        const bool end = TupletPosition(lines_[i]) == kTupletFirst;
        lines_[i].tupletTie &= kTupletBitsClear;
        if (end) break;
    }
    modified_ = true;
}

void CQorDoc::SetTie(int first, int last) {
    if (!rangeInSong(first, last)) return;
    for (int i = first; i <= last; ++i) {
        LineRecord& l = lines_[i];
        // Lines that are not note lines are skipped, so if first is not a note line the chain has
        // no start mark.
        if (!IsNoteLine(l)) continue;
        l.tupletTie = static_cast<std::uint8_t>((l.tupletTie & kTieBitsClear) | (i == first ? kTieStart : kTieContinue));
    }
    modified_ = true;
}

void CQorDoc::ClearTie(int first, int last) {
    if (!rangeInSong(first, last)) return;
    for (int i = first; i <= last; ++i) lines_[i].tupletTie &= kTieBitsClear;
    // The ties on either side of the cleared range are repaired: a start left with no
    // continuation, and a continuation that lost its start.
    RepairTieBefore(first);
    RepairTieAfter(last);
    modified_ = true;
}

void CQorDoc::RepairTieBefore(int index) {
    // The search starts below min(index, count), so an index past the song looks at the last
    // lines.
    for (int i = std::min(index, count_) - 1; i >= 0; --i) {
        if (LineKindOf(lines_[i]) >= kWholeRest) continue;
        if (TieState(lines_[i]) == kTieStart) lines_[i].tupletTie &= kTieBitsClear;
        return;  // only the nearest note line is looked at
    }
}

void CQorDoc::RepairTieAfter(int index) {
    auto nextNoteLine = [this](int from) {
        for (int i = std::max(from, 0); i < count_; ++i) {
            if (LineKindOf(lines_[i]) < kWholeRest) return i;
        }
        return -1;
    };
    const int j = nextNoteLine(index + 1);
    if (j < 0 || TieState(lines_[j]) != kTieContinue) return;
    const int k = nextNoteLine(j + 1);
    if (k < 0) return;
    lines_[j].tupletTie &= kTieBitsClear;
    // If the note line after j also continues, j becomes the start of the remaining chain;
    // otherwise its tie is removed.
    if (TieState(lines_[k]) == kTieContinue) lines_[j].tupletTie |= kTieStart;
}

void CQorDoc::RepairTieAt(int index) {
    if (!inSong(index)) return;
    // On a bar line the repair moves to the next line of a kind below kBarLine; if none follows,
    // the bar line itself is tested.
    if (LineKindOf(lines_[index]) == kBarLine) {
        for (int i = index + 1; i < count_; ++i) {
            if (LineKindOf(lines_[i]) < kBarLine) {
                index = i;
                break;
            }
        }
    }
    // Only a line that continues a tie is cut; the neighbours are then repaired as in ClearTie.
    if (TieState(lines_[index]) != kTieContinue) return;
    lines_[index].tupletTie &= kTieBitsClear;
    RepairTieAfter(index);
    RepairTieBefore(index);
    modified_ = true;
}

void CQorDoc::SetNotes(int first, int last, const NoteSet& notes) {
    if (!rangeInSong(first, last)) return;
    for (int i = first; i <= last; ++i) {
        if (IsNoteLine(lines_[i])) lines_[i].notes = notes;
    }
    modified_ = true;
}

void CQorDoc::FindUnflaggedRange(int a, int b, int& first, int& last) const {
    first = 0;
    last = count_ - 1;
    // A line is unbound when its kind is below kBarLine and its whole tupletTie byte is zero.
    auto unbound = [this](int i) { return LineKindOf(lines_[i]) < kBarLine && lines_[i].tupletTie == 0; };
    // A negative a keeps first at 0, and a b at or past the count keeps last at count-1; a search
    // that finds no unbound line keeps the default too.
    if (a >= 0) {
        for (int i = std::min(a, count_ - 1); i >= 0; --i) {
            if (unbound(i)) {
                first = i;
                break;
            }
        }
    }
    if (b < count_) {
        for (int i = std::max(b, 0); i < count_; ++i) {
            if (unbound(i)) {
                last = i;
                break;
            }
        }
    }
}

}  // namespace qor
