#pragma once
// Files dropped from a file manager, as the file system names them. A drop's URL carries a
// name's bytes percent-encoded; QUrl::toLocalFile decodes them as UTF-8 and loses a name in
// CP932 bytes (a file copied from an old Windows disk), so the bytes are taken from the URL.

#include <string>
#include <vector>

class QMimeData;
class QUrl;

namespace platform::ui {

// The local file `url` names, its path's bytes as they stand; empty for a URL of another kind.
std::string localFileBytes(const QUrl& url);

// The local files a drop carries, in its order; other URLs are left out.
std::vector<std::string> droppedFiles(const QMimeData* data);

}  // namespace platform::ui
