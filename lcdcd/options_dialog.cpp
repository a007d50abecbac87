/*
 * Builds the seven-tab Options dialog and holds the user's edits until OK or the save button. The
 * constructor calls the page builders in tab order. Each builder reads the Deck's state and
 * settings once and keeps its widgets in members, while edits go to working copies (fonts_,
 * programmes_, colours_, loaded_) rather than to the Deck. printSample ties the title boxes to the
 * font page's sample line, and showRole and componentMoved keep the colour bars, values and swatch
 * in step. ok() checks the titles with storedTitles, then gathers every control through choices()
 * and hands them to Deck::optionsOk; the save button sends the same choices to Deck::writeCurr.
 */
#include "lcdcd/options_dialog.h"

#include "lcdcd/key_pictures.h"
#include "lcdcd/panels.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dialogs.h"
#include "platform/text/cp932.h"
#include "platform/ui/scroll_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qxcd {

namespace {

// The dialog's size in twips.
constexpr int kOptionsWidth = 8235;
// Both sizes are converted by pixels() for the dialog's fixed size.
constexpr int kOptionsHeight = 4425;

using platform::text::toCp932;
using platform::text::toUtf8;

// Titles are held in CP932; Qt widgets take them as UTF-8.
QString fromCp932(std::string_view s) { return QString::fromStdString(toUtf8(s)); }

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* b = named(new QPushButton(QString::fromUtf8(text), parent), name);
    // Enter in a text box moves between lines; it must not press OK. Return on a key with the
    // focus presses that key.
    b->setAutoDefault(false);
    platform::ui::takeReturn(b);
    return b;
}

// "(05)" + title: the programme editors' lines; "(05) " + title: the title list's.
QString trackLine(int n, const QString& title, bool spaced) {
    // n is padded to two digits: track 5 titled X gives "(05)X", or "(05) X" when spaced.
    // lineTitle relies on the spaced form's five-character prefix.
    return QStringLiteral("(%1)").arg(n, 2, 10, QLatin1Char('0')) + (spaced ? QStringLiteral(" ") : QString()) + title;
}

// Column puts one button on each row; Pairs gives the first button a full row and sets the rest
// two to a row.
enum class Arrange { Column, Pairs };

// An option group of radio buttons with ids 0.., laid out in a frame: one under the other, or
// (to fit the dialog's width) the first on its own line and the others two to a line.
QButtonGroup* optionGroup(QGroupBox* frame, const char* name, std::initializer_list<const char*> captions,
                          Arrange arrange = Arrange::Column) {
    auto* group = new QButtonGroup(frame);
    group->setObjectName(QString::fromLatin1(name));
    auto* lay = new QGridLayout(frame);
    int id = 0;
    for (const char* c : captions) {
        auto* r = new QRadioButton(QString::fromUtf8(c), frame);
        r->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(id));
        if (arrange == Arrange::Column) lay->addWidget(r, id, 0);
        else if (id == 0) lay->addWidget(r, 0, 0, 1, 2);
        else lay->addWidget(r, (id + 1) / 2, (id + 1) % 2);
        // A button's id is its position in captions, which is also the stored option value.
        group->addButton(r, id++);
    }
    return group;
}

void checkIn(QButtonGroup* group, int id) {
    // An id with no button leaves the group as it is.
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

// Whether the family has a face that is bold (or italic) as asked.
bool fontAllows(const QString& family, bool bold, bool italic) {
    for (const QString& style : QFontDatabase::styles(family)) {
        // A style counts as bold from QFont::Bold upward. When neither bold nor italic is asked,
        // any style passes; a family with no styles never passes.
        const bool b = QFontDatabase::weight(family, style) >= QFont::Bold;
        const bool i = QFontDatabase::italic(family, style);
        if ((!bold || b) && (!italic || i)) return true;
    }
    return false;
}

// Indexed by colour role, in the same order as roleColours.
constexpr std::array<const char*, kColourRoles> kRoleCaptions{
    "7SEG点灯", "インジケータ点灯", "インジケータ消灯", "ﾀﾞｲﾚｸﾄ･ﾎﾞﾀﾝ点灯", "ﾀﾞｲﾚｸﾄ･ﾎﾞﾀﾝ文字", "タイトル文字", "パネル"};
constexpr std::array<const char*, kColourPresets> kPresetCaptions{"Default", "モノトーン", "水色", "青色"};

}  // namespace

