/*
 * Shows a folder's HTML help pages in a QTextBrowser that follows no link itself. Each clicked
 * link comes to follow(), which scrolls within the page or hands a bare relative page name back to
 * showPage(). showPage() checks the name, finds the file without regard to case, reads it within a
 * size limit and loads it. Any failure replaces the page with a plain-text notice and clears
 * current_.
 */
#include "platform/shell/help_window.h"

#include "platform/files/files.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform::shell {
namespace {

// 4 MiB, the most bytes readWholeFile may give for one page.
constexpr std::size_t kMaxPageBytes = std::size_t{4} << 20;

// Names of 1 to 128 letters, digits, '_', '-' or '.' pass. '/' and ".." never do, so "intro.v2"
// passes while "../x" and "a..b" fail.
bool validPageName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

}  // namespace

HelpWindow::HelpWindow(std::filesystem::path folder, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)), browser_(new QTextBrowser(this)) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("help_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // With links left to us, every click reaches follow() through anchorClicked.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setSearchPaths({QString::fromStdString(folder_.string())});
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url); });
    resize(640, 480);
}

std::filesystem::path HelpWindow::helpFolder(std::string_view program) { return files::programDataDir(program) / "help"; }

void HelpWindow::showNotice(const QString& text) {
    current_.clear();
    browser_->setPlainText(text);
}

bool HelpWindow::showPage(std::string_view page) {
    std::string_view name = page;
    QString anchor;
    // Splits at the first '#': "Topic.html#step2" gives name "Topic" and anchor "step2".
    if (const auto hash = page.find('#'); hash != std::string_view::npos) {
        name = page.substr(0, hash);
        anchor = QString::fromUtf8(page.substr(hash + 1).data(), static_cast<qsizetype>(page.size() - hash - 1));
    }
    // Stripped here and added back below, so "x" and "x.html" name one file.
    if (name.ends_with(".html")) name.remove_suffix(5);
    // Shown before the checks, so a notice is seen as well as a page.
    show();
    raise();
    activateWindow();
    if (!validPageName(name)) {
        showNotice(QStringLiteral("ヘルプのページ名が正しくありません。"));
        return false;
    }
    std::string file(name);
    file.append(".html");
    const auto path = files::findCaseInsensitive(folder_, file);
    // A missing file becomes an empty error, so both failures give one notice.
    const auto bytes = path ? files::readWholeFile(*path, kMaxPageBytes) : std::unexpected(files::FileError{});
    if (!bytes) {
        showNotice(QStringLiteral("ヘルプのページ %1 が見つかりません。").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
        return false;
    }
    // The trailing '/' makes relative images and links resolve inside the help folder.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(folder_.string()) + QLatin1Char('/')));
    browser_->setHtml(QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
    // Taken from the file found, so it has that file's case.
    current_ = QString::fromStdString(path->stem().string());
    if (!anchor.isEmpty()) browser_->scrollToAnchor(anchor);
    return true;
}

void HelpWindow::follow(const QUrl& link) {
    // A bare "#part" link scrolls the page shown, without reading it again.
    if (link.scheme().isEmpty() && link.path().isEmpty() && link.hasFragment()) {
        browser_->scrollToAnchor(link.fragment());
        return;
    }
    // Only pages of this folder: a relative link "name.html" or "name.html#part".
    if (!link.isRelative() || link.path().contains(QLatin1Char('/'))) return;
    std::string page = link.path().toStdString();
    if (link.hasFragment()) {
        page.push_back('#');
        page.append(link.fragment().toStdString());
    }
    // showPage checks the name again, so a link can reach only this folder's pages.
    showPage(page);
}

}  // namespace platform::shell
