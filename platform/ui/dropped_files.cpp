#include "platform/ui/dropped_files.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace platform::ui {

std::string localFileBytes(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // Fully encoded, the path keeps bytes that are no UTF-8 as they came.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    std::string bytes;
    // As toLocalFile gives it: a file on another host is reached through its network path.
    if (const QString host = url.host(); !host.isEmpty()) bytes = "//" + host.toStdString();
    bytes.append(path.constData(), static_cast<std::size_t>(path.size()));
    return bytes;
}

std::vector<std::string> droppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (std::string file = localFileBytes(url); !file.empty()) files.push_back(std::move(file));
    return files;
}

}  // namespace platform::ui
