/*
 * Builds the effect sheet's pages over one shared EffectSheetData: the same-value page and the
 * per-line page, then the function page when asked for, added in that order. The sheet's title is
 * the name of the effect kind.
 */
#include "composer/editor/effect_sheet.h"

#include "composer/editor/effect_pages.h"
#include "composer/editor/func_page.h"
#include "platform/ui/qt_bridge.h"

namespace qor {

CEffectSheet::CEffectSheet(EffectSheetData& data, FrameServices& frame, bool functionPage, QWidget* parent)
    : PropertySheet(platform::ui::toQString(EffectName(data.kind)), parent),
      data_(data),
      setAll_(new CSetAllPg(data, frame)),
      constPage_(new CConstPage(data)) {
    AddPage(setAll_, QStringLiteral("同一値"));
    AddPage(constPage_, QStringLiteral("個別"));
    if (functionPage) {
        funcPage_ = new CFuncPage(data);
        AddPage(funcPage_, QStringLiteral("関数"));
    }
}

CEffectSheet::~CEffectSheet() = default;

const SongSettings& CEffectSheet::SameValueSettings() const { return setAll_->Settings(); }

}  // namespace qor
