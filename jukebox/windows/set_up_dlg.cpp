/*
 * The settings window: a tab set (general settings, the two list editing pages, customisation)
 * above a mode panel, where every control writes its value straight into the main form's live
 * Settings as it changes, with no separate apply step. FillSetupDialog runs the other way, copying
 * the settings into the controls, and the handlers those setters fire write the same values back.
 * Path fields keep the bytes of the path they show in widget properties; fieldPath and markSavable
 * decide what an edited text stores, and the save key refuses while any field is marked. Single
 * play and auto conversion run through an AutoConvert whose converter starter posts the
 * converter's end back to this window, where event() hands it on.
 */
#include "jukebox/windows/set_up_dlg.h"

#include "jukebox/auto_convert.h"
#include "jukebox/file_names.h"
#include "jukebox/setup_rules.h"
#include "jukebox/song_list.h"
#include "jukebox/windows/list_page.h"
#include "jukebox/windows/program_windows.h"
#include "jukebox/windows/qt_window_timer.h"
#include "jukebox/windows/sel_cnv_dlg.h"
#include "jukebox/windows/window_style.h"
#include "platform/events/events.h"
#include "platform/shell/process.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scroll_bar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

namespace jukebox {

namespace {

// The window's fixed size is derived from these: width 460 + 8 = 468, height 392 + 64 + 12 = 468.
constexpr int kPageWidth = 460;
constexpr int kPageHeight = 392;
constexpr int kModePanelHeight = 64;
// Style sheets for the band keys: PressBandButton paints the key of the list a band plays red and
// the other black.
constexpr const char* kRedCaption = "color: red;";
constexpr const char* kBlackCaption = "color: black;";

// Hints keyed by object name; setHintsShown applies them, so each name must match one set on a
// control below.
constexpr Hint kSetUpHints[] = {
    {"TonekSet", "各種の設定とリストの編集"},
    {"ModePanel", "演奏モードと演奏順"},
    {"SingleBitBtn", "単曲再生またはオートコンバートをする"},
    {"SaveBitBtn", "設定をファイルに保存する"},
    {"RefBitBtn", "フォルダまたはツールを選ぶ"},
};

// A sunken, centred 40x18 label that shows a scroll bar's value as a number; the bar's handler
// keeps its text.
QLabel* panel(const char* name, QWidget* parent, int x, int y) {
    auto* p = new QLabel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setGeometry(x, y, 40, 18);
    return p;
}

// A horizontal bar over lo..hi, moving by `single` on an arrow and by `page` on a page step.
QScrollBar* scrollBar(const char* name, QWidget* parent, int lo, int hi, int single, int page, QRect geometry) {
    auto* bar = platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, parent));
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(lo, hi);
    bar->setSingleStep(single);
    bar->setPageStep(page);
    bar->setGeometry(geometry);
    return bar;
}

// A check box 200 wide and 20 high at (x, y), its caption given as UTF-8.
QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent, int x, int y) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, 200, 20);
    return box;
}

// The converter's end notice (WM_USER + 96).
constexpr int kConverterEnded = 0x0400 + 96;

// Converters started with their argument vector and watched; the end comes back to `receiver`.
class WatchedConverters final : public ConverterStarter {
public:
    // The receiver is held, not owned; the dialog passes itself and owns this starter.
    explicit WatchedConverters(QObject* receiver) : receiver_(receiver) {}
    // Gives the user message when the converter cannot be started, nullopt when it started; its
    // end arrives later as a posted event numbered kConverterEnded.
    std::optional<std::string> start(const ConverterLaunch& launch) override {
        auto started = platform::shell::startWatched({launch.program.string(), launch.arguments, launch.workingFolder.string()},
                                                     platform::events::posterFor(receiver_), kConverterEnded);
        if (!started) return started.error().userMessage;
        return std::nullopt;
    }

private:
    QObject* receiver_;
};

// A radio group: a box with a caption and its items, laid out `rows` to a column; ids are the
// item indices.
QButtonGroup* radioGroup(const char* name, const char* caption, const std::vector<const char*>& items, int rows,
                         QWidget* parent, QRect geometry, int itemWidth) {
    // Item i sits in column i / rows and row i % rows; for 9 items, 3 rows and width 70, item 4
    // lands at x = 8 + 70 = 78, y = 18 + 20 = 38.
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(items[static_cast<std::size_t>(i)]), box);
        radio->setGeometry(8 + (i / rows) * itemWidth, 18 + (i % rows) * 20, itemWidth, 20);
        group->addButton(radio, i);
    }
    return group;
}

// A radio group's choice kept in a setting.
void bindChoice(QButtonGroup* group, int* setting) {
    // Only the button turned on writes: the off toggle of the one before is skipped, so the
    // setting always holds the checked id.
    QObject::connect(group, &QButtonGroup::idToggled, group, [setting](int id, bool on) {
        if (on) *setting = id;
    });
}

