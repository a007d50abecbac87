#pragma once
// A folder named in text for Qt's classes that take a file name as a QString (QPrinter's output
// file, QImage::save), which cannot carry the bytes of a folder named in other bytes, such as a
// temporary folder may be: the folder is reached through a descriptor of it, held while this lives.

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

namespace testsupport {

class FolderByText {
public:
    explicit FolderByText(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderByText() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderByText(const FolderByText&) = delete;
    FolderByText& operator=(const FolderByText&) = delete;

    // `name` (text) in the folder, as a name this process may open.
    QString operator/(std::string_view name) const {
        return QStringLiteral("/proc/self/fd/%1/").arg(fd_) + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }

private:
    int fd_;
};

}  // namespace testsupport
