/*
 * Keeps the list of open song parts, one Entry per score window, and runs the file commands on
 * them. attach creates each window around its document, gives it a view and hooks its close
 * question to queryClose and its end to forget; a destroyed connection also calls forget, so the
 * list drops windows closed by any route. Open, new and save go through OnOpenDocument,
 * OnNewDocument and SaveTo, and failures are reported with ShowMessage. closingWithoutQuestion_ is
 * set only for the length of CloseWithoutQuestion, so a close the caller has already confirmed
 * skips queryClose's question.
 */
#include "composer/app/document_manager.h"

#include "composer/app/child_frame.h"
#include "composer/app/command_line.h"
#include "composer/app/qor_app.h"
#include "composer/app/settings_dialogs.h"
#include "composer/frame/frame_services.h"
#include "composer/document/player.h"
#include "composer/document/file_names.h"
#include "composer/editor/editing_dialogs.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QMdiArea>
#include <QStyle>

#include <algorithm>
#include <system_error>

namespace qor {

namespace ui = platform::ui;

namespace {

// Falls back to the root when the working folder cannot be read, so AbsolutePath always gets a
// base.
std::filesystem::path currentFolder() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path("/") : p;
}

// Equal paths match without touching the disk. Otherwise equivalent compares the files themselves,
// and any error, such as one file being gone, counts as a mismatch.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a == b) return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace

QString PathText(const std::filesystem::path& path) { return ui::toQString(PathShown(path)); }

DocumentManager::DocumentManager(QMdiArea& area, FrameServices& frame, Hooks hooks)
    : area_(area), frame_(frame), hooks_(std::move(hooks)) {}

// Moves the list out first, so a forget reached while frames are deleted finds an empty entries_
// instead of erasing from the vector being walked. Each destroyed connection is cut before its
// delete.
DocumentManager::~DocumentManager() {
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (Entry& e : entries) {
        QObject::disconnect(e.destroyed);
        delete e.frame;
    }
}

// Linear search by document address; null for a document not in the list.
const DocumentManager::Entry* DocumentManager::entryOf(const CQorDoc& doc) const {
    for (const Entry& e : entries_)
        if (&e.frame->GetDocument() == &doc) return &e;
    return nullptr;
}

std::vector<CQorDoc*> DocumentManager::Documents() const {
    std::vector<CQorDoc*> docs;
    for (const Entry& e : entries_) docs.push_back(&e.frame->GetDocument());
    return docs;
}

CQorChildWnd* DocumentManager::FrameOf(const CQorDoc& doc) const {
    const Entry* e = entryOf(doc);
    return e ? e->frame : nullptr;
}

ScoreViewBase* DocumentManager::ViewOf(const CQorDoc& doc) const {
    const Entry* e = entryOf(doc);
    return e ? e->frame->View() : nullptr;
}

CQorDoc* DocumentManager::DocumentOf(const QMdiSubWindow* window) const {
    for (const Entry& e : entries_)
        if (e.frame == window) return &e.frame->GetDocument();
    return nullptr;
}

// A document with a title of its own shows it through PathShown. Otherwise the title stored at
// attach is used ("NONAME<n>" for new parts), or an empty string when the document is not listed.
QString DocumentManager::TitleOf(const CQorDoc& doc) const {
    if (!doc.GetTitle().empty()) return ui::toQString(PathShown(doc.GetTitle()));
    const Entry* e = entryOf(doc);
    return e ? e->title : QString();
}

void DocumentManager::updateTitle(const Entry& e) { e.frame->setWindowTitle(TitleOf(e.frame->GetDocument())); }

// Documents without a path name are skipped, so an untitled new part never matches; an empty query
// never matches.
CQorDoc* DocumentManager::FindOpenDocument(const std::filesystem::path& path) const {
    if (path.empty()) return nullptr;
    for (const Entry& e : entries_) {
        const CQorDoc& doc = e.frame->GetDocument();
        if (!doc.GetPathName().empty() && sameFile(doc.GetPathName(), path)) return &e.frame->GetDocument();
    }
    return nullptr;
}

// The reference is taken before the unique_ptr moves into the window, which then owns the
// document.
CQorDoc* DocumentManager::attach(std::unique_ptr<CQorDoc> doc, const QString& title, Show show) {
    CQorDoc& d = *doc;
    auto* child = new CQorChildWnd(
        std::move(doc), frame_, [this](CQorChildWnd& f) { return queryClose(f); },
        [this](CQorChildWnd& f) { forget(&f); });
    ScoreViewBase* view = factory_ ? factory_(d, frame_, child) : MakePlainScoreView(d, frame_, child);
    child->SetView(view);
    Entry e;
    e.frame = child;
    e.title = title;
    // area_ is the context object, so the connection also ends with the area. The entry is pushed
    // before updateTitle so TitleOf can find its stored title.
    e.destroyed = QObject::connect(child, &QObject::destroyed, &area_, [this, child] { forget(child); });
    entries_.push_back(e);
    area_.addSubWindow(child);
    child->setWindowIcon(area_.window()->windowIcon());
    // A new window takes three quarters of the client area, each one a caption lower and to
    // the right of the one before, as the framework places them.
    if (area_.width() > 200 && area_.height() > 150) {
        // Worked example: an 800 x 600 area with a 20-pixel caption gives a 600 x 450 window, step
        // 24 and room 150/24 = 6. The fourth window (k = 3) goes to (72, 72), and the seventh (k =
        // 6) wraps back to (0, 0). max(1, …) keeps the modulo off zero.
        child->resize(area_.width() * 3 / 4, area_.height() * 3 / 4);
        const int step = child->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
        const int k = static_cast<int>(area_.subWindowList().size()) - 1;
        const int room = std::max(1, std::min(area_.width(), area_.height()) / 4 / step);
        child->move((k % room) * step, (k % room) * step);
    }
    updateTitle(entries_.back());
    if (show == Show::Minimised) {
        child->showMinimized();
    } else {
        child->show();
        area_.setActiveSubWindow(child);
    }
    // Runs only after the view is attached and the window is shown.
    view->OnInitialUpdate();
    return &d;
}

// May be reached twice for one window, by the close callback and by destroyed; the second call
// finds nothing and returns.
void DocumentManager::forget(const CQorChildWnd* frame) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.frame == frame; });
    if (it == entries_.end()) return;
    QObject::disconnect(it->destroyed);
    entries_.erase(it);
}