OptionsDialog::OptionsDialog(Deck& deck, const platform::mci::AuxDeviceList* aux,
                             std::function<std::optional<WindowPosition>()> position, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      deck_(deck),
      position_(std::move(position)) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("QXCD32 OPTIONS"));
    setModal(true);
    const CdPlayerState& st = deck_.state();
    // Clamping keeps every page's track loops within 0..kMaxTracks.
    tracks_ = std::clamp<int>(st.List_Count[0], 0, kMaxTracks);
    // A working copy: font edits reach the Deck only through OK.
    fonts_ = deck_.settings().fonts;

    // The pages are built in tab order. printSample needs title_ and list_ from the titles page,
    // and volumes_ must exist before the device loop below fills it.
    tabs_ = named(new QTabWidget(this), "TabStrip1");
    tabs_->addTab(titlesPage(), QStringLiteral("ＣＤ登録"));
    tabs_->addTab(fontsPage(), QStringLiteral("ＦＯＮＴ設定"));
    tabs_->addTab(volumePage(), QStringLiteral("VOLUME選択"));
    tabs_->addTab(programmePage(1), QStringLiteral("PROG-1登録"));
    tabs_->addTab(programmePage(2), QStringLiteral("PROG-2登録"));
    tabs_->addTab(coloursPage(), QStringLiteral("色の設定"));
    tabs_->addTab(settingsPage(), QStringLiteral("QXCD32"));
    // Each page is named by its tab index.
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setObjectName(QStringLiteral("Opt1_%1").arg(i));
    // Tab 1 is the font page; its sample is redrawn on entry so that titles edited meanwhile show.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) printSample();
    });

    auto* okKey = button("OK", "Command1", this);
    auto* cancelKey = button("CANCEL", "Command2", this);
    connect(okKey, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelKey, &QPushButton::clicked, this, [this] { reject(); });
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(okKey);
    keys->addWidget(cancelKey);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs_);
    lay->addLayout(keys);
    // One size for every page, with a fixed border. The pages hold what the form held in its
    // 9-point font, so they are laid out as tightly.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    // findChildren searches the whole tree, so every page's layouts get the same margins and
    // spacing.
    for (QLayout* l : findChildren<QLayout*>()) {
        l->setContentsMargins(2, 2, 2, 2);
        l->setSpacing(1);
    }
    setFixedSize(pixels(kOptionsWidth), pixels(kOptionsHeight));

    // The volume page: a line for each device whose capabilities can be read, keeping its id.
    if (aux) {
        // Device ids run from 0 to auxGetNumDevs()-1. A device whose caps call fails gets no line,
        // so a row number need not equal its id.
        for (std::uint32_t id = 0; id < aux->auxGetNumDevs(); ++id) {
            platform::mci::AuxCaps caps;
            if (aux->auxGetDevCaps(id, caps) != platform::mci::MMSYSERR_NOERROR) continue;
            // The product name is cut at its first NUL; when there is none, substr keeps the whole
            // name.
            auto* item = new QListWidgetItem(QString::fromStdString(caps.productName.substr(0, caps.productName.find('\0'))), volumes_);
            item->setData(Qt::UserRole, static_cast<int>(id));
            // The device in use is preselected. choices() reports a device only while its line is
            // selected.
            if (static_cast<std::int32_t>(id) == st.Aux_Device) volumes_->setCurrentItem(item);
        }
    }
    tabs_->setCurrentIndex(0);
    // The sample is drawn once all pages exist; earlier calls made while the pages were built
    // return early.
    printSample();
}

