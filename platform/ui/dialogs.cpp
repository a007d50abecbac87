/*
 * Supplies the program's dialog service and helpers around it. dialogs() chooses, in this order, a
 * service that answers without asking while the program ends, a service set by installDialogs, or
 * a Qt service created on first use. The free functions turn button sets into answer lists, pick
 * unattended answers, clamp fonts to a point range, parse filter strings and add default
 * extensions.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/program_end.h"
#include "platform/ui/qt_dialog_service.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace platform::ui {
namespace {

// Service set through installDialogs, not owned here; when it is null the Qt service is used.
DialogService* installed = nullptr;

// While the program ends nothing is shown: a message goes to standard error, every request is
// answered at once as a user who cannot be asked would answer it.
class AnswerWithoutAsking final : public DialogService {
public:
    Answer message(QWidget*, const MessageRequest& request) override {
        const QByteArray caption = request.caption.toUtf8(), text = request.text.toUtf8();
        std::fprintf(stderr, "%s: %s\n", caption.constData(), text.constData());
        // The caption and text go to standard error, and the answer is the one answerWithoutAsking
        // picks.
        return answerWithoutAsking(request.buttons);
    }
    // Every other request is answered as if it were cancelled.
    std::optional<FileAnswer> file(QWidget*, const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(QWidget*, const FolderRequest&) override { return std::nullopt; }
    std::optional<QString> text(QWidget*, const TextRequest&) override { return std::nullopt; }
    std::optional<ColorAnswer> color(QWidget*, const ColorRequest&) override { return std::nullopt; }
    std::optional<FontAnswer> font(QWidget*, const FontRequest&) override { return std::nullopt; }
    std::optional<PrintAnswer> print(QWidget*, const PrintRequest&) override { return std::nullopt; }
    bool pageSetup(QWidget*, const PageSetupRequest&) override { return false; }
};

}  // namespace

Answer answerWithoutAsking(MessageButtons buttons) {
    const std::vector<Answer> answers = buttonsOf(buttons);
    // No is preferred over Cancel, and either over the first button: YesNoCancel gives No,
    // OkCancel gives Cancel and AbortRetryIgnore gives Abort.
    for (Answer preferred : {Answer::No, Answer::Cancel})
        if (std::find(answers.begin(), answers.end(), preferred) != answers.end()) return preferred;
    return answers.front();
}

Font fitFontToRange(const Font& font, const FontRequest& request) {
    if (font.height == 0) return font;
    // The sign is dropped and pixels are turned into points at 96 per inch: 16 pixels are 12
    // points.
    const long long pixels = font.height < 0 ? -static_cast<long long>(font.height) : font.height;
    const double points = static_cast<double>(pixels) * 72.0 / 96.0;
    int limit = 0;
    // The maximum is checked first, and a limit of 0 or less is ignored.
    if (request.maxPoints > 0 && points > request.maxPoints) limit = request.maxPoints;
    else if (request.minPoints > 0 && points < request.minPoints) limit = request.minPoints;
    if (limit == 0) return font;
    Font out = font;
    // The result is a negative pixel height, rounded to nearest: 10 points give (960+36)/72 = 13,
    // so the height is -13.
    out.height = -((limit * 96 + 36) / 72);  // MulDiv(points, 96, 72), rounded
    return out;
}

std::vector<Answer> buttonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return {Answer::Ok};
        case MessageButtons::OkCancel: return {Answer::Ok, Answer::Cancel};
        case MessageButtons::YesNo: return {Answer::Yes, Answer::No};
        case MessageButtons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
        case MessageButtons::RetryCancel: return {Answer::Retry, Answer::Cancel};
        case MessageButtons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    }
    return {Answer::Ok};
}

std::vector<FileFilter> parseFileFilter(const QString& filter) {
    std::vector<FileFilter> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are read as description and patterns pairs, and an odd last part is ignored, so
    // "Text|*.txt|" yields one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty()) patterns << t;
        }
        if (description.isEmpty() && patterns.isEmpty()) continue;
        // A pair without any non-blank pattern is dropped, even when it has a description.
        if (patterns.isEmpty()) continue;
        out.push_back({description, patterns});
    }
    return out;
}

QString withDefaultExtension(const QString& name, const QString& extension) {
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return name;
    const QString last = QFileInfo(name).fileName();
    // Nothing is added when the last path part already has a dot, as in "notes.txt" or ".profile",
    // or when it is empty.
    if (last.isEmpty() || last.contains(QLatin1Char('.'))) return name;
    QString ext = extension;
    // One leading dot is dropped, so ".txt" and "txt" both give "name.txt".
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return name + QLatin1Char('.') + ext;
}

DialogService& dialogs() {
    // The ending check comes first, so an installed service is bypassed once the program is
    // ending.
    if (programEnding()) {
        static AnswerWithoutAsking unasked;
        return unasked;
    }
    if (installed) return *installed;
    static QtDialogService qt;
    return qt;
}

DialogService* installDialogs(DialogService* service) {
    // The previous service is returned so the caller can put it back; installing null restores the
    // Qt service.
    DialogService* previous = installed;
    installed = service;
    return previous;
}

Answer messageBox(QWidget* owner, const QString& text, const QString& caption, MessageButtons buttons,
                  MessageIcon icon, int defaultButton) {
    return dialogs().message(owner, {text, caption, buttons, icon, defaultButton});
}

}  // namespace platform::ui
