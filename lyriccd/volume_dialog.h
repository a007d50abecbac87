#pragma once
// The volume device dialog `DIA_VOLUME` ("ﾎﾞﾘｭｰﾑ選択"): one line per device offered and a last
// one for no device (list 201, OK 202, Cancel 203).
//
// Thread rules: UI thread only.

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace zelcdn {

class VolumeDialog final : public QDialog {
public:
    VolumeDialog(const std::vector<std::string>& lines, int selected, QWidget* parent = nullptr);
    int chosen() const;  // the line selected, from 0
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};

}  // namespace zelcdn