QWidget* OptionsDialog::titlesPage() {
    const CdPlayerState& st = deck_.state();
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // loaded_ keeps the titles' bytes as loaded, so storedTitles and printSample can keep a title
    // the user left unchanged.
    loaded_.disc = st.Disc_Title;
    for (int n = 1; n <= tracks_; ++n) loaded_.tracks.push_back(st.Track_Title[static_cast<std::size_t>(n)]);
    title_ = named(new QLineEdit(fromCp932(loaded_.disc), page), "T_Title");
    index_ = named(new QLineEdit(page), "T_Index");
    trackBar_ = named(platform::ui::keyboardBar(new QScrollBar(Qt::Vertical, page)), "VScroll1");
    // The top of the range is at least 1, so a disc with no tracks still gives the bar a valid
    // range.
    trackBar_->setRange(1, std::max(tracks_, 1));
    list_ = named(new QListWidget(page), "L_List");
    for (const std::string& t : loaded_.tracks) list_->addItem(trackLine(list_->count() + 1, fromCp932(t), true));
    grid->addWidget(new QLabel(QStringLiteral("TITLE"), page), 0, 0);
    grid->addWidget(title_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("INDEX"), page), 1, 0);
    grid->addWidget(index_, 1, 1);
    grid->addWidget(trackBar_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("LIST"), page), 2, 0, Qt::AlignTop);
    grid->addWidget(list_, 2, 1, 1, 2);

    // Return in the disc title box moves on to the track title box.
    connect(title_, &QLineEdit::returnPressed, this, [this] { index_->setFocus(); });
    connect(title_, &QLineEdit::textChanged, this, [this] { printSample(); });
    // textEdited fires only for typing, not for the setText in selectLine, so moving between lines
    // does not rewrite a list line.
    connect(index_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QListWidgetItem* item = list_->item(line_ - 1)) item->setText(trackLine(line_, text, true));
        printSample();
    });
    connect(index_, &QLineEdit::returnPressed, this, [this] {
        // Return steps to the next track and stays on the last one.
        if (line_ > 0 && line_ < tracks_) selectLine(line_ + 1);
    });
    connect(trackBar_, &QScrollBar::valueChanged, this, [this](int n) { selectLine(n); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 arrives when the list has no current item, and is ignored.
        if (row >= 0) selectLine(row + 1);
    });
    // When there are tracks, the first line starts selected, so the index box shows track 1.
    if (tracks_ > 0) selectLine(1);
    return page;
}

void OptionsDialog::selectLine(int n) {
    // Numbers outside 1..tracks_ are ignored, and line_ keeps its value.
    if (n < 1 || n > tracks_) return;
    line_ = n;
    // Signals are blocked so that setting the list and the bar does not call selectLine again
    // through their own handlers.
    const QSignalBlocker a(list_), b(trackBar_);
    list_->setCurrentRow(n - 1);
    trackBar_->setValue(n);
    index_->setText(lineTitle(n));
}

QString OptionsDialog::lineTitle(int n) const {
    const QListWidgetItem* item = list_->item(n - 1);
    // mid(5) drops the "(05) " prefix that trackLine adds; a missing line gives an empty title.
    return item ? item->text().mid(5) : QString();
}

std::vector<std::string> OptionsDialog::lineTitles() const {
    std::vector<std::string> out;
    // The titles come out in UTF-8, track 1 first, as storedTitles expects.
    for (int n = 1; n <= tracks_; ++n) out.push_back(lineTitle(n).toStdString());
    return out;
}

