#pragma once
// A help window that shows the program's own help pages: HTML files "<page>.html" (UTF-8) in
// a help folder, usually helpFolder(program) = <program data folder>/help. It stands in for
// the help files and the help viewer of the original systems: contents, a topic by name, and
// closing with the program.
//
// Links between pages and to anchors work; links that leave the help folder, and links to
// other sites, are not followed. A missing page shows a short notice instead.
//
// Thread rules: UI thread only.

#include <QString>
#include <QWidget>

#include <filesystem>
#include <string_view>

class QTextBrowser;

namespace platform::shell {

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(std::filesystem::path folder, const QString& title = {}, QWidget* parent = nullptr);

    // Shows "<page>.html" (found without regard to case) and brings the window forward.
    // `page` may end in "#anchor". False when the name is bad ('/', "..", empty) or the
    // page is missing or unreadable; the window then shows a notice.
    bool showPage(std::string_view page);
    // The contents page, "index.html".
    bool showContents() { return showPage("index"); }

    // The page shown (its file name without ".html"), empty when none or a notice.
    QString currentPage() const { return current_; }
    QTextBrowser* browser() const { return browser_; }
    const std::filesystem::path& folder() const { return folder_; }

    // <program data folder>/help.
    static std::filesystem::path helpFolder(std::string_view program);

private:
    void follow(const QUrl& link);
    void showNotice(const QString& text);

    std::filesystem::path folder_;
    QTextBrowser* browser_;
    QString current_;
};

}  // namespace platform::shell
