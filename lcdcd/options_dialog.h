#pragma once
// The modal dialog `Options` ("QXCD32 OPTIONS"): seven pages in the tab strip `TabStrip1`
// (titles, fonts, volume device, the two programmes, colours, settings) over "OK" and
// "CANCEL". Nothing is applied before OK; the Deck applies and stores. Controls carry the
// form's names as object names.

#include "lcdcd/deck.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace qxcd {

class TitleLine;

class OptionsDialog final : public QDialog {
public:
    // `position`: the main window's place for the save button, nullopt when it is not in
    // normal state.
    OptionsDialog(Deck& deck, const platform::mci::AuxDeviceList* aux,
                  std::function<std::optional<WindowPosition>()> position, QWidget* parent);

    QTabWidget* tabs() const { return tabs_; }
    // What the controls say (titles in CP932, lenient: OK refuses what CP932 cannot hold).
    OptionsChoices choices() const;
    TitleLine* sample() const { return sample_; }

private:
    QWidget* titlesPage();
    QWidget* fontsPage();
    QWidget* volumePage();
    QWidget* programmePage(int p);
    QWidget* coloursPage();
    QWidget* settingsPage();

    void selectLine(int n);
    QString lineTitle(int n) const;  // line n of L_List from its sixth character
    std::vector<std::string> lineTitles() const;  // UTF-8, track 1 first
    void fontChosen(int set);
    void styleClicked(int set, bool italic);
    void printSample();
    void showProgramme(int p);
    void showRole();
    void componentMoved();
    void ok();

    Deck& deck_;
    std::function<std::optional<WindowPosition>()> position_;
    int tracks_ = 0;
    int line_ = 1;  // n, the track line being edited
    Titles loaded_;  // as the boxes were filled
    FontPair fonts_;
    RoleColours colours_{};
    int role_ = 0;
    std::array<std::vector<int>, 2> programmes_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* index_ = nullptr;
    QScrollBar* trackBar_ = nullptr;
    QListWidget* list_ = nullptr;
    std::array<QListWidget*, 2> fontNames_{};   // [0] 1Byte (E), [1] 2Byte (J)
    std::array<QComboBox*, 2> fontSizes_{};
    std::array<QCheckBox*, 2> bold_{};
    std::array<QCheckBox*, 2> italic_{};
    std::array<QScrollBar*, 2> base_{};
    QScrollBar* sampleChoice_ = nullptr;
    TitleLine* sample_ = nullptr;
    QListWidget* volumes_ = nullptr;
    std::array<QListWidget*, 2> tracksList_{};
    std::array<QListWidget*, 2> entries_{};
    std::array<QLabel*, 2> counts_{};
    std::array<QScrollBar*, 3> components_{};
    std::array<QLabel*, 3> componentValues_{};
    QLabel* swatch_ = nullptr;
    QButtonGroup* roles_ = nullptr;
    std::array<QCheckBox*, 5> checks_{};  // INDICATOR, QBPRINT, SEGOFFPR, AUTOPLAY, ENDSAVE
    QButtonGroup* loadPos_ = nullptr;
    QButtonGroup* playMode_ = nullptr;
    QButtonGroup* progMode_ = nullptr;
    QComboBox* style_ = nullptr;
};

}  // namespace qxcd