QWidget* OptionsDialog::fontsPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QStringList families = QFontDatabase::families();
    families.sort();
    const char* columns[2] = {"1Byte", "2Byte"};
    for (int set = 0; set < 2; ++set) {
        // Set 0 edits fonts_.e (the 1Byte column) and set 1 edits fonts_.j (the 2Byte column).
        FontSet& f = set == 0 ? fonts_.e : fonts_.j;
        const QString digit = QString::number(set + 1);
        auto* names = new QListWidget(page);
        names->setObjectName(QStringLiteral("L_%1FontName").arg(digit));
        names->addItems(families);
        auto* sizes = new QComboBox(page);
        sizes->setObjectName(QStringLiteral("C_%1FontSize").arg(digit));
        for (int s = 8; s <= 32; ++s) sizes->addItem(QString::number(s));
        bold_[set] = new QCheckBox(QStringLiteral("Bold"), page);
        bold_[set]->setObjectName(QStringLiteral("Ch_%1FontBold").arg(digit));
        italic_[set] = new QCheckBox(QStringLiteral("Italic"), page);
        italic_[set]->setObjectName(QStringLiteral("Ch_%1FontItalic").arg(digit));
        base_[set] = platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, page));
        base_[set]->setObjectName(QStringLiteral("VS_Font%1Base").arg(digit));
        // The base line offset runs from -100 to 100 in steps of 5.
        base_[set]->setRange(-100, 100);
        base_[set]->setSingleStep(5);
        base_[set]->setPageStep(5);
        fontNames_[set] = names;
        fontSizes_[set] = sizes;

        bold_[set]->setChecked(f.bold != 0);
        italic_[set]->setChecked(f.italic != 0);
        base_[set]->setValue(f.base);
        // The record's font, else the list's first, which then becomes the record's.
        const auto found = names->findItems(fromCp932(f.name), Qt::MatchExactly);
        if (!found.isEmpty()) names->setCurrentItem(found.first());
        else if (names->count() > 0) {
            names->setCurrentRow(0);
            // The fallback is written into the working copy, so OK stores a family that is on the
            // system.
            f.name = toCp932(names->item(0)->text().toStdString());
        }
        const int at = sizes->findText(QString::number(f.size));
        // A size outside 8..32 falls back to 24, and the record then takes the shown size.
        sizes->setCurrentIndex(at >= 0 ? at : sizes->findText(QStringLiteral("24")));
        f.size = static_cast<std::int16_t>(sizes->currentText().toInt());

        const int col = set == 0 ? 2 : 1;  // "2Byte" on the left
        grid->addWidget(new QLabel(QString::fromLatin1(columns[set]), page), 0, col);
        grid->addWidget(names, 1, col);
        grid->addWidget(sizes, 2, col);
        grid->addWidget(bold_[set], 3, col);
        grid->addWidget(italic_[set], 4, col);
        grid->addWidget(base_[set], 5, col);

        // The handlers are connected after the initial values are set, so filling the controls
        // neither changes fonts_ nor prints the sample.
        connect(names, &QListWidget::currentRowChanged, this, [this, set] { fontChosen(set); });
        connect(sizes, &QComboBox::currentIndexChanged, this, [this, set] {
            (set == 0 ? fonts_.e : fonts_.j).size = static_cast<std::int16_t>(fontSizes_[set]->currentText().toInt());
            printSample();
        });
        // styleClicked checks each click against the family's faces and may clear the box again.
        connect(bold_[set], &QCheckBox::clicked, this, [this, set] { styleClicked(set, false); });
        connect(italic_[set], &QCheckBox::clicked, this, [this, set] { styleClicked(set, true); });
        connect(base_[set], &QScrollBar::valueChanged, this, [this, set](int v) {
            (set == 0 ? fonts_.e : fonts_.j).base = static_cast<std::int16_t>(v);
            printSample();
        });
    }
    grid->addWidget(new QLabel(QStringLiteral("FONT NAME"), page), 1, 0, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("FONT SIZE"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("FONT BASE LINE"), page), 5, 0);
    sampleChoice_ = named(platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, page)), "Sample_Ch");
    sampleChoice_->setRange(0, tracks_);
    connect(sampleChoice_, &QScrollBar::valueChanged, this, [this] { printSample(); });
    sample_ = named(new TitleLine(page), "P_Sample");
    grid->addWidget(new QLabel(QStringLiteral("SAMPLE"), page), 7, 0);
    grid->addWidget(sampleChoice_, 7, 1, 1, 2);
    grid->addWidget(sample_, 8, 0, 1, 3);
    return page;
}

void OptionsDialog::fontChosen(int set) {
    FontSet& f = set == 0 ? fonts_.e : fonts_.j;
    // The family's name goes into the working copy in CP932, the form the settings hold.
    if (const QListWidgetItem* item = fontNames_[set]->currentItem()) f.name = toCp932(item->text().toStdString());
    // Both style boxes are rechecked against the new family, which clears any style it has no face
    // for.
    styleClicked(set, false);
    styleClicked(set, true);
}

void OptionsDialog::styleClicked(int set, bool italic) {
    FontSet& f = set == 0 ? fonts_.e : fonts_.j;
    QCheckBox* box = italic ? italic_[set] : bold_[set];
    const QString family = fromCp932(f.name);
    // Bold asks for a bold face and italic for an italic one. Checking Bold on a family with no
    // bold face clears the box again and stores 0.
    const bool on = box->isChecked() && fontAllows(family, !italic, italic);
    box->setChecked(on);
    (italic ? f.italic : f.bold) = on ? -1 : 0;
    printSample();
}

