#include "composer/editor/effect_sheet.h"

#include "composer/editor/effect_pages.h"
#include "platform/ui/qt_bridge.h"

namespace qor {

CEffectSheet::CEffectSheet(EffectSheetData& data, FrameServices& frame, bool functionPage, QWidget* parent)
    : PropertySheet(platform::ui::toQString(EffectName(data.kind)), parent),
      setAll_(new CSetAllPg(data, frame)),
      constPage_(new CConstPage(data)) {
    AddPage(setAll_, QStringLiteral("同一値"));
    AddPage(constPage_, QStringLiteral("個別"));
    // FIXME: the function page (curves) is not built yet; its tab stays empty.
    if (functionPage) AddPage(new platform::ui::PropertyPage, QStringLiteral("関数"));
}

CEffectSheet::~CEffectSheet() = default;

const SongSettings& CEffectSheet::SameValueSettings() const { return setAll_->Settings(); }

}  // namespace qor
