#pragma once
// The lyric editor (class `ZELEDIT`): the lines of one song in an edit control (100) with the
// menus "ファイル" (1 新規編集, 2 自分のﾌｧｲﾙから読む, 3 自分のﾌｧｲﾙに保存, 4 歌詞として保存, 6 終了) and
// "編集" (772 undo, 768 cut, 769 copy, 770 paste, 771 delete, 15 select all); the ids are the
// object names. It stores into the disc's file it was opened for, whatever the drive holds by
// then. The text holds at most 4096 CP932 bytes (lines counted with CR LF).
//
// Thread rules: UI thread only.

#include "lyriccd/disc_file.h"

#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace zelcdn {

inline constexpr std::size_t kEditorLimitBytes = 4096;

class EditorWindow final : public QMainWindow {
public:
    struct Hooks {
        std::function<void()> stored;  // the song's lines were stored
        std::function<void()> closed;
    };
    // `ownFolder` is the folder of the last own file saved or opened, as the file system names it;
    // the caller keeps it for the run, so that a new text or another editor starts there too.
    EditorWindow(DiscFile file, int track, const std::string& captionUtf8, Hooks hooks, std::string& ownFolder,
                 QWidget* parent = nullptr);

    // `editor_load_lyrics`, with the notice when the stored lines do not all fit.
    void loadLyrics();
    QPlainTextEdit* edit() const { return edit_; }
    // The disc file and the song it edits.
    const DiscFile& discFile() const { return file_; }
    int track() const { return track_; }
    QAction* action(int id) const;
    bool modified() const { return modified_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setText(const QString& text);
    void textChanged();
    void updateEditMenu();
    void newText();                 // 1
    void loadFile();                // 2
    void saveFile();                // 3
    void storeLyrics();             // 4
    void keepOwnFile(const std::string& native);
    bool askYesNo(const char* text);
    void say(const QString& text, bool warning);

    DiscFile file_;
    int track_;
    Hooks hooks_;
    QPlainTextEdit* edit_;
    std::map<int, QAction*> actions_;
    QString lastText_;          // the text before the change that overflowed
    std::vector<std::string> loadedLines_;  // the lines (CP932) the text was filled from: stored, or the own file's
    std::string nativePath_;    // of the user's own file, as the file system names it
    std::string& ownFolder_;    // of the last own file, kept by the caller
    bool modified_ = false;
    bool settingText_ = false;
    bool longStored_ = false;   // the stored lines did not all fit
};

// The bytes the editor counts for `text`: CP932, lines ended by CR LF.
std::size_t editorBytes(const QString& text);

}  // namespace zelcdn
