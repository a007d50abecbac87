/*
 * Holds the toolbar layout steps and the options dialog. ToolbarState saves a toolbar's button
 * order and visibility as a setting keyed by the form's name, and restores it from that setting.
 * CustomizeToolbar runs the platform dialog and saves the layout afterwards. OptionForm edits the
 * caller's start folder and history size through references and writes them only when OK passes
 * every check. Its second page starts the sound programs named in the settings or runs the
 * customise callback it was given.
 */
#include "waveextract/option_form.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/common_util.h"
#include "waveextract/file_recent.h"
#include "waveextract/form_util.h"
#include "waveextract/path_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_starters.h"
#include "waveextract/small_forms.h"
#include "waveextract/texts.h"
#include "waveextract/toolbar_layout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

namespace waveextract {
namespace ViewUtil {

void ToolbarState(QToolBar* toolbar, const QString& formName, int mode, SettingsAccess& store) {
    const std::string key = formName.toStdString();
    if (mode == 0) {
        // Only named actions that are not separators are offered to the parser as keys it may
        // accept.
        std::vector<std::string> known;
        for (const QAction* a : toolbar->actions())
            if (!a->isSeparator() && !a->objectName().isEmpty()) known.push_back(a->objectName().toStdString());
        const auto slots = ParseToolbarLayout(store.GetSetting("toolbar", key), known);
        // When nothing is stored, or the parser rejects the stored text, the toolbar stays as it
        // was built.
        if (!slots) return;
        std::vector<platform::ui::ToolbarEntry> entries;
        for (const ToolbarSlot& s : *slots)
            entries.push_back({s.key.empty() ? nullptr : toolbar->findChild<QAction*>(QString::fromStdString(s.key)), s.visible});
        platform::ui::applyToolbarEntries(toolbar, entries);
    } else if (mode == -1) {
        std::vector<ToolbarSlot> slots;
        for (const platform::ui::ToolbarEntry& e : platform::ui::toolbarEntries(toolbar))
            slots.push_back({e.action ? e.action->objectName().toStdString() : std::string(), e.visible});
        store.SaveSetting("toolbar", key, ToolbarLayoutText(slots));
    }
}

bool CustomizeToolbar(QToolBar* toolbar, const std::vector<platform::ui::ToolbarEntry>& defaults, SettingsAccess& store) {
    QAction* pressed = nullptr;
    // The last checked checkable button is remembered here and checked again after the dialog,
    // whatever the dialog did to it.
    for (QAction* a : toolbar->actions())
        if (a->isCheckable() && a->isChecked()) pressed = a;
    const bool changed = platform::ui::customizeToolbar(toolbar, defaults, toolbar->window());
    if (pressed) pressed->setChecked(true);
    // The layout is saved whether or not the dialog reported a change, under the top-level
    // window's object name, the key that mode 0 reads back.
    ToolbarState(toolbar, toolbar->window()->objectName(), -1, store);
    return changed;
}

}  // namespace ViewUtil

namespace {

const QString kNoFolderName = QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名を入力してください");
const QString kNoSuchFolder = QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名が存在しません");
const QString kHistoryRange = QStringLiteral("ﾌｧｲﾙ履歴数が範囲を超えています。( 1< 値 <21)");

}  // namespace

OptionForm::OptionForm(SettingsStore& store, std::string& startFolder, int& historySize,
                       std::function<void()> customizeToolbar, QWidget* parent)
    : QDialog(parent), store_(store), startFolder_(startFolder), historySize_(historySize), tabs_(new QTabBar(this)),
      pages_{new QWidget(this), new QWidget(this)}, txtdir_(new QLineEdit(pages_[0])),
      folder_(txtdir_), txtrecent_(new QLineEdit(pages_[0])),
      cmddir_(new QPushButton(QStringLiteral("参照..."), pages_[0])),
      command2_{new QPushButton(QStringLiteral("ﾏﾙﾁﾒﾃﾞｨｱのﾌﾟﾛﾊﾟﾃｨ"), pages_[1]),
                new QPushButton(QStringLiteral("ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ"), pages_[1]),
                new QPushButton(QStringLiteral("ﾂｰﾙﾊﾞｰのｶｽﾀﾏｲｽﾞ"), pages_[1])},
      ok_(new QPushButton(QStringLiteral("&OK"), this)), cancel_(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)) {
    setObjectName(QStringLiteral("frmoption"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ設定"));
    if (parent) setWindowIcon(parent->windowIcon());
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->addTab(QStringLiteral("システム"));
    tabs_->addTab(QStringLiteral("サウンドとツールバー"));
    for (int i = 0; i < 2; ++i) {
        pages_[i]->setObjectName(QStringLiteral("picture1_%1").arg(i));
        pages_[i]->setAutoFillBackground(true);
    }
    txtdir_->setObjectName(QStringLiteral("txtdir"));
    txtrecent_->setObjectName(QStringLiteral("txtrecent"));
    cmddir_->setObjectName(QStringLiteral("cmddir"));
    auto* dirLabel = new QLabel(QStringLiteral("初期ﾃﾞｨﾚｸﾄﾘ"), pages_[0]);
    auto* recentLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ履歴数"), pages_[0]);
    dirLabel->setGeometry(12, 12, 300, 18);
    txtdir_->setGeometry(12, 32, 240, 22);
    cmddir_->setGeometry(258, 31, 70, 24);
    recentLabel->setGeometry(12, 68, 120, 18);
    txtrecent_->setGeometry(136, 66, 50, 22);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon, QStyle::SP_MediaVolume, QStyle::SP_FileDialogDetailedView};
    for (int i = 0; i < 3; ++i) {
        command2_[i]->setObjectName(QStringLiteral("command2_%1").arg(i));
        command2_[i]->setIcon(style()->standardIcon(icons[i]));
        command2_[i]->setGeometry(12, 12 + 36 * i, 220, 30);
    }
    ok_->setObjectName(QStringLiteral("Command1_0"));
    cancel_->setObjectName(QStringLiteral("Command1_1"));
    ok_->setDefault(true);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    tabs_->setGeometry(8, 8, 344, tabs_->sizeHint().height());
    ok_->setGeometry(190, 186, 78, 26);
    cancel_->setGeometry(274, 186, 78, 26);
    setFixedSize(360, 220);
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CommonUtil::setBorderStyle(this, 4);

    // Switching tabs only brings the chosen page forward; the pages are sized once, by
    // ShowTabPage(0) at the end of the constructor.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { ShowTabPage(-1); });
    connect(cmddir_, &QPushButton::clicked, this, [this] { folder_.choose(store_, this); });
    // Buttons 0 and 1 start the program stored under "multimedia" or "sound"; button 2 only calls
    // the callback, and an empty callback makes it do nothing.
    for (int i = 0; i < 2; ++i)
        connect(command2_[i], &QPushButton::clicked, this,
                [this, i] { ShellUtil::StartProgram(soundCommand(i), windowTitle(), this); });
    connect(command2_[2], &QPushButton::clicked, this, [customize = std::move(customizeToolbar)] {
        if (customize) customize();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    CommonUtil::CenterForm(this);
    folder_.setFolder(startFolder_);
    // The stored history size is one less than the number shown, so 9 shows as 10; okClicked
    // subtracts the one again.
    txtrecent_->setText(QString::number(historySize_ + 1));
    ShowTabPage(0);
}

std::string OptionForm::soundCommand(int index) const {
    // With nothing stored, both sound buttons start the same fallback program.
    return store_.GetSettingBytes(kOptionSection, index == 0 ? "multimedia" : "sound").value_or("pavucontrol");
}

void OptionForm::ShowTabPage(int mode) {
    if (mode == 0) {
        // Each page fills the space from the tab bar's bottom to 8 pixels above OK. With the tab
        // bar at y 8 and h pixels high, a page starts at y 8+h and is 170-h high. A page tagged
        // "noheight" keeps its own height.
        const QRect area(tabs_->x(), tabs_->y() + tabs_->height(), tabs_->width(), ok_->y() - 8 - tabs_->y() - tabs_->height());
        for (QWidget* page : pages_) {
            const bool noHeight = page->property("Tag").toString() == QLatin1String("noheight");
            page->setGeometry(area.x(), area.y(), area.width(), noHeight ? page->height() : area.height());
        }
        // setCurrentIndex fires currentChanged only when the index changes; the direct call below
        // covers the case where it was already 0.
        tabs_->setCurrentIndex(0);
        bringForward(0);
    } else if (mode == -1) {
        const int index = tabs_->currentIndex();
        // An index of -1, meaning no tab, is ignored.
        if (index >= 0 && index < 2) bringForward(index);
    }
}

void OptionForm::bringForward(int index) {
    // A page that is only covered still takes Tab, and Return would press its keys unseen: the
    // page behind is hidden.
    pages_[index]->show();
    pages_[index]->raise();
    for (int i = 0; i < 2; ++i)
        if (i != index) pages_[i]->hide();
}

void OptionForm::refuse(const QString& text, QLineEdit* box) {
    platform::ui::messageBox(this, text, platform::ui::toQString(kFullTitle), platform::ui::MessageButtons::Ok,
                             platform::ui::MessageIcon::Question);
    box->setFocus();
}

void OptionForm::okClicked() {
    // The trimmed text is written back into the box, so the box shows what was checked.
    txtdir_->setText(QString::fromStdString(CommonUtil::Trim(txtdir_->text().toStdString())));
    if (txtdir_->text().isEmpty()) return refuse(kNoFolderName, txtdir_);
    const std::string folder = folder_.folder();
    if (!PathUtil::FolderExists(folder)) return refuse(kNoSuchFolder, txtdir_);
    // Any text that TypedNumber turns into zero or less fails the range check below, as does a
    // count above kHighestIndex + 1.
    const long long size = TypedNumber(txtrecent_->text().toStdString());
    if (size <= 0 || size > CFileRecent::kHighestIndex + 1) return refuse(kHistoryRange, txtrecent_);
    // The caller's two variables are written only here, after every check has passed; Cancel or a
    // refused OK leaves them as they were.
    startFolder_ = folder;
    historySize_ = static_cast<int>(size) - 1;
    accept();
}

}  // namespace waveextract
