/*
 * Builds and runs the two batch dialogs. Each constructor fills a Services record with callbacks
 * that tie the BatchSearch or BatchSave engine to this form's labels, message boxes and progress
 * bar, and then lays the widgets out at fixed positions. The run methods check the input, switch
 * the form to its busy state with setIdle(false), run the engine synchronously and then restore
 * the form. pump lets clicks, among them the stop request, arrive while the engine works. reject
 * and closeEvent keep each form open for as long as its engine reports a run.
 */
#include "waveextract/batch_forms.h"

#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/common_util.h"
#include "waveextract/form_util.h"
#include "waveextract/main_form.h"
#include "waveextract/small_forms.h"
#include "waveextract/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace waveextract {
namespace {

QString qs(std::string_view text) { return platform::ui::toQString(text); }

// Handles pending events in place; the engines call it between steps, so the form repaints and the
// stop button can be clicked during a run.
void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// A box of the program's own caption.
platform::ui::Answer ask(QWidget* owner, const QString& text, platform::ui::MessageButtons buttons,
                         platform::ui::MessageIcon icon, int defaultButton = 0) {
    // Every box carries kFullTitle as its caption; defaultButton is passed to messageBox
    // unchanged.
    return platform::ui::messageBox(owner, text, qs(kFullTitle), buttons, icon, defaultButton);
}

// The parts both forms share: the title lines, the etched line, the place on the screen.
void finishForm(QDialog* form, QWidget* main, const QString& title, int width, int height) {
    auto* line = new EtchedLine(form);
    line->setGeometry(0, 0, width, 2);
    line->draw(width);
    // The icon is copied only when a window is given; BatchSaveForm passes its parent, which may
    // be null.
    if (main) form->setWindowIcon(main->windowIcon());
    form->setWindowTitle(title);
    form->setFixedSize(width, height);
    form->setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint);
    CommonUtil::CenterForm(form);
}

}  // namespace

// --- frmallsearch ---