CQorDoc* DocumentManager::OpenDocumentFile(const std::filesystem::path& given, Show show) {
    // Made absolute first, so a relative and an absolute path to the same file find the same open
    // part.
    const std::filesystem::path path = AbsolutePath(given, currentFolder());
    if (CQorDoc* open = FindOpenDocument(path)) {
        if (CQorChildWnd* f = FrameOf(*open)) {
            if (f->isMinimized()) f->showNormal();
            area_.setActiveSubWindow(f);
        }
        return open;
    }
    auto doc = std::make_unique<CQorDoc>(this);
    // On a failed read the reason is shown and the new document is freed; nothing is attached or
    // added to the recent list.
    if (auto r = doc->OnOpenDocument(path); !r) {
        ShowMessage(r.error().message);
        return nullptr;
    }
    CQorDoc* d = attach(std::move(doc), {}, show);
    if (hooks_.addToRecentFileList) hooks_.addToRecentFileList(path);
    return d;
}

CQorDoc* DocumentManager::NewDocument() {
    auto doc = std::make_unique<CQorDoc>(this);
    if (!doc->OnNewDocument()) return nullptr;
    // Bumped only after OnNewDocument succeeds, so a cancelled new part uses no number. It is
    // never lowered, so numbers are not reused.
    ++untitledCount_;
    return attach(std::move(doc), QString::fromLatin1(kDocName) + QString::number(untitledCount_), Show::Normal);
}

bool DocumentManager::SaveTo(CQorDoc& doc, const std::filesystem::path& path) {
    // Compared before the save, because the document's path name may differ afterwards.
    const bool renamed = doc.GetPathName() != path;
    if (auto r = doc.OnSaveDocument(path); !r) {
        ShowMessage(r.error().message);
        return false;
    }
    // The title is refreshed because a saved part's title can now come from its path.
    if (const Entry* e = entryOf(doc)) updateTitle(*e);
    if (renamed && hooks_.addToRecentFileList) hooks_.addToRecentFileList(path);
    return true;
}

