/*
 * Answers the program's dialog requests from a queue of scripted answers instead of showing any
 * dialog. The constructor installs this object as the dialog service and keeps the one it
 * replaced, which the destructor puts back. The answer builders push Scripted entries in the order
 * they are called, and whileShown attaches a callback to the last of them. Each service method
 * first records the request in shown_, then take pops the front entry and checks its kind and
 * expected text. Failures go to the handler given, or else abort the process, and failures found
 * while answering also hide any open modal dialogs.
 */
#include "platform/ui/scripted_dialogs.h"

#include "platform/text/cp932.h"
#include "platform/ui/qt_bridge.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform::ui {
namespace {

// withDefaultExtension on a path's bytes: the extension (UTF-8) goes after a last component
// without a '.'.
std::string nativeWithExtension(const std::string& native, const QString& extension) {
    const auto slash = native.rfind('/');
    const std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
    if (last.empty() || last.find('.') != std::string::npos) return native;
    // The suffix is whatever withDefaultExtension adds to the bare name "x", with the "x" dropped:
    // if it gives "x.txt", then "/d/report" becomes "/d/report.txt".
    const QString added = withDefaultExtension(QStringLiteral("x"), extension);
    return native + added.mid(1).toStdString();
}

// Hides the modal dialogs up, top first, which ends their loops.
void closeModalDialogs() {
    // Without a QApplication there are no widgets, so there is nothing to hide.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (int left = 100; left > 0; --left) {  // a dialog that will not hide is given up on
        QWidget* dialog = QApplication::activeModalWidget();
        // Stops once there is no modal widget, or the top one is already hidden.
        if (!dialog || !dialog->isVisible()) return;
        dialog->hide();
    }
}

}  // namespace

// Names each dialog kind in failure messages; a value outside the switch reads as "dialog".
const char* kindName(ScriptedDialogs::Kind kind) {
    switch (kind) {
        case ScriptedDialogs::Kind::Message: return "message box";
        case ScriptedDialogs::Kind::File: return "file dialog";
        case ScriptedDialogs::Kind::Folder: return "folder dialog";
        case ScriptedDialogs::Kind::Text: return "input box";
        case ScriptedDialogs::Kind::Color: return "colour dialog";
        case ScriptedDialogs::Kind::Font: return "font dialog";
        case ScriptedDialogs::Kind::Print: return "printer dialog";
        case ScriptedDialogs::Kind::PageSetup: return "page set-up dialog";
    }
    return "dialog";
}

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure)
    : onFailure_(std::move(onFailure)), previous_(installDialogs(this)) {}

// The previous service is restored before any report. Leftover answers make a single failure
// naming their count and the kind and expected text of the first one.
ScriptedDialogs::~ScriptedDialogs() {
    installDialogs(previous_);
    if (!answers_.empty()) {
        const Scripted& next = answers_.front();
        fail(std::to_string(answers_.size()) + " scripted answer(s) never used; the next was for a " + kindName(next.kind) +
             (next.expected.isEmpty() ? std::string() : " showing \"" + next.expected.toStdString() + "\""));
    }
}

// Hiding the open modal dialogs ends their event loops, so code waiting on them gets control back
// after a failure.
void ScriptedDialogs::failShown(const std::string& reason) {
    fail(reason);
    closeModalDialogs();
}

// When a handler is given it is called and execution continues, so the caller goes on with its
// fallback result; otherwise the reason goes to stderr and the process aborts.
void ScriptedDialogs::fail(const std::string& reason) {
    if (onFailure_) {
        onFailure_(reason);
        return;
    }
    std::fprintf(stderr, "ScriptedDialogs: %s\n", reason.c_str());
    std::abort();
}

// The checks run in order: an empty queue, then the wrong kind, then the missing expected text.
// Each of them fails once and yields nullopt.
std::optional<ScriptedDialogs::Scripted> ScriptedDialogs::take(Kind kind, const QString& text) {
    if (answers_.empty()) {
        failShown(std::string("unexpected ") + kindName(kind) + ": \"" + text.toStdString() + "\"");
        return std::nullopt;
    }
    // Taken also when it does not fit, so that one slip gives one failure.
    Scripted next = answers_.front();
    answers_.pop_front();
    if (next.kind != kind) {
        failShown(std::string("a ") + kindName(kind) + " (\"" + text.toStdString() + "\") showed where a " + kindName(next.kind) +
             " was scripted");
        return std::nullopt;
    }
    // An empty expected text matches anything; otherwise the shown text must contain it, with case
    // counted.
    if (!next.expected.isEmpty() && !text.contains(next.expected)) {
        failShown(std::string(kindName(kind)) + " shows \"" + text.toStdString() + "\", expected it to contain \"" +
             next.expected.toStdString() + "\"");
        return std::nullopt;
    }
    // The callback runs only for an answer that fits, while the caller is still inside the dialog
    // call and before the answer is returned.
    if (next.meanwhile) next.meanwhile();
    return next;
}