BatchSearchForm::BatchSearchForm(MainForm& main, SettingsStore& store, QWidget* parent)
    : QDialog(parent), main_(main), store_(store),
      search_([this] {
          // These callbacks run only inside dirscan, after construction, so they can use lbldir_
          // and lblcnt_ although those members are set after search_.
          BatchSearch::Services s;
          s.scan = [this](const std::string& file) { return ScanWaveData(main_.table(), file); };
          s.showFile = [this](const std::string& file) {
              lbldir_->setText(platform::ui::pathText(file));
              // repaint draws the path at once instead of waiting for the next pass of the event
              // loop.
              lbldir_->repaint();
          };
          s.showCount = [this](int n) { lblcnt_->setText(qs(kFoundCountLabel) + QString::number(n)); };
          s.showScanError = [this](const std::string& text) {
              ask(this, QString::fromStdString(text), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
          };
          s.showFindsLeftOut = [this](const std::string& text) {
              ask(this, QString::fromStdString(text), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Information);
          };
          s.pumpEvents = pump;
          s.ending = platform::ui::programEnding;
          return s;
      }()),
      text1_(new QLineEdit(this)), folder_(text1_), command1_(new QPushButton(QStringLiteral("参照..."), this)),
      check1_(new QCheckBox(QStringLiteral("サブディレクトリも対象"), this)), combo1_(new QComboBox(this)),
      command2_{new QPushButton(QStringLiteral("検索開始(&R)"), this), new QPushButton(QStringLiteral("終了(&E)"), this)},
      lbldir_(new QLabel(this)), lblcnt_(new QLabel(this)) {
    // The object names give each widget a name that findChild can look up.
    setObjectName(QStringLiteral("frmallsearch"));
    text1_->setObjectName(QStringLiteral("Text1"));
    command1_->setObjectName(QStringLiteral("Command1"));
    check1_->setObjectName(QStringLiteral("Check1"));
    combo1_->setObjectName(QStringLiteral("Combo1"));
    command2_[0]->setObjectName(QStringLiteral("Command2_0"));
    command2_[1]->setObjectName(QStringLiteral("Command2_1"));
    lbldir_->setObjectName(QStringLiteral("lbldir"));
    lblcnt_->setObjectName(QStringLiteral("lblcnt"));
    auto* title = new QLabel(QStringLiteral("指定したディレクトリのファイルに含まれる Waveリソースを検索します。\n"
                                            "再帰検索する場合は、チェックオプションをクリックしてください。"),
                             this);
    title->setObjectName(QStringLiteral("lbltitle"));
    auto* folderLabel = new QLabel(QStringLiteral("検索開始ディレクトリ:"), this);
    auto* patternLabel = new QLabel(QStringLiteral("対象拡張子:"), this);
    combo1_->setEditable(true);
    // The combo is editable, so dirscan may get any typed pattern, not only one of
    // kSearchPatterns.
    for (std::string_view p : kSearchPatterns) combo1_->addItem(qs(p));
    combo1_->setCurrentIndex(0);

    title->setGeometry(12, 10, 420, 36);
    folderLabel->setGeometry(12, 56, 160, 18);
    text1_->setGeometry(12, 76, 330, 22);
    command1_->setGeometry(348, 75, 84, 24);
    check1_->setGeometry(12, 106, 240, 20);
    patternLabel->setGeometry(12, 134, 90, 18);
    combo1_->setGeometry(104, 132, 120, 22);
    lbldir_->setGeometry(12, 166, 420, 18);
    lblcnt_->setGeometry(12, 188, 240, 18);
    command2_[0]->setGeometry(258, 214, 84, 26);
    command2_[1]->setGeometry(348, 214, 84, 26);
    command2_[0]->setDefault(true);
    finishForm(this, &main, QStringLiteral("一括検索"), 444, 252);

    // folder_ was built on text1_, which is declared before it and so already exists.
    folder_.setFolder(main.startFolder());
    connect(command1_, &QPushButton::clicked, this, [this] { folder_.choose(store_, this); });
    connect(command2_[0], &QPushButton::clicked, this, [this] {
        // While a search runs this button reads 中断 and only asks the engine to stop; the click
        // arrives through pump during dirscan. In any other state the click is ignored.
        if (search_.state() == BatchSearch::Searching) search_.requestStop();
        else if (search_.state() == BatchSearch::Idle) SearchRun();
    });
    connect(command2_[1], &QPushButton::clicked, this, &BatchSearchForm::reject);
}

void BatchSearchForm::setIdle(bool idle) {
    // The start button is left out, so it stays usable as the stop button while the search runs.
    for (QWidget* w : {static_cast<QWidget*>(text1_), static_cast<QWidget*>(command1_), static_cast<QWidget*>(check1_),
                       static_cast<QWidget*>(combo1_), static_cast<QWidget*>(command2_[1])}) {
        w->setEnabled(idle);
    }
    command2_[0]->setText(idle ? QStringLiteral("検索開始(&R)") : QStringLiteral("中断(&S)"));
}

void BatchSearchForm::SearchRun() {
    const std::string folder = folder_.folder();
    // The check is made on the trimmed text, but dirscan gets the folder as it was typed.
    if (auto refusal = CheckSearchFolder(folder)) {
        ask(this, qs(*refusal), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Question);
        text1_->setFocus();
        return;
    }
    // The cursor pushed here is popped at the end; dirscan only returns when the scan is over, so
    // the two always pair.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    setIdle(false);
    // BeginDirectorySearch and EndDirectorySearch bracket the whole scan on the main form.
    main_.BeginDirectorySearch();
    search_.dirscan(folder, combo1_->currentText().toStdString(), check1_->isChecked());
    main_.EndDirectorySearch();
    setIdle(true);
    command2_[1]->setFocus();
    QApplication::restoreOverrideCursor();
}

void BatchSearchForm::reject() {
    // 終了, the Cancel key and the frame all reach reject or closeEvent, so this one test covers
    // every way to close.
    if (search_.running()) return;
    QDialog::reject();
}

void BatchSearchForm::closeEvent(QCloseEvent* event) {
    if (search_.running()) return event->ignore();
    QDialog::closeEvent(event);
}

// --- frmallsave ---

BatchSaveForm::BatchSaveForm(const FoundTable& table, const std::string& startFolder, SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store),
      save_(table,
            [this, &table] {
                BatchSave::Services s;
                // Zero-fill is the default. Only padding of at least kLargePaddingBytes leads to a
                // question, and any answer but Yes (No is the default button) copies the source
                // bytes alone.
                s.write = [this, &table](int entry, const std::string& target) {
                    Padding padding = Padding::ZeroFill;
                    if (const std::int64_t zeros = PaddingBytes(table, entry); zeros >= kLargePaddingBytes &&
                        ask(this, QString::fromStdString(PaddingQuestion(table.entry(entry)->FileName, zeros)),
                            platform::ui::MessageButtons::YesNo, platform::ui::MessageIcon::Question, 1) != platform::ui::Answer::Yes)
                        padding = Padding::SourceOnly;
                    return ExtractWave(table, entry, target, padding);
                };
                s.ask = [this](const std::string& question) {
                    // いいえ is the default: Return must not replace a file that was there.
                    switch (ask(this, QString::fromStdString(question), platform::ui::MessageButtons::YesNoCancel,
                                platform::ui::MessageIcon::Question, 1)) {
                    case platform::ui::Answer::Yes: return BatchSave::Answer::Yes;
                    case platform::ui::Answer::No: return BatchSave::Answer::No;
                    default: return BatchSave::Answer::Cancel;
                    }
                };
                // Critical maps to the error icon and Information to the information icon; every
                // other BoxIcon shows the question icon.
                s.message = [this](const std::string& text, BoxIcon icon) {
                    ask(this, QString::fromStdString(text), platform::ui::MessageButtons::Ok,
                        icon == BoxIcon::Critical      ? platform::ui::MessageIcon::Error
                        : icon == BoxIcon::Information ? platform::ui::MessageIcon::Information
                                                           : platform::ui::MessageIcon::Question);
                };
                s.showSample = [this](const std::string& name) { lblsample_->setText(platform::ui::pathText(name)); };
                s.progress = [this](int percent) { bar_->setValue(percent); };
                s.pumpEvents = pump;
                s.ending = platform::ui::programEnding;
                return s;
            }()),
      text1_{new QLineEdit(this), new QLineEdit(this), new QLineEdit(this)}, folder_(text1_[0]),
      command1_(new QPushButton(QStringLiteral("参照..."), this)), combo1_(new QComboBox(this)), lblsample_(nullptr),
      bar_(new QProgressBar(this)),
      command2_{new QPushButton(QStringLiteral("一括保存('&R)"), this), new QPushButton(QStringLiteral("終了(&E)"), this)} {
    setObjectName(QStringLiteral("frmallsave"));
    const char* labels[] = {"保存するディレクトリ", "ベースファイル名", "シーケンス開始番号"};
    for (int i = 0; i < 3; ++i) {
        text1_[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        // Each row lies 30 pixels below the one before: labels at y 80, 110 and 140, with each box
        // two pixels higher. Only the folder box is 200 wide.
        label->setGeometry(12, 80 + 30 * i, 150, 20);
        text1_[i]->setGeometry(166, 78 + 30 * i, i == 0 ? 200 : 120, 22);
    }
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(372, 77, 72, 24);
    auto* title = new QLabel(QStringLiteral("検索された、Waveリソースを一括してファイルに保存します。\n"
                                            "保存するディレクトリ、生成されるファイルのベース名、ファイルにつけるシーケンシャル番号を指定します。\n"
                                            "なお、作成するファイル名がすでにあった場合の対応を、同一ファイル処理のオプションで設定します。"),
                             this);
    title->setObjectName(QStringLiteral("lbltitle"));
    title->setWordWrap(true);
    title->setGeometry(12, 6, 432, 66);
    auto* comboLabel = new QLabel(QStringLiteral("同一ファイルの処理"), this);
    comboLabel->setGeometry(12, 172, 150, 20);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    for (std::string_view c : kSameNameChoices) combo1_->addItem(qs(c));
    combo1_->setCurrentIndex(0);
    combo1_->setGeometry(166, 170, 160, 22);
    auto* frame = new QGroupBox(QStringLiteral("生成ファイル名例"), this);
    frame->setGeometry(12, 200, 432, 48);
    lblsample_ = new QLabel(frame);
    lblsample_->setObjectName(QStringLiteral("lblsample"));
    lblsample_->setGeometry(10, 20, 412, 20);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setGeometry(12, 256, 432, 18);
    command2_[0]->setObjectName(QStringLiteral("Command2_0"));
    command2_[1]->setObjectName(QStringLiteral("Command2_1"));
    command2_[0]->setGeometry(272, 284, 84, 26);
    command2_[1]->setGeometry(360, 284, 84, 26);
    command2_[0]->setDefault(true);
    finishForm(this, parent, QStringLiteral("一括保存"), 456, 320);

    folder_.setFolder(startFolder);
    text1_[1]->setText(QStringLiteral("samp"));
    text1_[2]->setText(QStringLiteral("0"));
    // Any edit to the three boxes redraws the sample name; the call after the loop covers the
    // defaults, which were set before these connections existed.
    for (QLineEdit* box : text1_) connect(box, &QLineEdit::textChanged, this, [this] { showSample(); });
    showSample();
    connect(command1_, &QPushButton::clicked, this, [this] { folder_.choose(store_, this); });
    connect(command2_[0], &QPushButton::clicked, this, [this] {
        // The same button stops a save that is running; the click arrives through the events
        // pumped during run.
        if (save_.running()) save_.requestStop();
        else SaveAllRun();
    });
    connect(command2_[1], &QPushButton::clicked, this, &BatchSaveForm::reject);
}

void BatchSaveForm::showSample() {
    // For example, folder "/out", base "samp" and number "0" show the folder with a separator
    // followed by samp0000.WAV.
    lblsample_->setText(QString::fromStdString(
        SaveTargetName(text1_[0]->text().toStdString(), text1_[1]->text().toStdString(), text1_[2]->text().toStdString())));
}

void BatchSaveForm::setIdle(bool idle) {
    for (QWidget* w : {static_cast<QWidget*>(text1_[0]), static_cast<QWidget*>(text1_[1]), static_cast<QWidget*>(text1_[2]),
                       static_cast<QWidget*>(command1_), static_cast<QWidget*>(command2_[1])}) {
        w->setEnabled(idle);
    }
    command2_[0]->setText(idle ? QStringLiteral("一括保存(&R)") : QStringLiteral("中断(&S)"));
}

void BatchSaveForm::SaveAllRun() {
    SaveRequest request;
    // The trimmed text is written back, so the boxes show exactly what was checked; an empty
    // number becomes 0.
    for (QLineEdit* box : text1_) box->setText(QString::fromStdString(CommonUtil::Trim(box->text().toStdString())));
    if (text1_[2]->text().isEmpty()) text1_[2]->setText(QStringLiteral("0"));
    request.folder = folder_.folder();
    request.base = text1_[1]->text().toStdString();
    request.number = text1_[2]->text().toStdString();
    // currentIndex is -1 when nothing is chosen, and the clamp turns that into the first choice;
    // the order of kSameNameChoices has to follow the SameName values.
    request.sameName = static_cast<SameName>(std::max(0, combo1_->currentIndex()));
    if (auto refusal = CheckSaveRequest(request)) {
        ask(this, qs(refusal->text), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Question);
        // refusal->box indexes text1_: 0 is the folder, 1 the base name and 2 the number.
        text1_[refusal->box]->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setIdle(false);
    // run returns only when the run is over, whatever its ending, and the form does not look at
    // that ending.
    save_.run(request);
    setIdle(true);
    QApplication::restoreOverrideCursor();
}

void BatchSaveForm::reject() {
    if (save_.running()) return;
    QDialog::reject();
}

void BatchSaveForm::closeEvent(QCloseEvent* event) {
    if (save_.running()) return event->ignore();
    QDialog::closeEvent(event);
}

}  // namespace waveextract