void OptionsDialog::printSample() {
    // Calls made during construction, before the sample exists, do nothing. sample_ is created
    // after the font lists, so once it exists fontNames_ is filled.
    if (!sample_ || !sampleChoice_) return;
    for (int set = 0; set < 2; ++set)
        if (!fontNames_[set]->currentItem() || fontSizes_[set]->currentIndex() < 0) return;
    // Print_Sample: black box, white text.
    Settings look;
    look.PANEL = rgb(0, 0, 0);
    look.TITON = rgb(255, 255, 255);
    // Sample choice 0 is the disc title; choice n is track n's line.
    const int n = sampleChoice_->value();
    const std::string text = (n == 0 ? title_->text() : lineTitle(n)).toStdString();
    // The bytes OK would store, so that a title left as loaded shows as it will show on the panel.
    const auto line = static_cast<std::size_t>(n - 1);
    // For n = 0 the ternary picks the disc title before line is used. A track past the loaded list
    // compares against an empty string.
    const std::string loaded = n == 0 ? loaded_.disc : line < loaded_.tracks.size() ? loaded_.tracks[line] : std::string();
    // If editedToCp932 gives no value, a plain CP932 conversion is printed instead.
    sample_->print(platform::text::editedToCp932(loaded, text).value_or(toCp932(text)), fonts_, look);
}

QWidget* OptionsDialog::volumePage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(new QLabel(QStringLiteral("VOLUME"), page));
    // Filled by the constructor from the device list; it stays empty when there is no list.
    volumes_ = named(new QListWidget(page), "L_Vol");
    lay->addWidget(volumes_);
    return page;
}

