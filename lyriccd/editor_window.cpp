#include "lyriccd/editor_window.h"

#include "lyriccd/disc_state.h"
#include "lyriccd/font_qt.h"
#include "lyriccd/lyric_store.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <filesystem>

namespace zelcdn {

namespace {

const QString kFilters = QStringLiteral("すべてのﾌｧｲﾙ (*.*)|*.*|ﾃｷｽﾄ ﾌｧｲﾙ (*.TXT)|*.txt");

// The text with CR LF line ends, as the edit control holds it.
std::string withCrLf(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::size_t editorBytes(const QString& text) {
    return platform::text::toCp932(withCrLf(text.toStdString())).size();
}

EditorWindow::EditorWindow(DiscFile file, int track, const std::string& captionUtf8, Hooks hooks,
                           std::string& ownFolder, QWidget* parent)
    : QMainWindow(parent, Qt::Window), file_(std::move(file)), track_(track), hooks_(std::move(hooks)),
      ownFolder_(ownFolder) {
    setObjectName(QStringLiteral("ZELEDIT"));
    setWindowTitle(QString::fromUtf8(captionUtf8));
    setAttribute(Qt::WA_DeleteOnClose, false);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("100"));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(qtFontOf(oemFixedFont()));
    setCentralWidget(edit_);
    connect(edit_, &QPlainTextEdit::textChanged, this, &EditorWindow::textChanged);

    auto add = [this](QMenu* m, int id, const QString& text, std::function<void()> run) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, std::move(run));
        actions_[id] = a;
    };
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    add(fileMenu, 1, QStringLiteral("新規編集(&N)"), [this] { newText(); });
    add(fileMenu, 2, QStringLiteral("自分のﾌｧｲﾙから読む(&O)..."), [this] { loadFile(); });
    add(fileMenu, 3, QStringLiteral("自分のﾌｧｲﾙに保存(&A)..."), [this] { saveFile(); });
    fileMenu->addSeparator();
    add(fileMenu, 4, QStringLiteral("歌詞として保存(&S)"), [this] { storeLyrics(); });
    fileMenu->addSeparator();
    add(fileMenu, 6, QStringLiteral("歌詞編集の終了(&X)"), [this] { close(); });
    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    add(editMenu, 772, QStringLiteral("元に戻す(&U)"), [this] { edit_->undo(); });
    editMenu->addSeparator();
    add(editMenu, 768, QStringLiteral("切り取り(&T)"), [this] { edit_->cut(); });
    add(editMenu, 769, QStringLiteral("コピー(&C)"), [this] { edit_->copy(); });
    add(editMenu, 770, QStringLiteral("貼り付け(&P)"), [this] { edit_->paste(); });
    add(editMenu, 771, QStringLiteral("削除(&L)"), [this] { edit_->textCursor().removeSelectedText(); });
    editMenu->addSeparator();
    add(editMenu, 15, QStringLiteral("すべての範囲を選択(&A)"), [this] { edit_->selectAll(); });
    connect(editMenu, &QMenu::aboutToShow, this, &EditorWindow::updateEditMenu);
    updateEditMenu();
}

QAction* EditorWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void EditorWindow::updateEditMenu() {
    const bool selection = edit_->textCursor().hasSelection();
    actions_[772]->setEnabled(edit_->document()->isUndoAvailable());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    actions_[770]->setEnabled(clip && clip->hasText() && !clip->text().isEmpty());
    for (int id : {768, 769, 771}) actions_[id]->setEnabled(selection);
}

void EditorWindow::say(const QString& text, bool warning) {
    platform::ui::messageBox(this, text, QString::fromUtf8(kProgramCaption), platform::ui::MessageButtons::Ok,
                             warning ? platform::ui::MessageIcon::Warning : platform::ui::MessageIcon::Information);
}

// Every question here throws text away on Yes: it opens on No, so a stray Return keeps the text.
bool EditorWindow::askYesNo(const char* text) {
    return platform::ui::messageBox(this, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption),
                                    platform::ui::MessageButtons::YesNo, platform::ui::MessageIcon::Question,
                                    1) == platform::ui::Answer::Yes;
}

void EditorWindow::setText(const QString& text) {
    settingText_ = true;
    edit_->setPlainText(text);
    settingText_ = false;
    lastText_ = text;
}

