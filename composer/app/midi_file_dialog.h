#pragma once
// The MIDI file dialog (418, "MIDI ﾌｧｲﾙ 作成"): the time base (radios 201..206 for 48, 96, 192,
// 240, 480, 960; 207 "その他" with the edit box 453, enabled only then) and the reset message at
// the start (454 GM System ON, 455 GS Reset, 456 なし). OK refuses a time base outside 48..980
// and stays open. Control ids are the widgets' object names.
//
// Thread rules: UI thread only.

#include "composer/document/smf_export.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace qor {

class CMidiFileDlg : public QDialog {
public:
    explicit CMidiFileDlg(QWidget* parent);

    int TimeBase() const { return timeBase_; }
    SmfReset Reset() const;

    void accept() override;

private:
    // The current time base into the box, which is enabled only with "その他".
    void Refresh();

    int timeBase_ = kDefaultTimeBase;
    QButtonGroup* timeBases_ = nullptr;
    QButtonGroup* resets_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

}  // namespace qor