QWidget* OptionsDialog::programmePage(int p) {
    const CdPlayerState& st = deck_.state();
    // Programme p, which is 1 or 2, uses slot p-1 of every per-programme member.
    const auto i = static_cast<std::size_t>(p - 1);
    const QString digit = QString::number(p);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    tracksList_[i] = new QListWidget(page);
    tracksList_[i]->setObjectName(QStringLiteral("L_sel%1").arg(digit));
    for (int n = 1; n <= tracks_; ++n) tracksList_[i]->addItem(trackLine(n, fromCp932(st.Track_Title[static_cast<std::size_t>(n)]), false));
    entries_[i] = new QListWidget(page);
    entries_[i]->setObjectName(QStringLiteral("L_up%1").arg(digit));
    // The working list starts from the stored programme: column p of List_Track, with entries
    // counted from 1 and the count clamped.
    for (int e = 1; e <= std::clamp<int>(st.List_Count[static_cast<std::size_t>(p)], 0, kMaxTracks); ++e)
        programmes_[i].push_back(st.List_Track[static_cast<std::size_t>(e)][static_cast<std::size_t>(p)]);
    counts_[i] = new QLabel(page);
    counts_[i]->setObjectName(QStringLiteral("L_Count%1").arg(digit));

    const auto selected = [this, i]() -> std::optional<int> {
        // The selected entry row is where additions insert and what removal deletes. With no
        // selection, additions append and removal does nothing.
        const int row = entries_[i]->currentRow();
        return row >= 0 ? std::optional<int>(row) : std::nullopt;
    };
    auto* add = button("追加", "", page);
    auto* addAll = button("全追加", "", page);
    auto* remove = button("削除", "", page);
    auto* clear = button("全削除", "", page);
    add->setObjectName(QStringLiteral("C_Add%1").arg(digit));
    addAll->setObjectName(QStringLiteral("C_AddAll%1").arg(digit));
    remove->setObjectName(QStringLiteral("C_Del%1").arg(digit));
    clear->setObjectName(QStringLiteral("C_DelAll%1").arg(digit));
    const auto addOne = [this, i, p, selected] {
        // The track number is the row in the track list plus one.
        const int row = tracksList_[i]->currentRow();
        if (row < 0) return;
        // A full programme stays unchanged and is not redrawn.
        if (addEntry(programmes_[i], row + 1, selected())) showProgramme(p);
    };
    const auto removeOne = [this, i, p, selected] {
        if (const auto at = selected()) {
            programmes_[i].erase(programmes_[i].begin() + *at);
            showProgramme(p);
        }
    };
    connect(add, &QPushButton::clicked, this, addOne);
    // Double-clicking a track adds it as the add button does; double-clicking an entry removes it.
    connect(tracksList_[i], &QListWidget::itemDoubleClicked, this, addOne);
    connect(addAll, &QPushButton::clicked, this, [this, i, p, selected] {
        addAllEntries(programmes_[i], tracks_, selected());
        showProgramme(p);
    });
    connect(remove, &QPushButton::clicked, this, removeOne);
    connect(entries_[i], &QListWidget::itemDoubleClicked, this, removeOne);
    connect(clear, &QPushButton::clicked, this, [this, i, p] {
        programmes_[i].clear();
        showProgramme(p);
    });

    grid->addWidget(new QLabel(QStringLiteral("選択"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("登録"), page), 0, 2);
    grid->addWidget(tracksList_[i], 1, 0, 5, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(addAll, 2, 1);
    grid->addWidget(remove, 3, 1);
    grid->addWidget(clear, 4, 1);
    grid->addWidget(entries_[i], 1, 2, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("登録数"), page), 6, 1);
    grid->addWidget(counts_[i], 6, 2);
    // The entries are listed before the in-force check, so a locked programme still shows its
    // content.
    showProgramme(p);
    // A programme in force cannot be edited.
    if (st.programmeInForce(p))
        for (QWidget* w : std::initializer_list<QWidget*>{tracksList_[i], entries_[i], add, addAll, remove, clear}) w->setEnabled(false);
    return page;
}

void OptionsDialog::showProgramme(int p) {
    const auto i = static_cast<std::size_t>(p - 1);
    const CdPlayerState& st = deck_.state();
    // The current row is kept across the rebuild when it still exists, so repeated adds keep
    // inserting at the same place.
    const int row = entries_[i]->currentRow();
    entries_[i]->clear();
    for (const int t : programmes_[i])
        entries_[i]->addItem(trackLine(t, t >= 1 && t <= kMaxTracks ? fromCp932(st.Track_Title[static_cast<std::size_t>(t)]) : QString(), false));
    if (row >= 0 && row < entries_[i]->count()) entries_[i]->setCurrentRow(row);
    counts_[i]->setText(QString::number(programmes_[i].size()));
}

QWidget* OptionsDialog::coloursPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // A working copy of all seven role colours; edits and presets change only this copy until OK.
    colours_ = roleColours(deck_.settings());
    auto* note = new QLabel(QStringLiteral("色の設定はＳＴＯＰ時のみ設定可能です"), page);
    grid->addWidget(note, 0, 0, 1, 3);
    auto* frame = new QGroupBox(QStringLiteral("項目"), page);
    auto* frameLay = new QVBoxLayout(frame);
    roles_ = new QButtonGroup(frame);
    for (int r = 0; r < kColourRoles; ++r) {
        auto* b = new QRadioButton(QString::fromUtf8(kRoleCaptions[static_cast<std::size_t>(r)]), frame);
        b->setObjectName(QStringLiteral("Option1_%1").arg(r));
        roles_->addButton(b, r);
        frameLay->addWidget(b);
    }
    roles_->button(0)->setChecked(true);
    // Choosing a role loads that role's colour into the bars.
    connect(roles_, &QButtonGroup::idClicked, this, [this](int r) {
        role_ = r;
        showRole();
    });
    grid->addWidget(frame, 1, 0, 4, 1);
    const char* names[3] = {"H_Red", "H_Green", "H_Blue"};
    const char* captions[3] = {"RED", "GREEN", "BLUE"};
    for (int c = 0; c < 3; ++c) {
        auto* bar = named(platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, page)), names[c]);
        bar->setRange(0, 255);
        bar->setPageStep(16);
        bar->setMinimumWidth(200);
        auto* caption = new QLabel(QString::fromLatin1(captions[c]), page);
        auto* value = new QLabel(page);
        value->setObjectName(QStringLiteral("%1_Value").arg(QString::fromLatin1(names[c])));
        components_[static_cast<std::size_t>(c)] = bar;
        componentValues_[static_cast<std::size_t>(c)] = value;
        grid->addWidget(caption, 1 + c, 1);
        grid->addWidget(bar, 1 + c, 2);
        grid->addWidget(value, 1 + c, 3);
        // Any bar move rewrites the chosen role's colour from all three bars.
        connect(bar, &QScrollBar::valueChanged, this, [this] { componentMoved(); });
    }
    swatch_ = named(new QLabel(page), "L_Sampl");
    swatch_->setFixedSize(60, 24);
    swatch_->setAutoFillBackground(true);
    grid->addWidget(named(new QLabel(QStringLiteral("SAMPLE"), page), "L_SamplCaption"), 4, 1);
    grid->addWidget(swatch_, 4, 2);
    auto* presets = new QHBoxLayout;
    for (int k = 0; k < kColourPresets; ++k) {
        auto* b = button(kPresetCaptions[static_cast<std::size_t>(k)], "", page);
        b->setObjectName(QStringLiteral("C_Preset%1").arg(k));
        connect(b, &QPushButton::clicked, this, [this, k] {
            // A preset replaces all seven colours; the bars then show the chosen role's new
            // colour.
            colours_ = colourPresets()[static_cast<std::size_t>(k)];
            showRole();
        });
        presets->addWidget(b);
    }
    grid->addLayout(presets, 5, 0, 1, 4);
    showRole();
    // Colours are set only while stopped, as the note says; otherwise all else on the page is off.
    if (deck_.state().Play_State != 0)
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != note) w->setEnabled(false);
    return page;
}