void EditorWindow::textChanged() {
    if (settingText_) return;
    const QString now = edit_->toPlainText();
    if (editorBytes(now) > kEditorLimitBytes) {
        // The change does not fit: the text stays as it was.
        const int position = std::min(edit_->textCursor().position(), static_cast<int>(lastText_.size()));
        settingText_ = true;
        edit_->setPlainText(lastText_);
        QTextCursor c = edit_->textCursor();
        c.setPosition(position);
        edit_->setTextCursor(c);
        settingText_ = false;
        platform::ui::messageBox(this, QStringLiteral("エディタのスペースがいっぱいです"), QString::fromUtf8(kProgramCaption),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
        return;
    }
    lastText_ = now;
    modified_ = true;
}

void EditorWindow::loadLyrics() {
    bool cut = false;
    const std::string text = storedLyrics(file_, track_, cut);
    // Line by line, so that each line reads as lyricLinesOf matches it when stored.
    loadedLines_.clear();
    std::string shown;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        loadedLines_.push_back(text.substr(at, end - at));
        shown += platform::text::toUtf8(loadedLines_.back()) + "\n";
    }
    setText(QString::fromStdString(shown));
    modified_ = false;
    longStored_ = cut;
    if (cut)
        say(QStringLiteral("保存されている歌詞が長すぎるため、エディタに入る行までを読み込みました。\n"
                           "このまま歌詞として保存すると、読み込めなかった行は削除されます。"),
            true);
}

void EditorWindow::newText() {
    if (modified_ && !askYesNo("編集内容を捨ててもいいですか？")) return;
    setText({});
    loadedLines_.clear();
    nativePath_.clear();
    modified_ = false;
}

void EditorWindow::loadFile() {
    if (modified_ && !askYesNo("編集内容を捨ててもいいですか？")) return;
    platform::ui::FileRequest request;
    request.kind = platform::ui::FileRequest::Kind::Open;
    request.filters = platform::ui::parseFileFilter(kFilters);
    request.mustExist = true;
    // A folder named in CP932 bytes is listed and read from: the dialog starts in the last own
    // file's folder by its bytes, and the file is read by the bytes picked.
    request.nativeFolder = ownFolder_;
    const auto answer = platform::ui::dialogs().file(this, request);
    if (!answer) return;
    const auto text = readLyricTextFile(answer->native);
    if (!text) {
        say(QStringLiteral("ﾌｧｲﾙが大きすぎます。\nまたは、ｵｰﾌﾟﾝできません"), true);
        return;
    }
    // Its lines keep their bytes as the lines of stored lyrics do, those no CP932 text too.
    setText(QString::fromStdString(text->utf8));
    loadedLines_ = text->lines;
    keepOwnFile(answer->native);
    modified_ = true;
}

void EditorWindow::saveFile() {
    // The lines left as loaded keep their bytes here too; an edited one keeps those of what the
    // edit left.
    const LyricFileBytes bytes = lyricFileBytes(edit_->toPlainText().toStdString(), loadedLines_);
    if (bytes.badLine) {
        say(QStringLiteral("%1 行目に、保存できない文字があります。").arg(bytes.badLine), true);
        return;
    }
    platform::ui::FileRequest request;
    request.kind = platform::ui::FileRequest::Kind::Save;
    request.filters = platform::ui::parseFileFilter(kFilters);
    request.confirmOverwrite = true;
    // A folder named in CP932 bytes is shown and saved into: the dialog starts in the last own
    // file's folder and presets the own file's name, both by their bytes, and the text goes to
    // the bytes picked.
    request.nativeFolder = ownFolder_;
    if (!nativePath_.empty()) request.nativeFileName = std::filesystem::path(nativePath_).filename().native();
    const auto answer = platform::ui::dialogs().file(this, request);
    if (!answer) return;
    // The old file stays whole until the new text is written.
    if (!platform::files::writeFileAtomic(answer->native, bytes.bytes)) {
        say(QStringLiteral("ファイルに書けません"), true);
        return;
    }
    keepOwnFile(answer->native);
}

void EditorWindow::keepOwnFile(const std::string& native) {
    nativePath_ = native;
    ownFolder_ = std::filesystem::path(native).parent_path().native();
}

void EditorWindow::storeLyrics() {
    const QString text = edit_->toPlainText();
    if (text.isEmpty()) {
        say(QStringLiteral("歌詞を入力してから保存して下さい"), true);
        return;
    }
    // Lines left as loaded keep their bytes, also those that are no CP932 text; an edited line
    // keeps those of what the edit left of the line it came from.
    const LyricLines lines = lyricLinesOf(text.toStdString(), loadedLines_);
    if (lines.badLine) {
        say(QStringLiteral("%1 行目に、保存できない文字があります。").arg(lines.badLine), true);
        return;
    }
    if (longStored_ && !askYesNo("エディタに読み込めなかった歌詞の行は削除されます。\n保存してもよろしいですか？")) return;
    if (auto saved = zelcdn::storeLyrics(file_, track_, lines.lines); !saved) {
        say(QString::fromStdString(discFileErrorText(saved.error())), true);
        return;
    }
    longStored_ = false;
    modified_ = false;
    loadedLines_ = lines.lines;
    if (hooks_.stored) hooks_.stored();
}

void EditorWindow::closeEvent(QCloseEvent* e) {
    if (modified_ && !askYesNo("歌詞として保存していませんが、\nエディタを終了しますか？")) {
        e->ignore();
        return;
    }
    e->accept();
    if (hooks_.closed) hooks_.closed();
}

}  // namespace zelcdn
