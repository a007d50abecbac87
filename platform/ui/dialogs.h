#pragma once
// One service for every standard dialog the programs show: message boxes, file open and save,
// folder, text input, colour and font choosers. Window code calls dialogs() (or messageBox());
// tests install a ScriptedDialogs (scripted_dialogs.h) that answers from a queue, so no real
// dialog ever blocks a test.
//
// Thread rules: UI thread only. The calls are modal and run a nested event loop (timers and
// posted messages keep arriving meanwhile, as under the original systems).

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace platform::ui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon { None, Information, Warning, Error, Question };

// Answers with the values of the Windows message box (IDOK = 1 ... IDNO = 7).
enum class Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    int defaultButton = 0;  // 0 first, 1 second, 2 third button
};

// The buttons a request shows, in order.
std::vector<Answer> buttonsOf(MessageButtons buttons);

// The answer of a box that cannot be shown because the program is ending: No where the box has
// it, else Cancel, else its first button.
Answer answerWithoutAsking(MessageButtons buttons);

struct FileFilter {
    QString description;   // as shown, e.g. "キルネﾌｧｲﾙ (*.QOR)"
    QStringList patterns;  // e.g. {"*.qor"}; matched without regard to case
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// "description|pattern|description|pattern" as the programs write filters; several patterns
// of one filter are separated by ';'. A trailing "||" and a description without a pattern are
// ignored.
std::vector<FileFilter> parseFileFilter(const QString& filter);

// Names on disk are listed and picked by their bytes (platform/ui/byte_file_dialog.h), so a name
// that is not UTF-8 (CP932 bytes, say) can be chosen too, and a save can go into a folder so
// named; the answer's `native` keeps it. A name typed new for a save is UTF-8 in the folder shown.
struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;             // empty: "ファイルを開く" or "名前を付けて保存"
    std::vector<FileFilter> filters;
    int filterIndex = 0;       // 0-based filter shown first
    QString folder;            // folder shown first; empty: the current folder
    QString fileName;          // name (or path) preset in the name box
    QString defaultExtension;  // without the dot; added to a name typed without one (none when it holds '*' or '?')
    bool mustExist = true;       // Open: only existing files
    bool confirmOverwrite = true;  // Save: ask before replacing a file
    std::string nativeFolder;  // folder shown first as the file system names it; over `folder` when set
    // Name (or absolute path) preset as the file system names it; over `fileName` when set, so a
    // name in bytes that are no text still reaches its file. A path's folder is shown first when
    // no folder is given.
    std::string nativeFileName;
};

struct FileAnswer {
    QString path;        // absolute, as the user reads it (a name that is not UTF-8 read as CP932)
    int filterIndex;     // 0-based filter chosen
    std::string native;  // the same path as the file system names it: open this one
};

// `name` with `extension` added when its last component has no '.'; the extension is not
// added when it is empty or holds a wildcard.
QString withDefaultExtension(const QString& name, const QString& extension);

struct FolderRequest {
    QString title;
    QString folder;
};

struct TextRequest {
    QString caption;
    QString prompt;
    QString text;  // preset
};

struct ColorRequest {
    QString title;
    Rgb initial;
    std::vector<Rgb> customColors;  // up to 16, shown and edited in the chooser
};

struct ColorAnswer {
    Rgb color;
    std::vector<Rgb> customColors;
};

struct FontRequest {
    QString title;
    Font initial;
    Rgb color;  // text colour, kept as it is
    // Sizes offered, in points (0: no limit); a choice outside is brought into range.
    int minPoints = 0;
    int maxPoints = 0;
};

// `font` with its height brought into the request's range of points (at 96 pixels per inch a
// point is 4/3 pixel); a height inside the range, or a request without one, is kept.
Font fitFontToRange(const Font& font, const FontRequest& request);

struct FontAnswer {
    Font font;  // family as installed, height as a character height (negative)
    Rgb color;
};

// The printer dialog with the Windows PRINTDLG flags (PD_...) it starts from; the answer gives
// the flags as the dialog leaves them (PD_PRINTTOFILE, PD_SELECTION, PD_PAGENUMS as chosen).
// With `printer` the dialog starts from that printer and leaves the choices in it (printer,
// output file, page range); minPage..maxPage bound the range (0: unbounded).
struct PrintRequest {
    QString title;
    std::uint32_t flags = 0;
    QPrinter* printer = nullptr;
    int minPage = 0;
    int maxPage = 0;
};

struct PrintAnswer {
    std::uint32_t flags = 0;
};

// The page set-up dialog (paper, orientation) over `printer`; the choices stay in it.
struct PageSetupRequest {
    QString title;
    QPrinter* printer = nullptr;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // `owner` may be nullptr (the active window is used).
    virtual Answer message(QWidget* owner, const MessageRequest& request) = 0;
    // nullopt: cancelled.
    virtual std::optional<FileAnswer> file(QWidget* owner, const FileRequest& request) = 0;
    virtual std::optional<QString> folder(QWidget* owner, const FolderRequest& request) = 0;
    virtual std::optional<QString> text(QWidget* owner, const TextRequest& request) = 0;
    virtual std::optional<ColorAnswer> color(QWidget* owner, const ColorRequest& request) = 0;
    virtual std::optional<FontAnswer> font(QWidget* owner, const FontRequest& request) = 0;
    virtual std::optional<PrintAnswer> print(QWidget* owner, const PrintRequest& request) = 0;
    // False: cancelled (the printer is left as it was).
    virtual bool pageSetup(QWidget* owner, const PageSetupRequest& request) = 0;
};

// The installed service; Qt's dialogs when none is installed. While the program ends
// (program_end.h) a service that shows nothing and answers at once. With the environment variable
// SUITE_NO_REAL_DIALOGS set, a real dialog aborts the program with a message instead of
// showing (for test runs that must never wait on a dialog).
DialogService& dialogs();
// Installs `service` (nullptr: back to Qt's dialogs) and gives the one it replaces.
DialogService* installDialogs(DialogService* service);

// MessageBox(owner, text, caption, buttons | icon).
Answer messageBox(QWidget* owner, const QString& text, const QString& caption,
                  MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None,
                  int defaultButton = 0);

}  // namespace platform::ui
