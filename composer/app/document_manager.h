#pragma once
// The composer's document/template/view glue: one template for song parts (document CQorDoc,
// child frame CQorChildWnd, a ScoreViewBase view), the list of open song parts, and the
// framework's file commands (new, open, save, save as, close) with their questions.
// It is the song parts' SongPartHost.
//
// UI thread only.

#include "composer/frame/score_view_base.h"
#include "composer/document/qor_doc.h"

#include <QMetaObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace qor {

class CQorChildWnd;
class FrameServices;

// The template's document string: "\nNONAME\nNONAME ﾄﾞｷｭﾒﾝﾄ\nｷﾙﾈﾌｧｲﾙ (*.qor)\n.qor\nNONAMEFileType\n音楽データ".
inline constexpr const char* kDocName = "NONAME";
inline constexpr const char* kFilterName = "ｷﾙﾈﾌｧｲﾙ (*.qor)";
inline constexpr const char* kFileTypeName = "音楽データ";
inline constexpr const char* kAllFilesFilter = "すべてのﾌｧｲﾙ (*.*)";

class DocumentManager final : public SongPartHost {
public:
    struct Hooks {
        // A song part was opened or saved under a new name (the recent-file list).
        std::function<void(const std::filesystem::path&)> addToRecentFileList;
    };

    DocumentManager(QMdiArea& area, FrameServices& frame, Hooks hooks);
    ~DocumentManager() override;

    void SetViewFactory(ScoreViewFactory factory) { factory_ = std::move(factory); }

    enum class Show { Normal, Minimised };
    // The framework's OpenDocumentFile: an open song part of that file is activated; otherwise
    // the file is read into a new song part in a new score window titled with its full path.
    // Null when the file cannot be read (the reason is shown).
    CQorDoc* OpenDocumentFile(const std::filesystem::path& path, Show show = Show::Normal);
    // A new song part "NONAME<n>" (null when its file-type question is cancelled).
    CQorDoc* NewDocument();

    // The open song part of `path`: the same file, or an equal path when the file is gone;
    // never a new song part without a path.
    CQorDoc* FindOpenDocument(const std::filesystem::path& path) const;
    std::vector<CQorDoc*> Documents() const;
    CQorChildWnd* FrameOf(const CQorDoc& doc) const;
    ScoreViewBase* ViewOf(const CQorDoc& doc) const;
    CQorDoc* DocumentOf(const QMdiSubWindow* window) const;
    // The path of a saved or opened song part, "NONAME<n>" for a new one.
    QString TitleOf(const CQorDoc& doc) const;

    // "%1 への変更を保存しますか?" for a modified song part, then saves on yes. False when the
    // user cancels or the save fails (nothing is lost then).
    bool SaveModified(CQorDoc& doc);
    // Save (57603): to its path, or as Save As for a new song part. Save As (57604).
    bool Save(CQorDoc& doc);
    bool SaveAs(CQorDoc& doc);
    // Saves to `path`; a failure is shown and gives false.
    bool SaveTo(CQorDoc& doc, const std::filesystem::path& path);

    // Closes a song part's window without a question (the caller has asked).
    void CloseWithoutQuestion(CQorDoc& doc);

    // SongPartHost.
    void UpdateAllViews(CQorDoc& doc) override;
    void ShowMessage(std::string_view utf8) override;
    // The file-type, key and time dialogs (cancelled: nullopt).
    std::optional<std::uint16_t> AskSongKind(std::uint16_t initial) override;
    std::optional<SignatureChoice> AskKeySignature(std::uint16_t code) override;
    std::optional<SignatureChoice> AskTimeSignature(std::uint16_t code) override;
    std::optional<std::uint8_t> AskHold(std::uint8_t value) override;
    void SetKeySignatureAll(std::uint16_t code) override;
    void SetTimeSignatureAll(std::uint16_t code) override;
    bool IsDocumentPlaying(const CQorDoc& doc) override;
    bool IsHummingSource(const CQorDoc& doc) override;
    // The framework's close command (57602): close guards, the question, then the window.
    void CloseDocument(CQorDoc& doc) override;

private:
    // One open song part: its window owns it.
    struct Entry {
        CQorChildWnd* frame = nullptr;
        QString title;  // new song parts only
        QMetaObject::Connection destroyed;
    };
    const Entry* entryOf(const CQorDoc& doc) const;
    CQorDoc* attach(std::unique_ptr<CQorDoc> doc, const QString& title, Show show);
    bool queryClose(CQorChildWnd& frame);
    void forget(const CQorChildWnd* frame);
    void updateTitle(const Entry& e);

    QMdiArea& area_;
    FrameServices& frame_;
    Hooks hooks_;
    ScoreViewFactory factory_;
    std::vector<Entry> entries_;
    int untitledCount_ = 0;
    bool closingWithoutQuestion_ = false;
};

// UTF-8 text of a path, for titles and messages.
QString PathText(const std::filesystem::path& path);

}  // namespace qor
