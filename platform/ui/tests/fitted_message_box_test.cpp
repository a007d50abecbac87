// Message boxes fit their screen: a line too long for it loses characters from its middle, whole
// characters only, its start and its file name kept; too many lines lose some from the middle.
#include "platform/testing/drawn_lines.h"
#include "platform/testing/modal_steps.h"
#include "platform/testing/screen_runs.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fitted_message_box.h"
#include "platform/ui/qt_dialog_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform::ui;

const QString kCut = QStringLiteral("…");

// A path of `length` characters: "/tmp" and then `folder` again and again, ending in `file`.
QString pathOf(qsizetype length, const QString& folder, const QString& file) {
    QString path = QStringLiteral("/tmp");
    while (path.size() + folder.size() + file.size() + 2 <= length) path += QLatin1Char('/') + folder;
    path += QLatin1Char('/') + QString(length - path.size() - file.size() - 1, QLatin1Char('x'));
    return path + QLatin1Char('/') + file;
}

bool isCharacterStart(const QString& text, qsizetype at) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    return finder.isAtBoundary();
}

TEST(ShortenedInMiddle, KeepsTheStartAndTheFileNameInWholeCharacters) {
    const QFontMetrics metrics(QApplication::font());
    const int em = metrics.horizontalAdvance(QStringLiteral("あ"));
    const struct {
        const char* what;
        QString line;
        int width;
        QString end;  // what the shortened line ends with
    } cases[] = {
        {"a pasted path", pathOf(32766, QStringLiteral("abcdefghi"), QStringLiteral("song.mid")), 30 * em,
         QStringLiteral("/song.mid")},
        {"names of marked kana (か and a combining mark)",
         pathOf(1365, QStringLiteral("か\u3099か\u3099"), QStringLiteral("か\u3099.qor")), 20 * em, QStringLiteral("/か\u3099.qor")},
        {"names beyond the basic plane (surrogate pairs)",
         pathOf(4000, QStringLiteral("\U0002000B\U0002000B"), QStringLiteral("\U0002000B.fm")), 20 * em,
         QStringLiteral("/\U0002000B.fm")},
        {"a file name longer than the end's half", QStringLiteral("/a/b/c/d/e/f/g/h/i/j/k/") + QString(40, QLatin1Char('n')),
         50 * metrics.horizontalAdvance(QLatin1Char('n')), QString(30, QLatin1Char('n'))},
        {"a folder with its final '/'", pathOf(2000, QStringLiteral("abc"), QStringLiteral("last")) + QLatin1Char('/'), 20 * em,
         QStringLiteral("/last/")},
        {"one name without a '/'", QString(32766, QLatin1Char('a')) + QStringLiteral("z"), 10 * em, QStringLiteral("az")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = shortenedInMiddle(c.line, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        EXPECT_GE(metrics.horizontalAdvance(shown), c.width * 3 / 4) << "the room is used";
        const qsizetype cut = shown.indexOf(kCut);
        ASSERT_GT(cut, 0) << shown.toStdString();
        const QString head = shown.left(cut), tail = shown.mid(cut + kCut.size());
        EXPECT_TRUE(c.line.startsWith(head));
        EXPECT_TRUE(c.line.endsWith(tail));
        EXPECT_TRUE(tail.endsWith(c.end)) << tail.toStdString();
        EXPECT_TRUE(isCharacterStart(c.line, head.size())) << "a character cut after its start";
        EXPECT_TRUE(isCharacterStart(c.line, c.line.size() - tail.size())) << "a character cut before its end";
    }
    const QString fits = QStringLiteral("/tmp/歌/曲.mid");
    EXPECT_EQ(shortenedInMiddle(fits, metrics, metrics.horizontalAdvance(fits)), fits);
}

// The real box, which the test main forbids by default.
class RealBoxesAllowed {
public:
    RealBoxesAllowed() { ::unsetenv("SUITE_NO_REAL_DIALOGS"); }
    ~RealBoxesAllowed() { ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1); }
};

// A box sized to show a long path whole wrapped it over thousands of pixels: a refused paste of
// 32,766 characters made one 9,268 pixels tall on an 800-pixel screen, its OK key far below the
// screen's edge. The box now fits the screen, and a text that fits is shown as it is.
TEST(QtDialogs, AMessageBoxFitsItsScreenAndItsOkKeyCanBePressed) {
    RealBoxesAllowed allowed;
    const QString pasted = pathOf(32766, QStringLiteral("abcdefghi"), QStringLiteral("voice.kvv"));
    const QString stored = pathOf(1365, QStringLiteral("歌"), QStringLiteral("曲.qor"));  // 4,096 bytes in UTF-8
    const QString letters = QString(32765, QLatin1Char('a')) + QLatin1Char('z');
    const QString sentence = QStringLiteral(
        "ﾓｰﾄﾞを「ﾀｲﾐﾝｸﾞ設定」にし、曲を選択してCDを再生すると、歌詞の１行目が表示されます。歌詞の次の行を表示したいところで、"
        "「◎」をｸﾘｯｸして下さい。ﾀｲﾐﾝｸﾞが記録されます。");
    const struct {
        const char* what;
        QString text;
        bool whole;        // shown as it is
        QString shortened;  // otherwise the line shortened, whose start and end are kept
    } cases[] = {
        {"a pasted path between two lines", QStringLiteral("音色波形データのディレクトリ 2 行目\n") + pasted + QStringLiteral("\n長すぎます。"),
         false, pasted},
        {"a stored folder of 4,096 bytes", QStringLiteral("フォルダがありません。\n") + stored, false, stored},
        {"one name of 32,766 letters", letters, false, letters},
        {"a folder named with 2,000 line breaks",
         QStringLiteral("開けません。\n/tmp/") + QString(2000, QLatin1Char('\n')) + QStringLiteral("/曲.mid"), false, {}},
        {"a path of ordinary length", QStringLiteral("開けません。\n") + pathOf(200, QStringLiteral("歌"), QStringLiteral("曲.mid")), true,
         {}},
        {"a long sentence", sentence + QLatin1Char('\n') + sentence, true, {}},
    };
    testsupport::ModalSteps modal;
    QtDialogService qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        modal.next([&](QWidget* w) { shown = testsupport::clickOkOnABoxThatFits(w, testsupport::LinesDrawn::Unchecked); });
        EXPECT_EQ(qt.message(nullptr, {c.text, QStringLiteral("題"), MessageButtons::Ok, MessageIcon::Warning}), Answer::Ok);
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        const QStringList sent = c.text.split(QLatin1Char('\n')), lines = shown.split(QLatin1Char('\n'));
        if (c.shortened.isEmpty()) {
            // Lines left out of the middle; the first and the last are there.
            EXPECT_LT(lines.size(), sent.size());
            EXPECT_TRUE(lines.contains(kCut));
            EXPECT_EQ(lines.front().toStdString(), sent.front().toStdString());
            EXPECT_EQ(lines.back().toStdString(), sent.back().toStdString());
            continue;
        }
        // Only the long line is shortened.
        ASSERT_EQ(lines.size(), sent.size());
        const qsizetype at = sent.indexOf(c.shortened);
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (i != at) {
                EXPECT_EQ(lines[i].toStdString(), sent[i].toStdString());
            }
        }
        const QString line = lines[at];
        const qsizetype cut = line.indexOf(kCut);
        ASSERT_GT(cut, 0) << line.toStdString();
        EXPECT_TRUE(c.shortened.startsWith(line.left(cut)));
        EXPECT_TRUE(c.shortened.endsWith(line.mid(cut + 1)));
        if (const qsizetype slash = c.shortened.lastIndexOf(QLatin1Char('/')); slash >= 0) {
            EXPECT_TRUE(line.endsWith(c.shortened.mid(slash))) << "the file name is kept";
        }
    }
}

