/*
 * Holds the sheet's private copy of the lines and runs the edit protocol around it: copy the
 * selection in, show the sheet, record undo, then write the lines and the settings back.
 * EditEffectLines returns at any step that fails, so the document changes only after show returns
 * OK and saveUndo agrees.
 */
#include "composer/editor/effect_sheet_data.h"

#include "composer/document/qor_doc.h"

#include <algorithm>
#include <new>

namespace qor {

bool EffectSheetData::SetLines(int count, const LineRecord* lines) {
    const int n = std::max(count, 0);
    // Negative counts act as 0, and at least one record is always allocated. If the allocation
    // fails, the old buffer stays and false is returned.
    std::unique_ptr<LineRecord[]> buffer(new (std::nothrow) LineRecord[static_cast<std::size_t>(std::max(n, 1))]);
    if (!buffer) return false;
    if (n > 0) std::copy(lines, lines + n, buffer.get());
    lines_ = std::move(buffer);
    count_ = n;
    return true;
}

void EffectSheetData::CopyLinesTo(LineRecord* lines) const {
    if (count_ > 0) std::copy(lines_.get(), lines_.get() + count_, lines);
}

EffectEditResult EditEffectLines(CQorDoc& document, int first, int last, int kind, const EffectEditSteps& steps) {
    if (last < first || first < 0 || last >= document.GetLineCount() || !document.GetLines())
        return EffectEditResult::NoSelection;
    EffectSheetData data;
    data.kind = kind;
    data.settings = document.GetSettings();
    if (!data.SetLines(last - first + 1, document.GetLines() + first)) {
        steps.message(kMessageSheetMemory);
        return EffectEditResult::NoMemory;
    }
    if (!steps.show(data)) return EffectEditResult::Cancelled;
    if (!steps.saveUndo(first, last, kind)) return EffectEditResult::Refused;
    data.CopyLinesTo(document.GetLines() + first);
    document.SetSettings(data.settings);
    document.SetModifiedFlag();
    return EffectEditResult::Written;
}

}  // namespace qor