bool DocumentManager::SaveAs(CQorDoc& doc) {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.filters = {{QString::fromUtf8(kFilterName), {QStringLiteral("*.qor")}},
                       {QString::fromUtf8(kAllFilesFilter), {QStringLiteral("*.*")}}};
    request.defaultExtension = QStringLiteral("qor");
    request.mustExist = false;
    // The song's folder may be named in CP932 bytes: the dialog starts there by its bytes, with
    // the song's name preset, and answers the bytes to write to.
    if (doc.GetPathName().empty()) {
        request.fileName = TitleOf(doc);
    } else {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(doc.GetPathName(), ec);
        // If absolute fails, the stored path's own parent is used.
        request.nativeFolder = (ec ? doc.GetPathName() : path).parent_path().native();
        request.fileName = PathText(doc.GetPathName().filename());
        // By its bytes too: a name no code reads shows as stand-ins that name no file.
        request.nativeFileName = doc.GetPathName().filename().native();
    }
    // A cancelled dialog gives false and leaves the document as it was. The answer's native bytes
    // are passed on, so a non-UTF-8 name stays intact.
    auto answer = ui::dialogs().file(FrameOf(doc), request);
    if (!answer) return false;
    return SaveTo(doc, answer->native);
}

bool DocumentManager::Save(CQorDoc& doc) {
    if (doc.GetPathName().empty()) return SaveAs(doc);
    return SaveTo(doc, doc.GetPathName());
}

bool DocumentManager::SaveModified(CQorDoc& doc) {
    // An unmodified part needs no question. Yes returns Save's result, No returns true so the
    // changes are discarded, and Cancel or any other answer returns false.
    if (!doc.IsModified()) return true;
    const QString text = QStringLiteral("%1 への変更を保存しますか?").arg(TitleOf(doc));
    switch (ui::messageBox(FrameOf(doc), text, AppCaption(), ui::MessageButtons::YesNoCancel, ui::MessageIcon::Warning)) {
    case ui::Answer::Yes: return Save(doc);
    case ui::Answer::No: return true;
    default: return false;
    }
}

bool DocumentManager::queryClose(CQorChildWnd& frame) {
    // Set only inside CloseWithoutQuestion. Otherwise both the document's close guard and the save
    // question must pass.
    if (closingWithoutQuestion_) return true;
    CQorDoc& doc = frame.GetDocument();
    return doc.CanCloseFrame() && SaveModified(doc);
}

void DocumentManager::CloseWithoutQuestion(CQorDoc& doc) {
    CQorChildWnd* f = FrameOf(doc);
    if (!f) return;
    // close calls queryClose synchronously through the window's callback; the flag makes it
    // accept, and it is cleared right after.
    closingWithoutQuestion_ = true;
    f->close();
    closingWithoutQuestion_ = false;
}

void DocumentManager::CloseDocument(CQorDoc& doc) {
    // Asks here, then closes without asking, so the user sees the question once.
    if (!doc.CanCloseFrame() || !SaveModified(doc)) return;
    CloseWithoutQuestion(doc);
}

void DocumentManager::UpdateAllViews(CQorDoc& doc) {
    if (ScoreViewBase* v = ViewOf(doc)) v->OnUpdate(0);
}

void DocumentManager::ShowMessage(std::string_view utf8) {
    ui::messageBox(area_.window(), ui::toQString(utf8), AppCaption());
}

// The dialog's code narrowed to 16 bits, or nullopt when it is not accepted.
std::optional<std::uint16_t> DocumentManager::AskSongKind(std::uint16_t initial) {
    CFileTypeDlg dialog(area_.window(), initial);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return static_cast<std::uint16_t>(dialog.Code());
}

std::optional<SignatureChoice> DocumentManager::AskKeySignature(std::uint16_t code) {
    CKeySignatureDlg dialog(area_.window(), code);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SignatureChoice{static_cast<std::uint16_t>(dialog.Code()), dialog.AllTracks()};
}

std::optional<SignatureChoice> DocumentManager::AskTimeSignature(std::uint16_t code) {
    CTimeSignatureDlg dialog(area_.window(), code);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SignatureChoice{static_cast<std::uint16_t>(dialog.Code()), dialog.AllTracks()};
}

std::optional<std::uint8_t> DocumentManager::AskHold(std::uint8_t value) {
    CHoldDlg dialog(area_.window());
    // The dialog starts from the caller's value and hands back its edited value.
    dialog.value = value;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.value;
}

// These forward to the frame services unchanged.
void DocumentManager::SetKeySignatureAll(std::uint16_t code) { frame_.SetKeySignatureAll(code); }

void DocumentManager::SetTimeSignatureAll(std::uint16_t code) { frame_.SetTimeSignatureAll(code); }

bool DocumentManager::IsDocumentPlaying(const CQorDoc& doc) { return frame_.GetPlayer().IsDocumentPlaying(&doc); }

bool DocumentManager::IsHummingSource(const CQorDoc& doc) { return frame_.IsHummingSource(doc); }

}  // namespace qor
