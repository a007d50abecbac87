#pragma once
// The score editor's four small dialogs: transpose (CTransposeDlg, dialog 113), hold (CHoldDlg,
// 111), one value (CValueDlg, 442) and go to row (CLineNumberDlg, 379). Callers fill the
// members, show the dialog modally and read the members after OK; a dialog changes no song.
// Controls keep their ids as object names; layouts are in dialog units.
//
// The checks of typed numbers are plain functions (below), so that they are tested directly.
//
// UI thread only.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace platform::ui {
class TrackBar;
class UpDownControl;
}  // namespace platform::ui

namespace qor {

class CNumEdit;

inline constexpr std::string_view kMessageNotANumber = "数値で入力して下さい。";
inline constexpr std::string_view kMessageOutOfRange = "有効な範囲内で入力して下さい。";
inline constexpr std::string_view kMessageDataLost = "変更したデータが失われます。\nよろしいですか？";

// The shifts the selected notes allow (24..95 after the shift); divisions toward zero.
struct TransposeLimits {
    int semitoneMinimum = 0;
    int semitoneMaximum = 0;
    int octaveMinimum = 0;
    int octaveMaximum = 0;
};
TransposeLimits TransposeLimitsOf(int lowest, int highest);

// A typed shift checked against the limits: the shift in semitones, or the message to show.
struct CheckedNumber {
    std::optional<int> value;
    std::string message;
};
CheckedNumber CheckTranspose(std::string_view typed, bool octaves, const TransposeLimits& limits);
// A typed row number 1..last.
CheckedNumber CheckRowNumber(std::string_view typed, int lastRowNumber);

class CTransposeDlg final : public QDialog {
public:
    CTransposeDlg(int lowest, int highest, QWidget* parent = nullptr);
    int result = 0;  // semitones, after OK
    const TransposeLimits& Limits() const { return limits_; }

    void accept() override;

private:
    void setUp(bool octaves);

    TransposeLimits limits_;
    QRadioButton* octaves_;
    QRadioButton* semitones_;
    QLineEdit* box_;
    platform::ui::UpDownControl* spin_;
    QLabel* guide_;
};

class CHoldDlg final : public QDialog {
public:
    explicit CHoldDlg(QWidget* parent = nullptr);
    std::uint8_t value = 0;  // 0 off, 127 on

    int exec() override;
    void accept() override;
    void reject() override;

private:
    std::optional<std::uint8_t> checked() const;

    QRadioButton* off_;
    QRadioButton* on_;
};

class CValueDlg final : public QDialog {
public:
    CValueDlg(const QString& caption, QWidget* parent = nullptr);
    int value = 0;
    int minimum = 0;
    int maximum = 127;

    int exec() override;
    platform::ui::TrackBar* Slider() const { return slider_; }

protected:
    bool event(QEvent* e) override;

private:
    void showValue(int v, bool box, bool slider, bool spin);

    CNumEdit* box_;
    platform::ui::UpDownControl* spin_;
    platform::ui::TrackBar* slider_;
};

class CLineNumberDlg final : public QDialog {
public:
    explicit CLineNumberDlg(QWidget* parent = nullptr);
    int lastRowNumber = 1;
    int number = 0;  // after OK

    int exec() override;
    void accept() override;

private:
    QLineEdit* box_;
    QLabel* last_;
};

}  // namespace qor