// A path field keeps the bytes of the path it shows (from the settings, the chooser or the file
// dialog): a name decoded for showing may not turn back into them, and two folders may show alike.
constexpr const char* kPathBytes = "pathBytes";
// The text shown when the bytes were stored; while the field's text still equals it, the field was
// not edited.
constexpr const char* kPathShown = "pathShown";
// The field's caption, used to name the field in refusal messages.
constexpr const char* kFieldName = "fieldName";
// Set, to the save key's refusal, while the field's text has no path the settings file can keep.
constexpr const char* kUnsavable = "unsavable";

// The path a field names: the bytes behind its text while it shows them; edited, the names the
// edit left keep their bytes and the others reach what they read as
// (platform::text::editedPathOrRefusal), or why it cannot be held: a path no disk holds or longer
// than the settings file keeps (a paste of any length is found so at once, before any folder is
// read), a stand-in typed, a kept byte that would pair with a typed one, or a name CP932 cannot
// hold (or would read back otherwise) that names nothing on disk.
std::expected<std::string, platform::text::PathRefusal> fieldPath(const QLineEdit* edit, bool folder) {
    // The bytes stored by showPath, empty when none were.
    const std::string loaded = edit->property(kPathBytes).toByteArray().toStdString();
    // Unedited: the stored bytes are returned as they are, even where decoding the shown text
    // would not give them back.
    if (edit->text() == edit->property(kPathShown).toString()) return loaded;
    const std::string typed = edit->text().toStdString();
    // The cap differs for folders and files; the refusal says why the typed text cannot be held.
    return platform::text::editedPathOrRefusal(loaded, typed, platform::text::PathBytes::Cp932, settingCap(folder));
}

// Sets the field's kUnsavable for the value it would store (a folder with its final '/'), or why
// it has none; true when the value can be stored.
bool markSavable(QLineEdit* edit, const std::expected<std::string, platform::text::PathRefusal>& value, bool folder) {
    // The field's caption, set by the field builder, goes into the message.
    const std::string field = edit->property(kFieldName).toString().toStdString();
    std::string why;
    // A refusal is reported first; only a held path is checked for length, with the final '/' a
    // folder would be stored with.
    if (!value) why = unsavablePathMessage(field, value.error());
    else if (!fitsSettingsFile(*value, folder)) why = pathTooLongForFileMessage(field);
    // An empty QVariant clears the mark; SaveBitBtnClick tests isValid on it.
    edit->setProperty(kUnsavable, why.empty() ? QVariant() : QVariant(QString::fromStdString(why)));
    return why.empty();
}

}  // namespace

