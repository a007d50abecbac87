#pragma once
// CEffectSheet: the modal property sheet in which the selected lines' values of one effect kind
// are edited: "同一値" (CSetAllPg), "個別" (CConstPage) and, for volume, modulation and pitch bend,
// "関数". It opens on "同一値" and has no Apply button. The lines are the caller's copy in
// EffectSheetData; nothing reaches the document from here (effect_sheet_data.h does that on OK).
//
// UI thread only.

#include "composer/editor/effect_sheet_data.h"
#include "platform/ui/property_sheet.h"

namespace qor {

class CConstPage;
class CFuncPage;
class CSetAllPg;
class FrameServices;

class CEffectSheet final : public platform::ui::PropertySheet {
public:
    // `data` holds the kind, the settings and the lines (SetLines done) and outlives the sheet.
    CEffectSheet(EffectSheetData& data, FrameServices& frame, bool functionPage, QWidget* parent = nullptr);
    ~CEffectSheet() override;

    // The settings as the same-value page left them (its default may have changed).
    const SongSettings& SameValueSettings() const;
    CSetAllPg& SetAllPage() const { return *setAll_; }
    EffectSheetData& Data() const { return data_; }
    CConstPage& ConstPage() const { return *constPage_; }
    // Null for kinds without a curve.
    CFuncPage* FuncPage() const { return funcPage_; }

private:
    EffectSheetData& data_;
    CSetAllPg* setAll_;
    CConstPage* constPage_;
    CFuncPage* funcPage_ = nullptr;
};

}  // namespace qor
