#include "platform/shell/single_instance.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

namespace platform::shell {
namespace {

constexpr char kMagic[4] = {'S', 'U', 'I', '1'};
constexpr std::size_t kHeaderBytes = 4 + 1;  // magic, kind length

bool validKind(std::string_view kind) {
    if (kind.empty() || kind.size() > kMaxKindBytes) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool validProgram(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

std::uint32_t readLe32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

void appendLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

enum class Parse { Incomplete, Bad, Done };

// One request frame, whole and nothing after it.
Parse parseRequest(const QByteArray& b, std::string& kind, std::string& payload) {
    const auto size = static_cast<std::size_t>(b.size());
    if (size > kHeaderBytes + kMaxKindBytes + 4 + kMaxPayloadBytes) return Parse::Bad;
    if (std::memcmp(b.constData(), kMagic, std::min<std::size_t>(size, 4)) != 0) return Parse::Bad;
    if (size < kHeaderBytes) return Parse::Incomplete;
    const std::size_t kindBytes = static_cast<unsigned char>(b[4]);
    if (kindBytes == 0 || kindBytes > kMaxKindBytes) return Parse::Bad;
    if (size < kHeaderBytes + kindBytes) return Parse::Incomplete;
    kind.assign(b.constData() + kHeaderBytes, kindBytes);
    if (!validKind(kind)) return Parse::Bad;
    if (size < kHeaderBytes + kindBytes + 4) return Parse::Incomplete;
    const std::size_t payloadBytes = readLe32(b.constData() + kHeaderBytes + kindBytes);
    if (payloadBytes > kMaxPayloadBytes) return Parse::Bad;
    const std::size_t total = kHeaderBytes + kindBytes + 4 + payloadBytes;
    if (size < total) return Parse::Incomplete;
    if (size > total) return Parse::Bad;
    payload.assign(b.constData() + kHeaderBytes + kindBytes + 4, payloadBytes);
    return Parse::Done;
}

// The peer's user must be ours (the folder's mode already keeps others out).
bool peerIsSameUser(QLocalSocket* s) {
    ucred cred{};
    socklen_t len = sizeof cred;
    const auto fd = static_cast<int>(s->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

// Serialises start() across processes of one user, so that two starts cannot both decide the
// socket is stale and both listen.
class StartLock {
public:
    explicit StartLock(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~StartLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_ = -1;
};

bool answers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool ok = probe.waitForConnected(1000);
    probe.abort();
    return ok;
}

}  // namespace

SocketPlace::SocketPlace(const fs::path& socket) : path_(socket.native()) {
    // Qt takes the path as text: bytes that are no UTF-8 would name another file.
    const bool fits = socket.native().size() + 2 <= sizeof(sockaddr_un::sun_path);
    if (fits && text::isUtf8(socket.native())) return;
    folder_ = ::open(socket.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0) path_ = "/proc/self/fd/" + std::to_string(folder_) + "/" + socket.filename().native();
}

SocketPlace::~SocketPlace() {
    if (folder_ >= 0) ::close(folder_);
}

namespace {

// `dir` made when missing and checked as runtimeFolder() says.
std::expected<fs::path, std::string> checkedRuntimeFolder(const fs::path& dir) {
    const bool created = ::mkdir(dir.c_str(), 0700) == 0;
    if (!created && errno != EEXIST)
        return std::unexpected(text::pathForDisplay(dir) + ": cannot create the runtime folder: " + std::strerror(errno));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(text::pathForDisplay(dir) + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(text::pathForDisplay(dir) + ": the runtime folder is not a folder");
    if (st.st_uid != ::geteuid()) return std::unexpected(text::pathForDisplay(dir) + ": the runtime folder belongs to another user");
    // A folder that was already there is the user's to fix: its mode is never changed here.
    if (!created && (st.st_mode & 077) != 0)
        return std::unexpected(text::pathForDisplay(dir) + ": the runtime folder may be entered by other users (its mode must be 0700)");
    // Ours may lack owner bits that a strict umask took away.
    if (created && (st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return std::unexpected(text::pathForDisplay(dir) + ": cannot make the runtime folder usable: " + std::strerror(errno));
    return dir;
}

// A folder of this user's that no other user may write into, so that nobody can put another in
// its place. Links are followed: a home may be reached through one.
bool folderOnlyWeChange(const fs::path& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Whether `dir` is a folder of this user's, no link, whose mode leaves nothing of `othersBits`
// and keeps all of `ownerBits`.
bool privateFolder(const fs::path& dir, ::mode_t othersBits, ::mode_t ownerBits = 0) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & othersBits) == 0 &&
           (st.st_mode & ownerBits) == ownerBits;
}

// $XDG_RUNTIME_DIR when it serves this user: a whole path naming a folder of its own, no link,
// that nobody else may enter. Another user's (root started with the user's environment) is
// left alone: a folder made there would lock its owner out.
std::optional<fs::path> sessionRuntimeFolder() {
    const char* x = std::getenv("XDG_RUNTIME_DIR");
    if (!x || *x != '/' || !privateFolder(x, 077)) return std::nullopt;
    return fs::path(x);
}

// <home>/.cache/suite-runtime, in a home that is this user's own: $HOME, else (not the user's,
// as when root keeps a user's HOME) the home of the password database. Only this user can
// have made it, where any fixed name in a shared folder such as /tmp can be taken first.
std::expected<fs::path, std::string> homeRuntimeFolder() {
    fs::path home = files::homeFolder();
    if (home.empty() || !folderOnlyWeChange(home)) home = files::passwordHomeFolder();
    if (home.empty() || !folderOnlyWeChange(home))
        return std::unexpected(std::string("no runtime folder: XDG_RUNTIME_DIR names no private folder of this user's, and no home "
                                           "folder of its own can hold one"));
    const fs::path cache = home / ".cache";
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(text::pathForDisplay(cache) + ": cannot create the folder: " + std::strerror(errno));
    if (!folderOnlyWeChange(cache))
        return std::unexpected(text::pathForDisplay(cache) + ": not a folder of this user's that only it may change");
    return checkedRuntimeFolder(cache / "suite-runtime");
}

// Qt takes its runtime folder from the environment as text and accepts only a folder of the
// user's own, no link, of mode 0700; else it warns and makes one of its own.
bool qtAccepts(const fs::path& dir) { return dir.is_absolute() && text::isUtf8(dir.native()) && privateFolder(dir, 077, 0700); }

}  // namespace

std::expected<fs::path, std::string> runtimeFolder() {
    if (const char* s = std::getenv("SUITE_RUNTIME_DIR"); s && *s) return checkedRuntimeFolder(s);
    if (const auto session = sessionRuntimeFolder())
        if (auto ours = checkedRuntimeFolder(*session / "suite")) return ours;
    return homeRuntimeFolder();
}

bool qtCanUseRuntimeFolder(std::string_view dir) { return qtAccepts(fs::path(dir)); }

std::expected<fs::path, std::string> runtimeFolderForQt() {
    auto ours = runtimeFolder();
    if (ours && qtAccepts(*ours)) return ours;
    auto home = homeRuntimeFolder();
    if (home && qtAccepts(*home)) return home;
    if (!ours) return ours;
    return std::unexpected(text::pathForDisplay(home ? *home : *ours) + ": Qt cannot use the runtime folder");
}

struct SingleInstance::Impl {
    std::string program;
    std::map<std::string, Handler, std::less<>> handlers;
    std::unique_ptr<QLocalServer> server;
    std::unique_ptr<SocketPlace> place;  // held while the server listens there
    std::string error;
    fs::path path;
    std::chrono::milliseconds stallTimeout{3000};
    // Handlers running now; shared so a handler may even destroy this object.
    std::shared_ptr<int> dispatching = std::make_shared<int>(0);

    void serve(QLocalSocket* s) {
        QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!peerIsSameUser(s)) {
            s->abort();
            s->deleteLater();
            return;
        }
        auto* stall = new QTimer(s);
        stall->setSingleShot(true);
        QObject::connect(stall, &QTimer::timeout, s, [s] {
            s->abort();
            s->deleteLater();
        });
        stall->start(stallTimeout);
        auto* buffer = new QByteArray;
        QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(s, &QLocalSocket::readyRead, s, [this, s, buffer, stall, dispatchingNow = dispatching] {
            buffer->append(s->readAll());
            std::string kind, payload;
            const Parse p = parseRequest(*buffer, kind, payload);
            if (p == Parse::Incomplete) return;
            auto handler = handlers.find(kind);
            if (p == Parse::Bad || handler == handlers.end()) {
                s->abort();
                s->deleteLater();
                return;
            }
            stall->stop();
            buffer->clear();
            std::string reply;
            try {
                // Copied: the handler may register or drop handlers, or end this object.
                const Handler run = handler->second;
                ++*dispatchingNow;
                reply = run(payload);
                --*dispatchingNow;
            } catch (...) {
                --*dispatchingNow;
                s->abort();
                s->deleteLater();
                return;
            }
            if (reply.size() > kMaxPayloadBytes) reply.resize(kMaxPayloadBytes);
            std::string frame;
            appendLe32(frame, static_cast<std::uint32_t>(reply.size()));
            frame += reply;
            s->write(frame.data(), static_cast<qint64>(frame.size()));
            s->flush();
            s->disconnectFromServer();
        });
    }
};

SingleInstance::SingleInstance(std::string program) : impl_(std::make_unique<Impl>()) {
    impl_->program = std::move(program);
}

SingleInstance::~SingleInstance() { stop(); }

void SingleInstance::handle(std::string kind, Handler handler) {
    if (!validKind(kind) || !handler) return;
    impl_->handlers[std::move(kind)] = std::move(handler);
}

void SingleInstance::setStallTimeout(std::chrono::milliseconds timeout) { impl_->stallTimeout = timeout; }

SingleInstance::Role SingleInstance::start(std::chrono::milliseconds waitForRelease) {
    if (isListening()) return Role::Primary;
    if (!validProgram(impl_->program)) {
        impl_->error = "bad program name for the instance socket: \"" + impl_->program + "\"";
        return Role::Failed;
    }
    const auto dir = runtimeFolder();
    if (!dir) {
        impl_->error = dir.error();
        return Role::Failed;
    }
    impl_->path = *dir / (impl_->program + ".socket");
    auto place = std::make_unique<SocketPlace>(impl_->path);
    const QString path = QString::fromStdString(place->path());
    const auto deadline = std::chrono::steady_clock::now() + waitForRelease;
    auto adopt = [this, &place](std::unique_ptr<QLocalServer> server) {
        QLocalServer* raw = server.get();
        QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
            while (QLocalSocket* s = raw->nextPendingConnection()) impl_->serve(s);
        });
        impl_->server = std::move(server);
        impl_->place = std::move(place);
        impl_->error.clear();
        return Role::Primary;
    };
    for (;;) {
        {
            StartLock lock(*dir / (impl_->program + ".lock"));
            // No socket options: Qt would bind elsewhere and rename over a live socket. The
            // folder's mode keeps other users out.
            auto server = std::make_unique<QLocalServer>();
            if (server->listen(path)) return adopt(std::move(server));
            if (server->serverError() != QAbstractSocket::AddressInUseError) {
                impl_->error = text::pathForDisplay(impl_->path) + ": " + server->errorString().toStdString();
                return Role::Failed;
            }
            if (!answers(path)) {
                // Left by an instance that died: take it over.
                QLocalServer::removeServer(path);
                if (server->listen(path)) return adopt(std::move(server));
                impl_->error = text::pathForDisplay(impl_->path) + ": " + server->errorString().toStdString();
                return Role::Failed;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) return Role::Secondary;
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
    }
}

void SingleInstance::stop() {
    if (!impl_->server) return;
    impl_->server->close();
    if (*impl_->dispatching > 0) {
        // A handler is stopping us while it answers on one of the server's sockets, which die
        // with the server: let the reply go out first.
        impl_->server.release()->deleteLater();
    } else {
        impl_->server.reset();
    }
    impl_->place.reset();  // closed, the server no longer needs its folder
}

bool SingleInstance::isListening() const { return impl_->server && impl_->server->isListening(); }

const std::string& SingleInstance::error() const { return impl_->error; }

fs::path SingleInstance::socketPath() const { return impl_->path; }

std::string SingleInstance::encodeRequest(std::string_view kind, std::string_view payload) {
    std::string frame(kMagic, sizeof kMagic);
    frame.push_back(static_cast<char>(kind.size() & 0xFF));
    frame.append(kind);
    appendLe32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

std::expected<std::string, RequestError> SingleInstance::request(std::string_view program, std::string_view kind,
                                                                 std::string_view payload, std::chrono::milliseconds timeout) {
    using Kind = RequestError::Kind;
    if (!validProgram(program)) return std::unexpected(RequestError{Kind::Invalid, "bad program name"});
    if (!validKind(kind)) return std::unexpected(RequestError{Kind::Invalid, "bad request kind"});
    if (payload.size() > kMaxPayloadBytes) return std::unexpected(RequestError{Kind::Invalid, "request too long"});
    const auto dir = runtimeFolder();
    if (!dir) return std::unexpected(RequestError{Kind::Io, dir.error()});
    const SocketPlace place(*dir / (std::string(program) + ".socket"));
    const QString path = QString::fromStdString(place.path());

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto remaining = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(left.count(), 0));
    };
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(remaining())) {
        const auto e = s.error();
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
            return std::unexpected(RequestError{Kind::NotRunning, s.errorString().toStdString()});
        if (e == QLocalSocket::SocketTimeoutError)
            return std::unexpected(RequestError{Kind::Timeout, "no connection in time"});
        return std::unexpected(RequestError{Kind::Io, s.errorString().toStdString()});
    }
    const std::string frame = encodeRequest(kind, payload);
    s.write(frame.data(), static_cast<qint64>(frame.size()));
    while (s.bytesToWrite() > 0) {
        if (!s.waitForBytesWritten(remaining())) {
            if (s.state() != QLocalSocket::ConnectedState)
                return std::unexpected(RequestError{Kind::Dropped, "the instance closed the connection"});
            return std::unexpected(RequestError{Kind::Timeout, "request not sent in time"});
        }
    }
    QByteArray reply;
    for (;;) {
        reply.append(s.readAll());
        if (reply.size() >= 4) {
            const std::size_t n = readLe32(reply.constData());
            if (n > kMaxPayloadBytes) return std::unexpected(RequestError{Kind::Io, "reply too long"});
            if (static_cast<std::size_t>(reply.size()) >= 4 + n) return std::string(reply.constData() + 4, n);
        }
        if (s.state() != QLocalSocket::ConnectedState && s.bytesAvailable() == 0)
            return std::unexpected(RequestError{Kind::Dropped, "the instance closed the connection without a reply"});
        if (remaining() == 0) return std::unexpected(RequestError{Kind::Timeout, "no reply in time"});
        s.waitForReadyRead(remaining());
    }
}

}  // namespace platform::shell
