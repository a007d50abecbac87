#pragma once
// Dialog answers for tests: queue the answers in the order the dialogs will appear, and every
// dialog the code shows takes the next one and is recorded. A dialog that finds no answer, or
// an answer of another kind, is a failure; so is an answer left unused at the end. A dialog that
// fails is answered as cancelled (a message box with its last button) and the modal dialogs up
// are then closed (hidden, which ends their loops), so that code, or a test's timer, that would
// show it again on that answer goes on to its end instead of round and round.
//
//     platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
//     dialogs.answerMessage(Answer::Yes, "保存しますか");
//     dialogs.answerFile("/tmp/song.qor");
//     ... run the code ...
//     EXPECT_EQ(dialogs.shown()[0].message.caption, "キルネ");
//
// Construction installs it as the dialog service; destruction puts the previous one back.
// Without a failure handler a failure prints the reason and aborts the program.
//
// Thread rules: UI thread only.

#include "platform/ui/dialogs.h"

#include <QPageLayout>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class ScriptedDialogs final : public DialogService {
public:
    using FailureHandler = std::function<void(const std::string& reason)>;

    explicit ScriptedDialogs(FailureHandler onFailure = {});
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    enum class Kind { Message, File, Folder, Text, Color, Font, Print, PageSetup };

    // `expected`, when not empty, must occur in the dialog's text (message text, file dialog
    // title, folder title, input prompt, colour or font title).
    ScriptedDialogs& answerMessage(Answer answer, const QString& expected = {});
    // Chosen path (made absolute) and filter; filterIndex -1 keeps the request's. The answer's
    // `native` is the path's bytes as QFile names it.
    ScriptedDialogs& answerFile(const QString& path, int filterIndex = -1, const QString& expected = {});
    // A path chosen by its bytes as the file system names it (made absolute), as the file dialog
    // answers; the answer's `path` is platform::text::pathForDisplay of
    // it. A Save request's default extension is added as to a typed name (an Open's is not).
    ScriptedDialogs& answerFileBytes(std::string native, int filterIndex = -1, const QString& expected = {});
    ScriptedDialogs& cancelFile(const QString& expected = {});
    ScriptedDialogs& answerFolder(std::optional<QString> folder, const QString& expected = {});
    ScriptedDialogs& answerText(std::optional<QString> text, const QString& expected = {});
    ScriptedDialogs& answerColor(std::optional<Rgb> color, const QString& expected = {});
    ScriptedDialogs& answerFont(std::optional<FontAnswer> font, const QString& expected = {});
    // The flags the printer dialog leaves; nullopt: cancelled.
    ScriptedDialogs& answerPrint(std::optional<std::uint32_t> flags, const QString& expected = {});
    // The printer dialog answered with printing into the PDF file `pdf` (nullopt: cancelled),
    // pages from..to when `fromPage` is not 0; the choices go into the request's printer.
    ScriptedDialogs& answerPrintTo(std::optional<QString> pdf, int fromPage = 0, int toPage = 0,
                                   const QString& expected = {});
    // The page set-up dialog answered with `orientation` (nullopt: cancelled).
    ScriptedDialogs& answerPageSetup(std::optional<QPageLayout::Orientation> orientation, const QString& expected = {});
    // Runs `meanwhile` while the dialog of the answer queued last is up, before it answers: a
    // real modal dialog runs an event loop then, so requests, timers and posted messages arrive
    // in the middle of the code that showed it.
    ScriptedDialogs& whileShown(std::function<void()> meanwhile);

    struct Shown {
        Kind kind;
        QString text;  // what `expected` is matched against
        MessageRequest message;
        FileRequest file;
        PrintRequest print;
        // Printer and page set-up dialogs: the orientation the printer had when it showed.
        std::optional<QPageLayout::Orientation> orientation;
    };
    const std::vector<Shown>& shown() const { return shown_; }
    std::size_t pending() const { return answers_.size(); }

    Answer message(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileAnswer> file(QWidget* owner, const FileRequest& request) override;
    std::optional<QString> folder(QWidget* owner, const FolderRequest& request) override;
    std::optional<QString> text(QWidget* owner, const TextRequest& request) override;
    std::optional<ColorAnswer> color(QWidget* owner, const ColorRequest& request) override;
    std::optional<FontAnswer> font(QWidget* owner, const FontRequest& request) override;
    std::optional<PrintAnswer> print(QWidget* owner, const PrintRequest& request) override;
    bool pageSetup(QWidget* owner, const PageSetupRequest& request) override;

private:
    struct Scripted {
        Kind kind;
        QString expected;
        Answer answer = Answer::Cancel;
        std::optional<QString> path;  // file, folder or text
        int filterIndex = -1;
        std::optional<Rgb> color;
        std::optional<FontAnswer> font;
        std::function<void()> meanwhile;
        std::optional<std::uint32_t> printFlags;
        std::optional<QString> printFile;
        int fromPage = 0;
        int toPage = 0;
        std::optional<QPageLayout::Orientation> orientation;
        std::optional<std::string> native;  // a file chosen by its bytes
    };
    // The next answer for a dialog of `kind` showing `text`, or nullopt after a failure.
    std::optional<Scripted> take(Kind kind, const QString& text);
    void fail(const std::string& reason);
    // A failure of a dialog being shown: also closes the modal dialogs up.
    void failShown(const std::string& reason);

    FailureHandler onFailure_;
    DialogService* previous_;
    std::deque<Scripted> answers_;
    std::vector<Shown> shown_;
};

const char* kindName(ScriptedDialogs::Kind kind);

}  // namespace platform::ui
