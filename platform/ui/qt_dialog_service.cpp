#include "platform/ui/qt_dialog_service.h"

#include "platform/ui/byte_file_dialog.h"
#include "platform/ui/fitted_message_box.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QValidator>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform::ui {
namespace {

void refuseIfForbidden(const char* what, const QString& text) {
    if (!std::getenv("SUITE_NO_REAL_DIALOGS")) return;
    std::fprintf(stderr, "A real %s was about to show (\"%s\") while SUITE_NO_REAL_DIALOGS is set.\n", what,
                 text.toLocal8Bit().constData());
    std::abort();
}

QWidget* ownerOr(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

QMessageBox::Icon toQIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Roles chosen so that Escape does what it does on Windows: it picks OK in an OK box and
// Cancel where there is one, and nothing in Yes/No and Abort/Retry/Ignore boxes.
QMessageBox::ButtonRole roleOf(Answer a) {
    switch (a) {
        case Answer::Ok: return QMessageBox::AcceptRole;
        case Answer::Cancel: return QMessageBox::RejectRole;
        default: return QMessageBox::ActionRole;
    }
}

// Whole point sizes in low..high; while typing, what can still grow into one (Qt's own integer
// validator lets "26" stand for a range that ends at 22, as it has no more digits).
class PointSizeValidator final : public QValidator {
public:
    PointSizeValidator(int low, int high, QObject* parent) : QValidator(parent), low_(low), high_(high) {}
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        for (QChar c : input)
            if (!c.isDigit()) return Invalid;
        bool ok = false;
        const long long v = input.toLongLong(&ok);
        if (!ok) return Invalid;
        if (v >= low_ && v <= high_) return Acceptable;
        for (long long from = v * 10, to = v * 10 + 9; from <= high_; from *= 10, to = to * 10 + 9)
            if (to >= low_) return Intermediate;
        return Invalid;
    }

private:
    int low_, high_;
};

// Qt's font dialog offers a scalable font in its standard sizes (6 to 72 points, with gaps) and
// takes any typed size up to 512. With a range, a scalable font offers every whole size of the
// range, a font of fixed sizes only those of its own that lie inside it, and only sizes of the
// range can be typed.
//
// The dialog fills its size list again for each family and style, then selects in it by the
// position the size had in its own list, and a selection in the list sets the size. So the
// list is refilled at once while the list's signals are held back, and once the dialog's refill
// has run, the row of the size it shows is selected (or none).
void limitFontSizes(QFontDialog& dialog, int minPoints, int maxPoints) {
    if (minPoints <= 0 && maxPoints <= 0) return;
    const int low = minPoints > 0 ? minPoints : 1, high = maxPoints > 0 ? maxPoints : 512;
    auto allSizes = [](const QAbstractItemModel* model) {
        if (!model || model->rowCount() == 0) return false;
        for (int row = 0; row < model->rowCount(); ++row) {
            bool number = false;
            model->index(row, 0).data().toString().toInt(&number);
            if (!number) return false;
        }
        return true;
    };
    // The size field is the one line that can be typed in.
    QLineEdit* sizeEdit = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (!edit->isReadOnly()) sizeEdit = edit;
    if (sizeEdit) sizeEdit->setValidator(new PointSizeValidator(low, high, sizeEdit));

    QStringList standard, range;
    for (int points : QFontDatabase::standardSizes()) standard << QString::number(points);
    for (int points = low; points <= high; ++points) range << QString::number(points);
    for (QListView* list : dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly)) {
        auto* model = qobject_cast<QStringListModel*>(list->model());
        if (!model || !allSizes(model)) continue;
        auto selectShownSize = [list, model, sizeEdit] {
            const QSignalBlocker quiet(list);
            const int row = sizeEdit ? model->stringList().indexOf(sizeEdit->text()) : -1;
            if (row >= 0) list->setCurrentIndex(model->index(row, 0));
            else list->clearSelection();
        };
        auto refilling = std::make_shared<bool>(false), held = std::make_shared<bool>(false);
        auto refill = [=] {
            if (*refilling) return;
            if (model->stringList() == standard) {
                *refilling = true;
                model->setStringList(range);
                *refilling = false;
                if (!*held) {
                    *held = true;
                    list->blockSignals(true);
                    QMetaObject::invokeMethod(
                        list,
                        [list, held, selectShownSize] {
                            *held = false;
                            list->blockSignals(false);
                            selectShownSize();
                        },
                        Qt::QueuedConnection);
                }
            }
            for (int row = 0; row < model->rowCount(); ++row) {
                const int points = model->index(row, 0).data().toString().toInt();
                list->setRowHidden(row, points < low || points > high);
            }
        };
        refill();
        QObject::connect(model, &QAbstractItemModel::modelReset, list, refill);
    }
}

}  // namespace

QString buttonText(Answer answer) {
    switch (answer) {
        case Answer::Ok: return QStringLiteral("OK");
        case Answer::Cancel: return QStringLiteral("キャンセル");
        case Answer::Abort: return QStringLiteral("中止(&A)");
        case Answer::Retry: return QStringLiteral("再試行(&R)");
        case Answer::Ignore: return QStringLiteral("無視(&I)");
        case Answer::Yes: return QStringLiteral("はい(&Y)");
        case Answer::No: return QStringLiteral("いいえ(&N)");
    }
    return {};
}