void OptionsDialog::showRole() {
    // colorToRgb splits the stored colour into the three bar values.
    const Components c = colorToRgb(colours_[static_cast<std::size_t>(role_)]);
    const int values[3] = {c.r, c.g, c.b};
    for (std::size_t k = 0; k < 3; ++k) {
        // Signals are blocked so that componentMoved, called below, rewrites the colour once from
        // all three new values rather than after each bar.
        const QSignalBlocker quiet(components_[k]);
        components_[k]->setValue(values[k]);
    }
    componentMoved();
}

void OptionsDialog::componentMoved() {
    const int r = components_[0]->value(), g = components_[1]->value(), b = components_[2]->value();
    // The mix is written back to the current role, so a bar move changes the working colours at
    // once.
    colours_[static_cast<std::size_t>(role_)] = rgb(r, g, b);
    for (std::size_t k = 0; k < 3; ++k) componentValues_[k]->setText(QString::number(components_[k]->value()));
    fillBackground(swatch_, rgb(r, g, b));
}

QWidget* OptionsDialog::settingsPage() {
    const Settings& s = deck_.settings();
    // The page starts from the settings in memory, in the same shape that choices() reads back.
    const OptionsChoices now = currentChoices(deck_.state(), s);
    auto* page = new QWidget;
    auto* lay = new QGridLayout(page);

    auto* general = new QGroupBox(QStringLiteral("共通の設定"), page);
    auto* g = new QGridLayout(general);
    const char* checkCaptions[5] = {"インジゲータを表示する", "ﾀﾞｲﾚｸﾄ･ﾎﾞﾀﾝ曲名表示する", "7SEGの消灯SEGを灰色表示",
                                    "CD挿入後、自動的にPLAYする", "終了時の状態を保存"};
    const char* checkNames[5] = {"Ch_Indicator", "Ch_QBPrint", "Ch_SegOff", "Ch_AutoPlay", "Ch_EndSave"};
    // checks_ follows this order, and choices() reads the same indices.
    const bool checked[5] = {now.indicator, now.qbPrint, now.segOffPr, now.autoPlay, now.endSave};
    for (int k = 0; k < 5; ++k) {
        checks_[static_cast<std::size_t>(k)] = named(new QCheckBox(QString::fromUtf8(checkCaptions[k]), general), checkNames[k]);
        checks_[static_cast<std::size_t>(k)]->setChecked(checked[k]);
        g->addWidget(checks_[static_cast<std::size_t>(k)], k, 0);
    }
    auto* where = new QGroupBox(QStringLiteral("起動時の位置"), general);
    loadPos_ = optionGroup(where, "O_LoadPos", {"終了時の位置", "左上", "右上", "左下", "右下"});
    checkIn(loadPos_, now.loadPos);
    g->addWidget(where, 0, 1, 5, 1);
    auto* save = button("現在の状態を保存", "Command3", general);
    // The save button stores only what writeCurr writes. When position_ is missing or gives
    // nothing, no window position is written.
    connect(save, &QPushButton::clicked, this, [this] { deck_.writeCurr(choices(), position_ ? position_() : std::nullopt); });
    g->addWidget(save, 5, 0);
    auto* note = new QLabel(QStringLiteral("共通の設定は下のOKﾎﾞﾀﾝでは保存されません。現在の状態を保存ﾎﾞﾀﾝを押下してください。\n"
                                           "保存される項目\n共通の設定、ｳｨﾝﾄﾞｳ位置、ｽﾀｲﾙ"),
                            general);
    note->setWordWrap(true);
    g->addWidget(note, 6, 0, 1, 2);
    lay->addWidget(general, 0, 0, 2, 1);

    auto* disc = new QGroupBox(QStringLiteral("CDごとの設定"), page);
    auto* d = new QGridLayout(disc);
    d->addWidget(new QLabel(QStringLiteral("ＣＤ挿入後のｽﾀｲﾙ："), disc), 0, 0);
    style_ = named(new QComboBox(disc), "C_Style");
    // Each entry's data holds its PSTYLE32 value, and the combo index matches styleChoiceIndex.
    for (int i = 0; i < kStyleChoices; ++i) style_->addItem(QString::fromUtf8(styleChoiceCaption(i)), styleChoiceValue(i));
    style_->setCurrentIndex(styleChoiceIndex(s.PSTYLE32));
    d->addWidget(style_, 0, 1);
    auto* play = new QGroupBox(QStringLiteral("CD挿入後の演奏ﾓｰﾄﾞ"), disc);
    playMode_ = optionGroup(play, "O_PlayMode", {"NORMAL", "REPEAT ALL", "RANDOM"}, Arrange::Pairs);
    checkIn(playMode_, now.playMode);
    auto* prog = new QGroupBox(QStringLiteral("CD挿入後のPROGRAMﾓｰﾄﾞ"), disc);
    progMode_ = optionGroup(prog, "O_ProgMode", {"PROGRAMﾓｰﾄﾞにしない", "PROGRAM 1", "PROGRAM 2"}, Arrange::Pairs);
    checkIn(progMode_, now.progMode);
    d->addWidget(play, 1, 0, 1, 2);
    d->addWidget(prog, 2, 0, 1, 2);
    lay->addWidget(disc, 0, 1);

    auto* version = new QGroupBox(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), page);
    auto* v = new QHBoxLayout(version);
    auto* icon = new QLabel(version);
    icon->setPixmap(programIcon().pixmap(32, 32));
    v->addWidget(icon);
    v->addWidget(new QLabel(QStringLiteral("QXCD32 Version 1.04"), version));
    lay->addWidget(version, 1, 1);
    return page;
}