ScriptedDialogs& ScriptedDialogs::answerMessage(Answer answer, const QString& expected) {
    // Fields in order: kind, expected text, answer, path or text, filter index (-1 keeps the
    // request's), colour, font.
    answers_.push_back({Kind::Message, expected, answer, {}, -1, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(const QString& path, int filterIndex, const QString& expected) {
    answers_.push_back({Kind::File, expected, Answer::Ok, path, filterIndex, {}, {}});
    return *this;
}

// The path is kept as raw bytes and the QString path stays empty, so file() takes the byte branch.
ScriptedDialogs& ScriptedDialogs::answerFileBytes(std::string native, int filterIndex, const QString& expected) {
    Scripted s{Kind::File, expected, Answer::Ok, {}, filterIndex, {}, {}};
    s.native = std::move(native);
    answers_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelFile(const QString& expected) {
    // With neither bytes nor a path, file() returns nullopt, which is a cancel.
    answers_.push_back({Kind::File, expected, Answer::Cancel, std::nullopt, -1, {}, {}});
    return *this;
}

// Folder and text answers both travel in the path field, where nullopt means cancelled.
ScriptedDialogs& ScriptedDialogs::answerFolder(std::optional<QString> folder, const QString& expected) {
    answers_.push_back({Kind::Folder, expected, Answer::Ok, std::move(folder), -1, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerText(std::optional<QString> text, const QString& expected) {
    answers_.push_back({Kind::Text, expected, Answer::Ok, std::move(text), -1, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerColor(std::optional<Rgb> color, const QString& expected) {
    answers_.push_back({Kind::Color, expected, Answer::Ok, {}, -1, color, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFont(std::optional<FontAnswer> font, const QString& expected) {
    answers_.push_back({Kind::Font, expected, Answer::Ok, {}, -1, {}, std::move(font)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrint(std::optional<std::uint32_t> flags, const QString& expected) {
    Scripted s{Kind::Print, expected, Answer::Ok, {}, -1, {}, {}};
    s.printFlags = flags;
    answers_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrintTo(std::optional<QString> pdf, int fromPage, int toPage,
                                                const QString& expected) {
    Scripted s{Kind::Print, expected, Answer::Ok, {}, -1, {}, {}};
    if (pdf) {
        // 0x20 marks print to file and 0x2 marks page numbers. From 3 to 1 becomes pages 3..3, and
        // a from page of 0 means all pages with a to page of 0.
        s.printFlags = 0x20u | (fromPage > 0 ? 0x2u : 0u);
        s.printFile = QFileInfo(*pdf).absoluteFilePath();
        s.fromPage = fromPage;
        s.toPage = fromPage > 0 ? std::max(fromPage, toPage) : 0;
    }
    answers_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPageSetup(std::optional<QPageLayout::Orientation> orientation,
                                                  const QString& expected) {
    // A missing orientation scripts Cancel, and pageSetup() then returns false.
    Scripted s{Kind::PageSetup, expected, orientation ? Answer::Ok : Answer::Cancel, {}, -1, {}, {}};
    s.orientation = orientation;
    answers_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::whileShown(std::function<void()> meanwhile) {
    // A callback can only attach to an answer already queued; when there is none, this fails and
    // the callback is dropped.
    if (answers_.empty()) {
        fail("whileShown() before any answer");
        return *this;
    }
    answers_.back().meanwhile = std::move(meanwhile);
    return *this;
}

Answer ScriptedDialogs::message(QWidget*, const MessageRequest& request) {
    // The request is recorded before take, so even a refused dialog appears in shown_.
    shown_.push_back({Kind::Message, request.text, request, {}, {}});
    const std::vector<Answer> allowed = buttonsOf(request.buttons);
    const auto next = take(Kind::Message, request.text);
    // On a failure the last of the box's buttons stands in as the answer.
    if (!next) return allowed.back();
    // A scripted answer must be one of the buttons this box actually has.
    if (std::find(allowed.begin(), allowed.end(), next->answer) == allowed.end()) {
        failShown("message box \"" + request.text.toStdString() + "\" has no button for answer " +
             std::to_string(static_cast<int>(next->answer)));
        return allowed.back();
    }
    return next->answer;
}

std::optional<FileAnswer> ScriptedDialogs::file(QWidget*, const FileRequest& request) {
    shown_.push_back({Kind::File, request.title, {}, request, {}});
    const auto next = take(Kind::File, request.title);
    if (!next) return std::nullopt;
    const int filterIndex = next->filterIndex >= 0 ? next->filterIndex : request.filterIndex;
    if (next->native) {
        std::error_code ec;
        // The bytes are made absolute; if that fails they are kept as given. A save gets the
        // default extension, and the display text comes from pathText.
        std::string native = std::filesystem::absolute(std::filesystem::path(*next->native), ec).native();
        if (ec) native = *next->native;
        if (request.kind == FileRequest::Kind::Save) native = nativeWithExtension(native, request.defaultExtension);
        return FileAnswer{pathText(native), filterIndex, std::move(native)};
    }
    if (!next->path) return std::nullopt;
    QString path = *next->path;
    if (request.kind == FileRequest::Kind::Save) path = withDefaultExtension(path, request.defaultExtension);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The byte form is derived from the absolute QString path through QFile::encodeName.
    return FileAnswer{absolute, filterIndex, QFile::encodeName(absolute).toStdString()};
}

std::optional<QString> ScriptedDialogs::folder(QWidget*, const FolderRequest& request) {
    shown_.push_back({Kind::Folder, request.title, {}, {}, {}});
    const auto next = take(Kind::Folder, request.title);
    return next ? next->path : std::nullopt;
}

std::optional<QString> ScriptedDialogs::text(QWidget*, const TextRequest& request) {
    shown_.push_back({Kind::Text, request.prompt, {}, {}, {}});
    const auto next = take(Kind::Text, request.prompt);
    return next ? next->path : std::nullopt;
}

std::optional<ColorAnswer> ScriptedDialogs::color(QWidget*, const ColorRequest& request) {
    shown_.push_back({Kind::Color, request.title, {}, {}, {}});
    const auto next = take(Kind::Color, request.title);
    if (!next || !next->color) return std::nullopt;
    // The custom colours go back exactly as the request gave them.
    return ColorAnswer{*next->color, request.customColors};
}

std::optional<FontAnswer> ScriptedDialogs::font(QWidget*, const FontRequest& request) {
    shown_.push_back({Kind::Font, request.title, {}, {}, {}});
    const auto next = take(Kind::Font, request.title);
    if (!next || !next->font) return std::nullopt;
    // The chooser offers only the sizes asked for.
    FontAnswer answer = *next->font;
    // The font is brought into the requested size range, as it is after the real font dialog.
    answer.font = fitFontToRange(answer.font, request);
    return answer;
}

std::optional<PrintAnswer> ScriptedDialogs::print(QWidget*, const PrintRequest& request) {
    shown_.push_back({Kind::Print, request.title, {}, {}, request, {}});
    // Keeps the printer's orientation as it was when the dialog was asked for.
    if (request.printer) shown_.back().orientation = request.printer->pageLayout().orientation();
    const auto next = take(Kind::Print, request.title);
    if (!next || !next->printFlags) return std::nullopt;
    // Flags without a file are returned exactly as scripted, not merged with the request's.
    if (!next->printFile) return PrintAnswer{*next->printFlags};
    if (request.printer) {
        QPrinter& printer = *request.printer;
        // The printer is pointed at the scripted PDF file, with a page range only when a from page
        // was given.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*next->printFile);
        printer.setPrintRange(next->fromPage > 0 ? QPrinter::PageRange : QPrinter::AllPages);
        printer.setFromTo(next->fromPage, next->toPage);
    }
    // The request's 0x1, 0x2 and 0x20 bits are cleared, then the scripted ones are added: request
    // 0x5 with scripted 0x22 gives 0x26.
    return PrintAnswer{(request.flags & ~0x23u) | *next->printFlags};
}

bool ScriptedDialogs::pageSetup(QWidget*, const PageSetupRequest& request) {
    shown_.push_back({Kind::PageSetup, request.title, {}, {}, {}, {}});
    if (request.printer) shown_.back().orientation = request.printer->pageLayout().orientation();
    const auto next = take(Kind::PageSetup, request.title);
    if (!next || !next->orientation) return false;
    // Returns true even without a printer to change.
    if (request.printer) request.printer->setPageOrientation(*next->orientation);
    return true;
}

}  // namespace platform::ui