SetUpDlg::SetUpDlg(ProgramWindows& windows, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), windows_(windows) {
    setObjectName(QStringLiteral("SetUpDlg"));
    setWindowTitle(QStringLiteral("ＴＯＮＥＫ９６の設定"));
    // Tab order matters: 0 general, 1 list 0, 2 list 1, 3 customise; the currentChanged handler
    // below maps tabs 1 and 2 to lists 0 and 1.
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName(QStringLiteral("TonekSet"));
    notebook_->setGeometry(4, 4, kPageWidth, kPageHeight);
    notebook_->addTab(buildGeneralPage(), QStringLiteral("   各種の設定  "));
    for (int n = 0; n < 2; ++n) {
        // Each list page is told its list number, 0 or 1.
        listPages_[static_cast<std::size_t>(n)] = new ListPage(n, windows_);
        notebook_->addTab(listPages_[static_cast<std::size_t>(n)],
                          QString::fromUtf8(n == 0 ? "  リスト０編集  " : "  リスト１編集  "));
    }
    notebook_->addTab(buildCustomisePage(), QStringLiteral("  カスタマイズ  "));
    // TonekSetClick: a list page opened is loaded afresh.
    connect(notebook_, &QTabWidget::currentChanged, this, [this](int page) {
        // Tab 1 opens list page 0, tab 2 list page 1; the other tabs load nothing.
        if (page == 1 || page == 2) listPages_[static_cast<std::size_t>(page - 1)]->open();
    });
    QWidget* modePanel = buildModePanel();
    modePanel->setGeometry(4, kPageHeight + 8, kPageWidth, kModePanelHeight);
    // 460 + 8 by 392 + 64 + 12: the tabs and the mode panel with 4 pixels around and between them.
    setFixedSize(kPageWidth + 8, kPageHeight + kModePanelHeight + 12);

    MainForm& main = windows_.main();
    // The folder chosen through "Other Folders" stays the chooser's bytes on its way to the
    // converter's command line.
    selCnv_ = std::make_unique<SelCnvDlg>([this] { return windows_.chooseFolderFrom({}); });
    // Closing the converter chooser does not end the program when it is the last window shown.
    selCnv_->setAttribute(Qt::WA_QuitOnClose, false);
    // Its end notices come back to this window's event().
    starter_ = std::make_unique<WatchedConverters>(this);
    // The lambda reads autoConvert_ when called, so the conversion may be built just after the
    // timer it is given.
    timer1_ = std::make_unique<QtWindowTimer>([this] { autoConvert_->Timer1Timer(); });
    // The context takes the starter and timer built just above, plus the callbacks through which
    // conversion reports, plays and asks for a folder.
    autoConvert_ = std::make_unique<AutoConvert>(AutoConvertContext{
        main.settings(), main.folders().ProgramFolder, *starter_, *timer1_,
        [&main](std::string_view text) { main.showStatusLine(std::string(text), StatusKind::Notice); },
        [&main] { main.repaintStatus(); },
        [&main](const std::filesystem::path& file) { main.playback().playSingleFile(programPath(file.native())); },
        [this, &main] {
            const Settings& s = main.settings();
            // The two list folders are offered as the converter chooser's choices, decoded for
            // showing.
            return selCnv_->choose(QString::fromStdString(pathShown(s.LST0DIR)), QString::fromStdString(pathShown(s.LST1DIR)));
        },
        [this](bool running) { singleKey_->setEnabled(!running); },
        {},
        [&main](std::string_view text) {
            // showError may be unset; then the error is dropped.
            if (main.showError) main.showError(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }});

    // Creation.
    setHintsShown(windows_.main().settings().USEHNT2 == 1);
    // Last, as it touches the font controls, the path fields and the list pages, all built above.
    ApplyListFont();
}

// ---- page 0 ----

QWidget* SetUpDlg::buildGeneralPage() {
    auto* page = new QWidget;
    // Handlers below write through this pointer into the live settings.
    Settings* s = &windows_.main().settings();

    auto* bands = new QGroupBox(QStringLiteral("TIME PROGRAM SET ( 24Hour System )"), page);
    bands->setGeometry(8, 6, 440, 70);
    // Two rows (lists 0 and 1) of six band keys; band 3 of list 1 is "Pro31SpeedButton" at x = 48
    // + 3 * 64 = 240, y = 20 + 24 = 44.
    for (int list = 0; list < 2; ++list) {
        auto* row = new QLabel(QStringLiteral("No.%1").arg(list), bands);
        row->setGeometry(8, 20 + list * 24, 36, 20);
        for (int band = 0; band < 6; ++band) {
            auto* key = makeSpeedKey(QStringLiteral("Pro%1%2SpeedButton").arg(band).arg(list), QString(), bands,
                                     48 + band * 64, 20 + list * 24, 62, 22);
            // Checkable, but not exclusive: PressBandButton unchecks the other list's key itself.
            key->setCheckable(true);
            bandKeys_[static_cast<std::size_t>(band)][static_cast<std::size_t>(list)] = key;
            // A click on a key already down toggles it up; PressBandButton checks it again.
            connect(key, &QPushButton::clicked, this, [this, band, list] { PressBandButton(band, list); });
        }
    }

    posCheck_ = checkBox("PosCheckBox", "位置指定を有効にします", page, 8, 84);
    frontCheck_ = checkBox("FrontCheckBox", "前面表示を有効にします", page, 8, 104);
    viewCheck_ = checkBox("ViewCheckBox", "連動表示を有効にします", page, 8, 124);
    volCheck_ = checkBox("VolCheckBox", "音量制御を有効にします", page, 8, 144);
    hintCheck_ = checkBox("HintCheckBox", "本体ヘルプを表示します", page, 8, 164);
    hint2Check_ = checkBox("Hint2CheckBox", "周辺ヘルプを表示します", page, 8, 184);
    connect(posCheck_, &QCheckBox::toggled, this, [this, s](bool on) {
        s->POSCTRL = on ? 1 : 0;
        // The windows are placed again only when position control is turned on.
        if (on) placeBothWindows();
    });
    connect(frontCheck_, &QCheckBox::toggled, this, [this, s](bool on) {
        s->VIWFRNT = on ? 1 : 0;
        windows_.main().setStayOnTop(on);
    });
    connect(viewCheck_, &QCheckBox::toggled, this, [s](bool on) { s->INTLOCK = on ? 1 : 0; });
    connect(volCheck_, &QCheckBox::toggled, this, [this, s](bool on) {
        s->AUTOVOL = on ? 1 : 0;
        if (on) {
            windows_.main().volumeControlOn();
        } else {
            windows_.main().volumeControlOff();
            // Turning volume control off also closes the volume window.
            windows_.vol().CloseBitBtnClick();
        }
    });
    connect(hintCheck_, &QCheckBox::toggled, this, [this, s](bool on) {
        s->USEHNT1 = on ? 1 : 0;
        windows_.main().setHintsShown(on);
    });
    connect(hint2Check_, &QCheckBox::toggled, this, [this, s](bool on) {
        s->USEHNT2 = on ? 1 : 0;
        windows_.setPeripheralHints(on);
    });

    // Three rows to a column, so ids run down each column: 0-2 left, 3-5 centre, 6-8 right.
    fixdGroup_ = radioGroup("FixdRadioGroup", " 画面表示位置の指定 ",
                            {"左上", "左中", "左下", "中上", "中央", "中下", "右上", "右中", "右下"}, 3, page,
                            {220, 82, 228, 84}, 70);
    connect(fixdGroup_, &QButtonGroup::idToggled, this, [this, s](int id, bool on) {
        if (!on) return;
        s->FIXDPOS = id;
        // A new position moves the windows only while position control is on.
        if (s->POSCTRL == 1) placeBothWindows();
    });
    // Builds one adjust row: a 0..200 bar, its number panel, and a handler writing the Settings
    // member `value`.
    auto adjust = [&](const char* label, const char* barName, const char* panelName, int y, QScrollBar*& bar,
                      QLabel*& shown, int Settings::*value) {
        auto* caption = new QLabel(QString::fromLatin1(label), page);
        caption->setGeometry(220, y, 44, 18);
        bar = scrollBar(barName, page, 0, 200, 1, 10, {266, y, 134, 18});
        shown = panel(panelName, page, 406, y);
        shown->setText(QStringLiteral("0"));
        // `shown` is captured after panel() has set it, so the handler holds the label itself, not
        // the reference.
        connect(bar, &QScrollBar::valueChanged, this, [this, s, shown, value](int v) {
            s->*value = v;
            shown->setText(QString::number(v));
            if (s->POSCTRL == 1) placeBothWindows();
        });
    };
    adjust("H-ADJ", "AdjustHScrollBar", "AdjustHPanel", 170, adjustH_, adjustHPanel_, &Settings::ADJUSTH);
    adjust("V-ADJ", "AdjustVScrollBar", "AdjustVPanel", 190, adjustV_, adjustVPanel_, &Settings::ADJUSTV);

    // `target` ends in the field's browseTarget property, read by eventFilter to aim the browse
    // key.
    auto field = [&](const char* name, const char* label, int y, std::string target) {
        auto* caption = new QLabel(QString::fromLatin1(label), page);
        caption->setGeometry(8, y, 140, 22);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(150, y, 230, 22);
        edit->setProperty("browseTarget", QString::fromStdString(target));
        edit->setProperty(kFieldName, QString::fromLatin1(label));
        // The filter catches mouse presses on the field, see eventFilter.
        edit->installEventFilter(this);
        return edit;
    };
    easyDir_ = field("EasyDirEdit", "EasyMode Play Folder", 216, "EASY");
    list0Dir_ = field("List0DirEdit", "LIST No.0 Init Folder", 240, "LST0");
    list1Dir_ = field("List1DirEdit", "LIST No.1 Init Folder", 264, "LST1");
    editor_ = field("EditorEdit", "Document Tool Path", 288, "EDIT");
    // The folder fields with the Settings member each stores; editor_ is left out as it names a
    // file and takes no final '/'.
    folderFields_ = {{{easyDir_, &Settings::EASYDIR}, {list0Dir_, &Settings::LST0DIR}, {list1Dir_, &Settings::LST1DIR}}};
    for (auto [edit, value] : folderFields_)
        connect(edit, &QLineEdit::textChanged, this, [edit, s, value] {
            auto folder = fieldPath(edit, true);
            // The '/' is added before the length check, as the stored value carries it.
            if (folder) *folder = withFinalSlash(*folder);
            if (markSavable(edit, folder, true)) s->*value = *folder;
        });
    connect(editor_, &QLineEdit::textChanged, this, [this, s] {
        const auto path = fieldPath(editor_, false);
        // The tool path is stored as held, with no final '/'.
        if (markSavable(editor_, path, false)) s->EDTPATH = *path;
    });
    QPushButton* ref = makeKey("RefBitBtn", QStringLiteral("参照"), page, 386, 216, 62, 22);
    connect(ref, &QPushButton::clicked, this, [this] { RefBitBtnClick(); });
    // One row: the four ids 0..3 side by side at x = 8, 72, 136, 200.
    resetGroup_ = radioGroup("ResetRadioGroup", " Send Reset SIG ", {"Non", "GM", "GS", "88"}, 1, page,
                             {8, 314, 300, 40}, 64);
    bindChoice(resetGroup_, &s->SENDRST);
    // Made after the reset group: the Tab order follows the form's, where the save key is last.
    QPushButton* save = makeKey("SaveBitBtn", QStringLiteral("設定保存"), page, 386, 288, 62, 22);
    connect(save, &QPushButton::clicked, this, [this] { SaveBitBtnClick(); });
    return page;
}

// ---- page 3 ----

QWidget* SetUpDlg::buildCustomisePage() {
    auto* page = new QWidget;
    Settings* s = &windows_.main().settings();
    // Two rows, so both items stand in one column.
    designGroup_ = radioGroup("DesignRadioGroup", " Body Design ", {"Compact", "Deluxe  "}, 2, page, {8, 6, 140, 64}, 120);
    bindChoice(designGroup_, &s->DELUXED);  // acts at the next start
    startGroup_ = radioGroup("StartRadioGroup", " Auto Start Play ", {"Non", "3sec ", "6sec"}, 3, page, {156, 6, 140, 84},
                             120);
    // Three rows: the ids 0..2 one under another.
    bindChoice(startGroup_, &s->ATSTART);

    closeCheck_ = checkBox("CloseCheckBox", "Use Auto close function", page, 8, 98);
    connect(closeCheck_, &QCheckBox::toggled, this, [s](bool on) { s->AUTOCLS = on ? 1 : 0; });
    // Close delay from 10 to 60, five to an arrow step.
    closeBar_ = scrollBar("CloseScrollBar", page, 10, 60, 5, 10, {8, 120, 150, 18});
    closePanel_ = panel("ClosePanel", page, 164, 120);
    connect(closeBar_, &QScrollBar::valueChanged, this, [this, s](int v) {
        s->CLSTIME = v;
        closePanel_->setText(QString::number(v));
    });

    auto* fonts = new QWidget(page);
    fonts->setGeometry(8, 146, 290, 22);
    gothic_ = new QRadioButton(QStringLiteral("Gothic Font"), fonts);
    gothic_->setObjectName(QStringLiteral("GoticRadioButton"));
    gothic_->setGeometry(0, 0, 120, 20);
    mincho_ = new QRadioButton(QStringLiteral("Mincho Font"), fonts);
    mincho_->setObjectName(QStringLiteral("MinchyoRadioButton"));
    mincho_->setGeometry(130, 0, 120, 20);
    // Gothic stores 0, Mincho 1; the off toggle is ignored.
    for (auto [radio, value] : {std::pair{gothic_, 0}, std::pair{mincho_, 1}})
        connect(radio, &QRadioButton::toggled, this, [this, s, value](bool on) {
            if (!on) return;
            s->USEFONT = value;
            // ApplyListFont blocks these radios' signals while it resyncs them, so this does not
            // run again.
            ApplyListFont();
        });
    auto* size = new QLabel(QStringLiteral("Size"), page);
    size->setGeometry(8, 172, 30, 18);
    // Font sizes from 8 to 14.
    fontBar_ = scrollBar("FontScrollBar", page, 8, 14, 1, 2, {40, 172, 118, 18});
    fontPanel_ = panel("FontPanel", page, 164, 172);
    connect(fontBar_, &QScrollBar::valueChanged, this, [this, s](int v) {
        s->FONTSIZ = v;
        fontPanel_->setText(QString::number(v));
        ApplyListFont();
    });

    auto* check = new QGroupBox(page);
    check->setGeometry(8, 200, 290, 110);
    play0_ = new QRadioButton(QStringLiteral("List 0"), check);
    play0_->setObjectName(QStringLiteral("Play0RadioButton"));
    play0_->setGeometry(8, 10, 80, 20);
    play1_ = new QRadioButton(QStringLiteral("List 1"), check);
    play1_->setObjectName(QStringLiteral("Play1RadioButton"));
    play1_->setGeometry(96, 10, 80, 20);
    QPushButton* path = makeKey("CheckBitBtn", QStringLiteral("Path"), check, 190, 8, 90, 24);
    connect(path, &QPushButton::clicked, this, [this] { CheckBitBtnClick(); });
    introBar_ = scrollBar("IntroScrollBar", check, 10, 60, 5, 10, {8, 44, 150, 18});
    introPanel_ = panel("IntroPanel", check, 164, 44);
    // Set before its handler is connected, so building the page does not reach playback.
    introBar_->setValue(kIntroSeconds);
    introPanel_->setText(QString::number(kIntroSeconds));
    connect(introBar_, &QScrollBar::valueChanged, this, [this](int v) {
        // The intro length goes to playback, not to the settings.
        windows_.main().playback().setIntroSeconds(v);
        introPanel_->setText(QString::number(v));
    });
    QPushButton* intro = makeKey("IntroBitBtn", QStringLiteral("Intro Mon"), check, 190, 74, 90, 24);
    connect(intro, &QPushButton::clicked, this, [this] { IntroBitBtnClick(); });

    auto* about = new QLabel(QStringLiteral("TONEK96\nMIDI Jukebox\n\nVersion: 1.00"), page);
    about->setObjectName(QStringLiteral("AboutPanel"));
    about->setFrameStyle(QFrame::Panel | QFrame::Raised);
    about->setAlignment(Qt::AlignCenter);
    about->setGeometry(306, 6, 142, 120);
    return page;
}

// ---- mode panel ----

QWidget* SetUpDlg::buildModePanel() {
    auto* modePanel = new QFrame(this);
    modePanel->setObjectName(QStringLiteral("ModePanel"));
    modePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Settings* s = &windows_.main().settings();
    const char* modeNames[] = {"List0RadioButton", "List1RadioButton", "List2RadioButton",
                               "ProgRadioButton",  "ArtsRadioButton",  "EasyRadioButton"};
    // Six mode radios, mode ids 0..5 as PLAYMOD stores them; their captions come from
    // playModeName.
    for (int mode = 0; mode < 6; ++mode) {
        auto* radio = new QRadioButton(QString::fromUtf8(playModeName(mode)), modePanel);
        radio->setObjectName(QString::fromLatin1(modeNames[mode]));
        radio->setGeometry(6 + mode * 64, 6, 64, 20);
        modeButtons_[static_cast<std::size_t>(mode)] = radio;
        connect(radio, &QRadioButton::toggled, this, [this, s, mode](bool on) {
            if (!on) return;
            // Moving to another mode presses the main form's stop key first; checking the mode
            // already set does not stop.
            if (s->PLAYMOD != mode) windows_.main().click(QStringLiteral("StopSpeedButton"));
            s->PLAYMOD = mode;
            windows_.main().ShowModeLabel();
        });
    }
    // Each group of keys in a box of its own: a key pressed in one leaves the others alone.
    auto* orders = new QWidget(modePanel);
    orders->setGeometry(6, 32, 120, 24);
    for (int order = 0; order < 3; ++order) {
        auto* key = makeSpeedKey(QStringLiteral("Rnd%1SpeedButton").arg(order), QString::fromUtf8(orderName(order)),
                                 orders, order * 40, 0, 38, 24);
        // Auto-exclusive among the keys of their own box, so one order key stays down.
        key->setCheckable(true);
        key->setAutoExclusive(true);
        orderKeys_[static_cast<std::size_t>(order)] = key;
        connect(key, &QPushButton::toggled, this, [this, s, order](bool down) {
            if (!down) return;
            s->RNDMODE = order;
            windows_.main().showOrderLabel();
        });
    }
    auto* cycles = new QWidget(modePanel);
    cycles->setGeometry(136, 32, 80, 24);
    for (int cycle = 0; cycle < 2; ++cycle) {
        auto* key = makeSpeedKey(QStringLiteral("Cyc%1SpeedButton").arg(cycle),
                                 QString::fromLatin1(cycle == 0 ? "END" : "LES"), cycles, cycle * 40, 0, 38, 24);
        key->setCheckable(true);
        key->setAutoExclusive(true);
        cycleKeys_[static_cast<std::size_t>(cycle)] = key;
        // CYCMODE 0 is the "END" key, 1 the "LES" key.
        connect(key, &QPushButton::toggled, this, [s, cycle](bool down) {
            if (down) s->CYCMODE = cycle;
        });
    }
    singleKey_ = makeKey("SingleBitBtn", QStringLiteral("♪"), modePanel, 240, 32, 40, 24);
    connect(singleKey_, &QPushButton::clicked, this, [this] { SingleBitBtnClick(); });
    // Right-aligned in the panel: x = 460 - 96 = 364.
    QPushButton* closeKey = makeKey("CloseBitBtn", QStringLiteral("CLOSE"), modePanel, kPageWidth - 96, 32, 90, 24);
    connect(closeKey, &QPushButton::clicked, this, [this] { close(); });
    closeByEscape(this, closeKey);
    return modePanel;
}

SetUpDlg::~SetUpDlg() = default;

void SetUpDlg::setHintsShown(bool on) {
    // The converter chooser's hints follow this window's.
    applyHints(this, kSetUpHints, on);
    selCnv_->setHintsShown(on);
}

// ---- filling ----

void SetUpDlg::FillSetupDialog() {
    // Each setter below fires its handler, which writes into the settings; reading from this copy
    // keeps a value from being read after an earlier handler changed it.
    const Settings s = windows_.main().settings();  // the values before any action runs
    checkModeButton(s.PLAYMOD);
    adjustH_->setValue(s.ADJUSTH);
    adjustV_->setValue(s.ADJUSTV);
    // showFolder also stores each folder, with its final '/', into its setting.
    for (auto [edit, value] : folderFields_) showFolder(edit, s.*value);
    showPath(editor_, s.EDTPATH);
    // An id with no button leaves the group as it was.
    if (auto* b = resetGroup_->button(s.SENDRST)) b->setChecked(true);
    if (auto* b = fixdGroup_->button(s.FIXDPOS)) b->setChecked(true);
    pressOrderKey(s.RNDMODE);
    // Any CYCMODE but 1 shows the "END" key.
    cycleKeys_[s.CYCMODE == 1 ? 1 : 0]->setChecked(true);
    posCheck_->setChecked(s.POSCTRL == 1);
    frontCheck_->setChecked(s.VIWFRNT == 1);
    viewCheck_->setChecked(s.INTLOCK == 1);
    volCheck_->setChecked(s.AUTOVOL == 1);
    hintCheck_->setChecked(s.USEHNT1 == 1);
    hint2Check_->setChecked(s.USEHNT2 == 1);
    if (auto* b = designGroup_->button(s.DELUXED)) b->setChecked(true);
    if (auto* b = startGroup_->button(s.ATSTART)) b->setChecked(true);
    // The intro length is read from playback, not from the settings.
    introBar_->setValue(windows_.main().playback().IntroSeconds());
    introPanel_->setText(QString::number(introBar_->value()));
    closeCheck_->setChecked(s.AUTOCLS == 1);
    closeBar_->setValue(s.CLSTIME);
    closePanel_->setText(QString::number(s.CLSTIME));
    // A PROGRM entry outside 0..1 leaves that band's keys untouched.
    for (int band = 0; band < 6; ++band) PressBandButton(band, s.PROGRM[static_cast<std::size_t>(band)]);
    // Captions follow TIMBAND.
    ShowBandCaptions();
}

void SetUpDlg::showFolder(QLineEdit* edit, const std::string& folder) {
    showPath(edit, folder);
    // Stored also when the text stays: another folder may show alike.
    for (auto [field, value] : folderFields_)
        if (field == edit) windows_.main().settings().*value = withFinalSlash(folder);
}

void SetUpDlg::showPath(QLineEdit* edit, const std::string& path) {
    // Properties come before setText: the textChanged handler it fires then finds the text equal
    // to kPathShown and takes the stored bytes.
    const QString shown = QString::fromStdString(pathShown(path));
    edit->setProperty(kPathBytes, QByteArray::fromStdString(path));
    edit->setProperty(kPathShown, shown);
    // A path chosen may be longer than the file keeps.
    const bool folder = edit != editor_;
    // The mark is set here too, as setText fires no textChanged when the text stays as it was.
    markSavable(edit, folder ? withFinalSlash(path) : path, folder);
    edit->setText(shown);
}

void SetUpDlg::checkModeButton(int mode) {
    // Out-of-range modes are ignored; checking fires the mode handler.
    if (mode >= 0 && mode < 6) modeButtons_[static_cast<std::size_t>(mode)]->setChecked(true);
}

void SetUpDlg::pressOrderKey(int order) {
    if (order >= 0 && order < 3) orderKeys_[static_cast<std::size_t>(order)]->setChecked(true);
}

void SetUpDlg::PressBandButton(int band, int list) {
    // A band outside 0..5 or a list outside 0..1 changes nothing.
    if (band < 0 || band > 5 || list < 0 || list > 1) return;
    auto& keys = bandKeys_[static_cast<std::size_t>(band)];
    for (int l = 0; l < 2; ++l) {
        // The two keys of a band act as a pair: e.g. (2, 1) checks Pro21 in red, unchecks Pro20 in
        // black, and sets PROGRM[2] = 1.
        keys[static_cast<std::size_t>(l)]->setChecked(l == list);
        keys[static_cast<std::size_t>(l)]->setStyleSheet(QString::fromLatin1(l == list ? kRedCaption : kBlackCaption));
    }
    windows_.main().settings().PROGRM[static_cast<std::size_t>(band)] = list;
}

void SetUpDlg::ShowBandCaptions() {
    // The same caption goes on both lists' keys of a band.
    const auto captions = jukebox::ShowBandCaptions(windows_.main().settings().TIMBAND);
    for (std::size_t band = 0; band < 6; ++band)
        for (QPushButton* key : bandKeys_[band]) key->setText(QString::fromStdString(captions[band]));
}

void SetUpDlg::ApplyListFont() {
    const Settings& s = windows_.main().settings();
    const QFont font = listFont(s.USEFONT, s.FONTSIZ);
    {
        // Blocked so the font handlers do not write USEFONT and FONTSIZ again or call back in
        // here.
        const QSignalBlocker g(gothic_), m(mincho_), f(fontBar_);
        (s.USEFONT == 1 ? mincho_ : gothic_)->setChecked(true);
        fontBar_->setValue(s.FONTSIZ);
    }
    fontPanel_->setText(QString::number(s.FONTSIZ));
    // The font reaches the path fields, both list pages and the other windows' lists.
    for (QLineEdit* edit : {easyDir_, editor_, list0Dir_, list1Dir_}) edit->setFont(font);
    for (ListPage* page : listPages_) page->setListFont(font);
    windows_.setListFont(font);
}

void SetUpDlg::placeBothWindows() {
    windows_.main().PlaceMainWindow();
    windows_.vol().placeWindow();
}

// ---- keys ----

void SetUpDlg::RefBitBtnClick() {
    // BrowseTarget is the target of the path field last pressed; "EDIT" takes a file dialog
    // instead of the folder chooser.
    if (BrowseTarget == "EDIT") {
        platform::ui::FileRequest request;
        request.title = QStringLiteral("ドキュメント閲覧ツールを選択してください");
        request.filters = platform::ui::parseFileFilter(QStringLiteral("ALL File(*.*)|*.*"));
        // By its bytes: a tool in a folder named in CP932 is listed as it reads and kept as it is.
        if (auto picked = platform::ui::dialogs().file(this, request)) {
            showPath(editor_, programPath(picked->native));
            // Also set here, as showPath fires no change when the shown text stays the same.
            windows_.main().settings().EDTPATH = programPath(picked->native);
        }
        return;
    }
    // No field pressed yet, or an unknown target, leaves no field.
    QLineEdit* field = BrowseTarget == "EASY" ? easyDir_ : BrowseTarget == "LST0" ? list0Dir_
                                              : BrowseTarget == "LST1" ? list1Dir_ : nullptr;
    const std::string chosen = windows_.chooseFolderFrom({});
    if (chosen.empty() || !field) return;  // with no target the choice is dropped
    // The chosen folder is shown and stored with its final '/'.
    showFolder(field, withFinalSlash(chosen));
}

void SetUpDlg::SaveBitBtnClick() {
    MainForm& main = windows_.main();
    // The first field marked unsavable stops the save, its reason shown; nothing is written.
    for (QLineEdit* edit : {easyDir_, list0Dir_, list1Dir_, editor_})
        if (const QVariant why = edit->property(kUnsavable); why.isValid()) {
            if (main.showError) main.showError(why.toString());
            return;
        }
    // The settings file sits in the program folder.
    if (auto saved = saveSettings(settingsFilePath(main.folders().ProgramFolder), main.settings()); !saved) {
        if (main.showError) main.showError(QString::fromStdString(saved.error().message));
        return;
    }
    if (main.showMessage) main.showMessage(QString::fromUtf8(kSettingsSavedMessage.data()));
}

// -1 when neither list radio is checked.
int SetUpDlg::chosenList() const { return play0_->isChecked() ? 0 : play1_->isChecked() ? 1 : -1; }

void SetUpDlg::CheckBitBtnClick() {
    MainForm& main = windows_.main();
    const int list = chosenList();
    if (list < 0) {
        if (main.showMessage) main.showMessage(QString::fromUtf8(kChooseListMessage.data()));
        return;
    }
    PathCheck check;
    {
        // Wait cursor while the list file's paths are checked, restored after.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Folders& f = main.folders();
        // The list file of the chosen list, in that list's own folder.
        check = checkListPaths(fileIn(list == 0 ? f.ListFileFolder0 : f.ListFileFolder1, listFileName(list)));
        QApplication::restoreOverrideCursor();
    }
    std::string_view message;
    switch (check.result) {
    case PathCheck::Result::Unreadable: message = kCannotCheckMessage; break;
    case PathCheck::Result::NoData: message = kNoListDataMessage; break;
    case PathCheck::Result::AllPresent: message = kPathsGoodMessage; break;
    case PathCheck::Result::Missing:
        // Missing paths are listed in the bad-data window instead of a message.
        windows_.bad().showLines(QString::fromUtf8(kBadDataCaption.data()), check.missing);
        return;
    }
    if (main.showMessage) main.showMessage(QString::fromUtf8(message.data()));
}

void SetUpDlg::IntroBitBtnClick() {
    MainForm& main = windows_.main();
    const int list = chosenList();
    if (list < 0) {
        if (main.showMessage) main.showMessage(QString::fromUtf8(kChooseListMessage.data()));
        return;
    }
    checkModeButton(list);  // stops what plays when the mode changes
    Settings& s = main.settings();
    // Order key 0 and cycle key 0 are pressed and also written straight to the settings, before
    // playing starts.
    pressOrderKey(0);
    s.RNDMODE = 0;
    main.showOrderLabel();
    cycleKeys_[0]->setChecked(true);
    s.CYCMODE = 0;
    // Stop, then play, under the settings just set.
    main.click(QStringLiteral("StopSpeedButton"));
    main.click(QStringLiteral("PlaySpeedButton"));
    main.enableIntroTimer();
    // The intro length is taken from the bar as it stands.
    main.playback().setIntroSeconds(introBar_->value());
}

void SetUpDlg::SingleBitBtnClick() {
    if (autoConvert_->running()) return;  // one conversion at a time
    platform::ui::FileRequest request;
    request.title = QString::fromUtf8(kSinglePlayTitle.data(), static_cast<qsizetype>(kSinglePlayTitle.size()));
    request.filters = platform::ui::parseFileFilter(
        QString::fromUtf8(kSinglePlayFilter.data(), static_cast<qsizetype>(kSinglePlayFilter.size())));
    // The file dialog is parented on the main window.
    const auto picked = platform::ui::dialogs().file(&windows_.main(), request);
    if (!picked) return;
    // The picked file goes to conversion by its native bytes.
    autoConvert_->SingleFile(std::filesystem::path(picked->native));
}

// ---- events ----

bool SetUpDlg::event(QEvent* e) {
    // Every posted event is taken here; only the converter's end is acted on.
    if (e->type() == platform::events::PostedEvent::eventType()) {
        if (static_cast<platform::events::PostedEvent*>(e)->number() == kConverterEnded) autoConvert_->converterEnded();
        return true;
    }
    return QWidget::event(e);
}

void SetUpDlg::closeEvent(QCloseEvent* e) {
    // The main form is told before the window closes.
    windows_.main().setUpClosed();
    QWidget::closeEvent(e);
}

bool SetUpDlg::eventFilter(QObject* watched, QEvent* e) {
    // A press on a path field selects its text and makes it the browse key's target.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The press aims the browse key at this field; selecting on release keeps the selection the
    // press would clear.
    if (edit && e->type() == QEvent::MouseButtonPress) BrowseTarget = edit->property("browseTarget").toString().toStdString();
    if (edit && e->type() == QEvent::MouseButtonRelease) edit->selectAll();
    // False: the field still gets every event.
    return false;
}

}  // namespace jukebox
