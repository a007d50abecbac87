/*
 * Modal dialog for choosing artists: the left list shows the artists picker_ offers, the middle
 * one those picked, and the right one a scanned artist's songs. pickArtists opens picker_ over
 * folders_, fills the lists, runs the dialog and returns the order OK built, or nothing when the
 * dialog ends any other way. Get and Put ask picker_ to move one row and then refill both lists
 * from it, so the widgets only mirror picker_.
 */
#include "jukebox/windows/arts_dlg.h"

#include "jukebox/windows/main_form.h"
#include "jukebox/windows/window_style.h"
#include "platform/text/cp932.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace jukebox {

namespace {

inline constexpr std::string_view kSearchArtistsNotice = ".. Search Artists";

constexpr Hint kArtsHints[] = {
    {"GetBitBtn", "選択する"},
    {"PutBitBtn", "選択解除する"},
    {"ScanBitBtn", "アーチストの曲データを表示する"},
    {"OkBitBtn", "決定する"},
    {"CansBitBtn", "なにもしないで閉じる"},
};

}  // namespace

ArtsDlg::ArtsDlg(MainForm& main, Folders folders, QWidget* parent)
    : QDialog(parent), main_(main), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("ArtsDlg"));
    setWindowTitle(QStringLiteral("アーチストの選択"));
    setModal(true);
    // Each column is a caption at y 6 above a 150-wide list at y 24.
    auto column = [this](const char* name, const char* caption, int x) {
        auto* title = new QLabel(QString::fromLatin1(caption), this);
        title->setGeometry(x, 6, 150, 16);
        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setGeometry(x, 24, 150, 220);
        return list;
    };
    artistList_ = column("ArtistListBox", "ARTIST LIST", 8);
    pickUpList_ = column("PickUpListBox", "PICKUP LIST", 200);
    dataList_ = column("DataListBox", "MIDI_DATA LIST", 358);
    QPushButton* get = makeKey("GetBitBtn", QStringLiteral("→"), this, 164, 90, 30, 26);
    QPushButton* put = makeKey("PutBitBtn", QStringLiteral("←"), this, 164, 124, 30, 26);
    QPushButton* scan = makeKey("ScanBitBtn", QStringLiteral("DATA SCAN"), this, 8, 252, 150, 26);
    QPushButton* ok = makeKey("OkBitBtn", QStringLiteral("OK"), this, 358, 252, 72, 26);
    QPushButton* cans = makeKey("CansBitBtn", QStringLiteral("CANS"), this, 436, 252, 72, 26);
    setFixedSize(516, 286);

    // Double-clicking a row does the same as the arrow button for its list.
    connect(get, &QPushButton::clicked, this, [this] { GetBitBtnClick(); });
    connect(artistList_, &QListWidget::itemDoubleClicked, this, [this] { GetBitBtnClick(); });
    connect(put, &QPushButton::clicked, this, [this] { PutBitBtnClick(); });
    connect(pickUpList_, &QListWidget::itemDoubleClicked, this, [this] { PutBitBtnClick(); });
    connect(scan, &QPushButton::clicked, this, [this] { ScanBitBtnClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connect(cans, &QPushButton::clicked, this, [this] { CansBitBtnClick(); });
    closeByEscape(this, cans);

    const Settings& s = main_.settings();
    // Hints are shown only when USEHNT2 is exactly 1.
    setHintsShown(s.USEHNT2 == 1);
    setListFont(listFont(s.USEFONT, s.FONTSIZ));
}

void ArtsDlg::setHintsShown(bool on) { applyHints(this, kArtsHints, on); }

void ArtsDlg::setListFont(const QFont& font) {
    for (QListWidget* list : {artistList_, pickUpList_, dataList_}) list->setFont(font);
}

void ArtsDlg::fill(QListWidget* list, const std::vector<std::string>& lines) {
    // Lines are CP932 bytes converted to UTF-8 for display. Clearing first makes a refill replace
    // the rows rather than add to them.
    list->clear();
    for (const std::string& line : lines) list->addItem(QString::fromStdString(platform::text::toUtf8(line)));
}

std::optional<PlayOrder> ArtsDlg::pickArtists() {
    // The notice goes up before picker_ opens. The wait cursor ends with its block, so it is gone
    // before any error is shown.
    main_.showStatusLine(std::string(kSearchArtistsNotice), StatusKind::Notice);
    std::vector<std::string> reports;
    {
        platform::ui::WaitCursor wait;
        reports = picker_.open(folders_);
    }
    for (const std::string& report : reports)
        if (main_.showError) main_.showError(QString::fromStdString(report));
    fill(artistList_, picker_.artists());
    fill(pickUpList_, picker_.picked());
    dataList_->clear();
    // Cleared before exec so that a run ended any way but OK returns nothing rather than an
    // earlier order.
    answer_.reset();
    exec();
    return std::move(answer_);
}

void ArtsDlg::GetBitBtnClick() {
    // With no selection currentRow is -1, which the cast turns into the largest size_t. Both lists
    // are refilled only when get's result tests true.
    if (picker_.get(static_cast<std::size_t>(artistList_->currentRow()))) {
        fill(artistList_, picker_.artists());
        fill(pickUpList_, picker_.picked());
    }
}

void ArtsDlg::PutBitBtnClick() {
    if (picker_.put(static_cast<std::size_t>(pickUpList_->currentRow()))) {
        fill(artistList_, picker_.artists());
        fill(pickUpList_, picker_.picked());
    }
}

void ArtsDlg::ScanBitBtnClick() {
    const int row = artistList_->currentRow();
    // Unlike Get and Put, a missing selection is caught here before the cast.
    if (row < 0) return;
    platform::ui::WaitCursor wait;
    fill(dataList_, picker_.songsOf(static_cast<std::size_t>(row)));
}

void ArtsDlg::OkBitBtnClick() {
    {
        platform::ui::WaitCursor wait;
        // Seeded from the clock on each OK and handed to order along with RNDMODE. The wait
        // cursor's block ends before accept closes the dialog.
        SeededRandom random = SeededRandom::fromClock();
        answer_ = picker_.order(main_.settings().RNDMODE, random);
    }
    accept();
}

void ArtsDlg::CansBitBtnClick() {
    // The empty text replaces the search notice that pickArtists put up; the OK path leaves that
    // notice in place.
    main_.showStatusLine({}, StatusKind::Notice);
    answer_.reset();
    reject();
}

}  // namespace jukebox
