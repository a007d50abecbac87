/*
 * A modal dialog whose answer is a short string: "0" or "1" for the two lists' folders, or
 * whatever the chooseOther callback returns for another folder. CANS rejects the dialog and leaves
 * the answer empty. choose fills both folder panels, clears the answer, runs exec and returns the
 * answer, so each call starts from empty and a close without a choice gives an empty string.
 */
#include "jukebox/windows/sel_cnv_dlg.h"

#include "jukebox/windows/window_style.h"

#include <QLabel>
#include <QPushButton>

namespace jukebox {

namespace {

constexpr Hint kSelCnvHints[] = {
    {"CansBitBtn", "コンバートを中止する"},
};

// A sunken panel across the dialog's width, placed at height `y`, that shows one list's folder.
QLabel* folderPanel(const char* name, QWidget* parent, int y) {
    auto* p = new QLabel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setGeometry(8, y, 304, 22);
    return p;
}

}  // namespace

SelCnvDlg::SelCnvDlg(std::function<std::string()> chooseOther, QWidget* parent)
    : QDialog(parent), chooseOther_(std::move(chooseOther)) {
    setObjectName(QStringLiteral("SelCnvDlg"));
    setWindowTitle(QStringLiteral("コンバート先フォルダの指定"));
    setModal(true);
    list0_ = makeKey("List0BitBtn", QStringLiteral("List0 Folder Select"), this, 8, 8, 160, 26);
    dir0Panel_ = folderPanel("Dir0Panel", this, 38);
    QPushButton* list1 = makeKey("List1BitBtn", QStringLiteral("List1 Folder Select"), this, 8, 68, 160, 26);
    dir1Panel_ = folderPanel("Dir1Panel", this, 98);
    QPushButton* other = makeKey("OtherBitBtn", QStringLiteral("Other Folders"), this, 8, 132, 160, 26);
    QPushButton* cans = makeKey("CansBitBtn", QStringLiteral("CANS"), this, 238, 132, 74, 26);
    setFixedSize(320, 166);

    connect(list0_, &QPushButton::clicked, this, [this] {
        ChosenFolder = "0";
        accept();
    });
    connect(list1, &QPushButton::clicked, this, [this] {
        ChosenFolder = "1";
        accept();
    });
    connect(other, &QPushButton::clicked, this, [this] {
        // Without a callback the answer is empty. The dialog accepts either way, so an empty
        // answer from the chooser reads the same as a cancel.
        ChosenFolder = chooseOther_ ? chooseOther_() : std::string{};
        accept();
    });
    connect(cans, &QPushButton::clicked, this, [this] { reject(); });
    closeByEscape(this, cans);
}

std::string SelCnvDlg::choose(const QString& list0Shown, const QString& list1Shown) {
    // The leading space keeps each folder's text clear of the panel's frame.
    dir0Panel_->setText(QStringLiteral(" ") + list0Shown);
    dir1Panel_->setText(QStringLiteral(" ") + list1Shown);
    ChosenFolder.clear();
    list0_->setFocus();  // each time on the first key, whichever was pressed last
    exec();  // CANS and the close box leave it empty
    return ChosenFolder;
}

void SelCnvDlg::setHintsShown(bool on) { applyHints(this, kSelCnvHints, on); }

}  // namespace jukebox
