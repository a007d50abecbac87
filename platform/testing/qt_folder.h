#pragma once
// Qt reads the folders it is told of in the environment (XDG_RUNTIME_DIR, XDG_CONFIG_HOME, TMPDIR)
// as text. A folder named in bytes that are no UTF-8 reads as another one, which Qt then fails to
// make, falling back to a folder of its own choosing (for the runtime folder, one in "/").

#include <QByteArray>
#include <QFile>

#include <filesystem>

namespace testsupport {

// True when Qt, reading `folder` from the environment, names that very folder.
inline bool qtNamesFolder(const std::filesystem::path& folder) {
    const QByteArray bytes = QByteArray::fromStdString(folder.native());
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace testsupport