OptionsChoices OptionsDialog::choices() const {
    OptionsChoices c;
    // Titles that pass keep their stored bytes. Otherwise, as on the save button path where titles
    // are not checked first, each is converted plainly.
    if (auto titles = storedTitles(loaded_, title_->text().toStdString(), lineTitles())) {
        c.discTitle = std::move(titles->disc);
        c.trackTitles = std::move(titles->tracks);
    } else {
        c.discTitle = toCp932(title_->text().toStdString());
        for (int n = 1; n <= tracks_; ++n) c.trackTitles.push_back(toCp932(lineTitle(n).toStdString()));
    }
    c.fonts = fonts_;
    // A current item that is not selected counts as no device, which leaves the Deck's device
    // unchanged.
    if (const QListWidgetItem* item = volumes_->currentItem(); item && item->isSelected()) {
        c.volumeDevice = item->data(Qt::UserRole).toInt();
        c.volumeName = item->text().toStdString();
    }
    c.programmes = programmes_;
    c.colours = colours_;
    c.indicator = checks_[0]->isChecked();
    c.qbPrint = checks_[1]->isChecked();
    c.segOffPr = checks_[2]->isChecked();
    c.autoPlay = checks_[3]->isChecked();
    c.endSave = checks_[4]->isChecked();
    // A group with nothing checked reports -1, which is stored as option 0.
    c.loadPos = std::max(loadPos_->checkedId(), 0);
    c.playMode = std::max(playMode_->checkedId(), 0);
    c.progMode = std::max(progMode_->checkedId(), 0);
    // The combo index maps back to its PSTYLE32 value, 255 for the first entry.
    c.pstyle = styleChoiceValue(style_->currentIndex());
    return c;
}

void OptionsDialog::ok() {
    // A title CP932 cannot hold, or too long to read back whole, would be stored changed: say so
    // and show it instead.
    if (const auto titles = storedTitles(loaded_, title_->text().toStdString(), lineTitles()); !titles) {
        // 0 is the disc title; n is track n.
        const int bad = titles.error().title;
        tabs_->setCurrentIndex(0);
        // A failing track is brought into the index box so the message points at it.
        if (bad > 0) selectLine(bad);
        platform::ui::messageBox(this, QString::fromStdString(unstorableTitleMessage(bad, titles.error().why)), QStringLiteral("QXCD32"),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
        (bad == 0 ? title_ : index_)->setFocus();
        // The dialog stays open so the title can be changed.
        return;
    }
    // choices() runs storedTitles again, and now receives the converted titles.
    deck_.optionsOk(choices());
    accept();
}

}  // namespace qxcd
