// Files dropped from a file manager: the URL's percent-encoded bytes name the file, so a name in
// CP932 bytes reaches it, where QUrl::toLocalFile read the bytes as UTF-8 and named no file.
#include "platform/ui/dropped_files.h"

#include "platform/testing/temp_dir.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::ui::droppedFiles;
using platform::ui::localFileBytes;

// `bytes` percent-encoded as a file manager puts them into a drop's URL.
QByteArray fileUrl(const std::string& bytes) {
    return "file://" + QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
}

TEST(DroppedFiles, TheUrlsBytesNameTheFile) {
    testsupport::TempDir dir;
    const std::string cp932Folder = dir.str("\x89\xcc");  // 歌
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"CP932 folder and name", cp932Folder + "/\x89\xb9\x90\xba.wav"},  // 音声.wav
        {"a CP932 trail byte that is a backslash", dir.str("\x83\x5c.wav")},  // ソ.wav
        {"UTF-8", dir.str("音声.wav")},
        {"blanks, '%' and '#'", dir.str("100% a#b.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(c.file, "RIFF");
        const QUrl url = QUrl::fromEncoded(fileUrl(c.file));
        EXPECT_EQ(localFileBytes(url), c.file);
        EXPECT_TRUE(std::filesystem::exists(localFileBytes(url)));
        // A file manager's text/uri-list, as the drop brings it.
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), fileUrl(c.file) + "\r\n");
        EXPECT_EQ(droppedFiles(&data), std::vector<std::string>{c.file});
    }
    // Where the name is UTF-8 the bytes are what Qt decodes.
    const QUrl utf8 = QUrl::fromLocalFile(QString::fromStdString(dir.str("音声 #1.wav")));
    EXPECT_EQ(localFileBytes(utf8), utf8.toLocalFile().toStdString());
}

TEST(DroppedFiles, UrlsOfOtherKindsAreLeftOut) {
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/a.wav")), QUrl::fromEncoded("file:///tmp/%89%b9.wav"),
                  QUrl::fromEncoded("file://server/share/a.wav")});
    EXPECT_EQ(droppedFiles(&data), (std::vector<std::string>{"/tmp/\x89\xb9.wav", "//server/share/a.wav"}));
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.wav"));
    EXPECT_TRUE(droppedFiles(&text).empty());
    EXPECT_TRUE(droppedFiles(nullptr).empty());
}

}  // namespace