// A path with no place to wrap that was wider than the box's row (qor's open dialog told of a
// name of 150 N in an 800-pixel box) was shown whole, cut at the box's edge with its file name;
// and a line shortened to the row of the box as it first sized itself (as wide as the screen
// lets it, for a name with no place to wrap) wrapped its file name onto a second row once the box
// had narrowed itself to the shortened line's longest word. Each line is drawn whole, a
// shortened one on one row, on small and large screens.
TEST(QtDialogs, EachLineOfABoxIsDrawnWholeAndAShortenedOneOnOneRow) {
    if (!testsupport::onScreensOf({{640, 480}, {800, 600}, {1280, 1024}})) return;
    RealBoxesAllowed allowed;
    const QString notFound = QStringLiteral("\nファイルが見つかりません。\nファイル名を確認してから再実行してください。");
    QString voices = QStringLiteral("/START");
    while (voices.size() < 256 - 8) voices += QStringLiteral("/abcdefghi");
    voices = voices.left(256 - 8) + QStringLiteral("/END.mid");
    const struct {
        const char* what;
        QString text;
        QString end;  // what the line of the path ends with
    } cases[] = {
        {"a name of 150 N", QStringLiteral("/home/user/songs/") + QString(150, QLatin1Char('N')) + QStringLiteral("_end.QOR") + notFound,
         QStringLiteral("_end.QOR")},
        {"a name of 3,000 letters between folders",
         QStringLiteral("/START/abcdefghi/") + QString(3000, QLatin1Char('a')) + QStringLiteral("/a/END.mid\nフォルダが見つかりません。"),
         QStringLiteral("/a/END.mid")},
        {"a voice folder of 256 bytes",
         QStringLiteral("音色波形データのディレクトリ 2 行目\n") + voices +
             QStringLiteral("\nフォルダ名が長すぎるため、保存できません (255 バイトまで)。\n短い名前にして下さい。"),
         QStringLiteral("/END.mid")},
        {"a pasted path", QStringLiteral("フォルダがありません。\n") + pathOf(32766, QStringLiteral("abcdefghi"), QStringLiteral("voice.kvv")),
         QStringLiteral("/voice.kvv")},
        {"a name of 2,000 kanji", QStringLiteral("/tmp/") + QString(2000, QChar(0x66F2)) + QStringLiteral(".mid") + notFound,
         QStringLiteral(".mid")},
    };
    testsupport::ModalSteps modal;
    QtDialogService qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        modal.next([&](QWidget* w) {
            bool ends = false;
            if (auto* box = qobject_cast<QMessageBox*>(w))
                for (const testsupport::DrawnLine& line : testsupport::drawnLines(*box)) ends = ends || line.text.endsWith(c.end);
            const QString shown = testsupport::clickOkOnABoxThatFits(w, testsupport::LinesDrawn::EachWhole);
            EXPECT_TRUE(ends) << "the file name is lost:\n" << shown.left(1000).toStdString();
        });
        EXPECT_EQ(qt.message(nullptr, {c.text, QStringLiteral("題"), MessageButtons::Ok, MessageIcon::Warning}), Answer::Ok);
    }
}

}  // namespace