Answer QtDialogService::message(QWidget* owner, const MessageRequest& request) {
    refuseIfForbidden("message box", request.text);
    FittedMessageBox box(ownerOr(owner));
    box.setWindowTitle(request.caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setIcon(toQIcon(request.icon));
    const std::vector<Answer> answers = buttonsOf(request.buttons);
    std::vector<QPushButton*> buttons;
    for (Answer a : answers) {
        QPushButton* b = box.addButton(buttonText(a), roleOf(a));
        b->setObjectName(QStringLiteral("answer_%1").arg(static_cast<int>(a)));
        buttons.push_back(b);
    }
    const std::size_t def = static_cast<std::size_t>(std::clamp(request.defaultButton, 0, static_cast<int>(buttons.size()) - 1));
    box.setDefaultButton(buttons[def]);
    if (answers.size() == 1) box.setEscapeButton(buttons[0]);
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == Answer::Cancel) box.setEscapeButton(buttons[i]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return answers[i];
    // Closed without a button: by Escape where it has one, or by the program's end.
    if (programEnding()) return answerWithoutAsking(request.buttons);
    return answers.size() == 1 ? answers[0] : Answer::Cancel;
}

std::optional<FileAnswer> QtDialogService::file(QWidget* owner, const FileRequest& request) {
    const bool save = request.kind == FileRequest::Kind::Save;
    const QString title = !request.title.isEmpty() ? request.title
                          : save                   ? QStringLiteral("名前を付けて保存")
                                                   : QStringLiteral("ファイルを開く");
    refuseIfForbidden("file dialog", title);
    // Every file request lists and answers names by their bytes: Qt's own dialog reads names
    // through the locale and hides or changes those that are not UTF-8.
    ByteFileDialog own(request, ownerOr(owner));
    own.setWindowTitle(title);
    if (own.exec() != QDialog::Accepted) return std::nullopt;
    return own.answer();
}

std::optional<QString> QtDialogService::folder(QWidget* owner, const FolderRequest& request) {
    refuseIfForbidden("folder dialog", request.title);
    const QString chosen = QFileDialog::getExistingDirectory(ownerOr(owner), request.title, request.folder,
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> QtDialogService::text(QWidget* owner, const TextRequest& request) {
    refuseIfForbidden("input box", request.prompt);
    bool ok = false;
    const QString t = QInputDialog::getText(ownerOr(owner), request.caption, request.prompt, QLineEdit::Normal, request.text, &ok);
    if (!ok) return std::nullopt;
    return t;
}

std::optional<ColorAnswer> QtDialogService::color(QWidget* owner, const ColorRequest& request) {
    refuseIfForbidden("colour dialog", request.title);
    const int customSlots = std::min(QColorDialog::customCount(), 16);
    for (int i = 0; i < customSlots && i < static_cast<int>(request.customColors.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(request.customColors[static_cast<std::size_t>(i)]));
    const QColor c = QColorDialog::getColor(toQColor(request.initial), ownerOr(owner), request.title,
                                            QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    ColorAnswer answer{fromQColor(c), {}};
    for (int i = 0; i < customSlots; ++i) answer.customColors.push_back(fromQColor(QColorDialog::customColor(i)));
    return answer;
}

std::optional<FontAnswer> QtDialogService::font(QWidget* owner, const FontRequest& request) {
    refuseIfForbidden("font dialog", request.title);
    QFontDialog dialog(toQFont(request.initial), ownerOr(owner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    limitFontSizes(dialog, request.minPoints, request.maxPoints);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont f = dialog.selectedFont();
    Font out = request.initial;
    out.family = f.family().toStdString();
    // Font dialogs speak points; at 96 pixels per inch a point is 4/3 pixel.
    out.height = f.pixelSize() > 0 ? -f.pixelSize() : -static_cast<int>(std::lround(f.pointSizeF() * 96.0 / 72.0));
    out.weight = f.weight();
    out.italic = f.italic();
    out.underline = f.underline();
    out.strikeOut = f.strikeOut();
    return FontAnswer{fitFontToRange(out, request), request.color};
}

std::optional<PrintAnswer> QtDialogService::print(QWidget* owner, const PrintRequest& request) {
    refuseIfForbidden("printer dialog", request.title);
    // PRINTDLG flags: PD_SELECTION 1, PD_PAGENUMS 2, PD_NOSELECTION 4, PD_NOPAGENUMS 8,
    // PD_PRINTTOFILE 0x20, PD_DISABLEPRINTTOFILE 0x80000, PD_HIDEPRINTTOFILE 0x100000.
    QPrinter own;
    QPrinter& printer = request.printer ? *request.printer : own;
    QPrintDialog dialog(&printer, ownerOr(owner));
    if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (request.flags & 0x4u) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (request.flags & 0x8u) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, (request.flags & 0x180000u) == 0);
    if (request.maxPage > 0) dialog.setMinMax(std::max(1, request.minPage), request.maxPage);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::uint32_t flags = request.flags & ~0x23u;
    if (printer.printRange() == QPrinter::Selection) flags |= 0x1u;
    if (printer.printRange() == QPrinter::PageRange) flags |= 0x2u;
    if (!printer.outputFileName().isEmpty()) flags |= 0x20u;
    return PrintAnswer{flags};
}

bool QtDialogService::pageSetup(QWidget* owner, const PageSetupRequest& request) {
    refuseIfForbidden("page set-up dialog", request.title);
    QPrinter own;
    QPageSetupDialog dialog(request.printer ? request.printer : &own, ownerOr(owner));
    if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace platform::ui
