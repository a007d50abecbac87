// One instance per user: hand-over of requests, refusal of malformed or foreign requests,
// stale sockets, the private runtime folder, and a real second process.
#include "platform/shell/single_instance.h"
#include "platform/files/files.h"
#include "platform/testing/another_user.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/real_program.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace {

using platform::shell::RequestError;
using platform::shell::SingleInstance;
using platform::shell::SocketPlace;
using Role = SingleInstance::Role;
namespace fs = std::filesystem;

// Runs `work` on another thread while this thread's event loop serves the instance.
template <typename F>
auto whileServing(F work) {
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread t([&] {
        result = work();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    return result;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_ = tmp_ / "runtime";
        ::setenv("SUITE_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("SUITE_RUNTIME_DIR"); }

    testsupport::TempDir tmp_;
    fs::path runtime_;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsPathToTheFirst) {
    SingleInstance first("qor");
    std::vector<std::string> opened;
    first.handle("open", [&](std::string_view path) {
        opened.emplace_back(path);
        return std::string("ok");
    });
    ASSERT_EQ(first.start(), Role::Primary) << first.error();
    EXPECT_EQ(first.socketPath(), runtime_ / "qor.socket");
    struct stat st {};
    ASSERT_EQ(::stat(runtime_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the runtime folder is private";

    SingleInstance second("qor");
    EXPECT_EQ(second.start(), Role::Secondary);
    const std::string song = "/tmp/曲 の フォルダ/a;b $(x) `y`.QOR";
    const auto reply = whileServing([&] { return SingleInstance::request("qor", "open", song); });
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, "ok");
    EXPECT_EQ(opened, (std::vector<std::string>{song}));

    SingleInstance other("kvxwin");
    EXPECT_EQ(other.start(), Role::Primary) << "programs do not share an instance";
}

// A "save and quit" handler stops the instance while it answers: the socket it answers on
// used to die with the server under it.
TEST_F(SingleInstanceTest, AHandlerMayStopTheInstanceItAnswersFor) {
    SingleInstance first("kvxwin");
    first.handle("quit", [&](std::string_view) {
        first.stop();
        return std::string("saved");
    });
    ASSERT_EQ(first.start(), Role::Primary) << first.error();
    const auto reply = whileServing([&] { return SingleInstance::request("kvxwin", "quit", ""); });
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, "saved");
    EXPECT_FALSE(first.isListening());
    SingleInstance next("kvxwin");
    EXPECT_EQ(next.start(), Role::Primary) << next.error();
}

TEST_F(SingleInstanceTest, MalformedOverlongAndUnknownRequestsAreDroppedUnanswered) {
    SingleInstance instance("qor");
    int handled = 0;
    instance.handle("open", [&](std::string_view) {
        ++handled;
        return std::string("ok");
    });
    instance.setStallTimeout(std::chrono::milliseconds{300});
    ASSERT_EQ(instance.start(), Role::Primary);
    const SocketPlace place(instance.socketPath());
    const QString socket = QString::fromStdString(place.path());

    auto le32 = [](std::uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return s;
    };
    const std::string good = SingleInstance::encodeRequest("open", "/a");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"wrong magic", "HTTP/1.1 GET /\r\n\r\n"},
        {"empty kind", std::string("SUI1") + '\0' + le32(0)},
        {"kind too long", std::string("SUI1") + char(33) + std::string(33, 'a') + le32(0)},
        {"kind with capitals", SingleInstance::encodeRequest("OPEN", "/a")},
        {"kind not registered", SingleInstance::encodeRequest("raise", "")},
        {"payload over the limit (only the header sent)", std::string("SUI1") + char(4) + "open" + le32(64 * 1024 + 1)},
        {"bytes after the request", good + "x"},
        {"half a request, then silence", good.substr(0, 7)},
    };
    for (const auto& c : cases) {
        const auto result = whileServing([&] {
            QLocalSocket s;
            s.connectToServer(socket);
            if (!s.waitForConnected(2000)) return std::string("no connection");
            s.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
            s.waitForBytesWritten(2000);
            QElapsedTimer t;
            t.start();
            QByteArray got;
            while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < 5000) {
                s.waitForReadyRead(100);
                got += s.readAll();
            }
            got += s.readAll();
            if (s.state() == QLocalSocket::ConnectedState) return std::string("still connected");
            return got.isEmpty() ? std::string("dropped") : std::string("answered");
        });
        EXPECT_EQ(result, "dropped") << c.what;
    }
    EXPECT_EQ(handled, 0);

    const auto unknown = whileServing([&] { return SingleInstance::request("qor", "raise", ""); });
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, RequestError::Kind::Dropped);
    const auto tooLong = SingleInstance::request("qor", "open", std::string(64 * 1024 + 1, 'x'));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().kind, RequestError::Kind::Invalid) << "refused before sending";

    const auto fine = whileServing([&] { return SingleInstance::request("qor", "open", "/still/served"); });
    ASSERT_TRUE(fine) << "the instance still serves after all that";
    EXPECT_EQ(handled, 1);
}

TEST_F(SingleInstanceTest, NoInstanceMeansNotRunning) {
    const auto reply = SingleInstance::request("qor", "open", "/a", std::chrono::milliseconds{500});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, RequestError::Kind::NotRunning);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadInstanceIsTakenOver) {
    ASSERT_TRUE(platform::shell::runtimeFolder());
    const fs::path path = runtime_ / "qor.socket";
    const SocketPlace place(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, place.path().c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the file stays, nobody listens
    ASSERT_TRUE(fs::exists(path));
    SingleInstance instance("qor");
    EXPECT_EQ(instance.start(), Role::Primary) << instance.error();
}

// A folder that others may enter used to be made private behind the user's back; it is refused
// with the reason and left as it was.
TEST_F(SingleInstanceTest, RuntimeFolderMustBeAPrivateFolderOfThisUser) {
    ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
    for (const ::mode_t mode : {0755, 0750, 0711, 0701}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(runtime_.c_str(), mode), 0);
        const auto refused = platform::shell::runtimeFolder();
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("other users"), std::string::npos) << refused.error();
        SingleInstance instance("qor");
        EXPECT_EQ(instance.start(), Role::Failed);
        EXPECT_EQ(instance.error(), refused.error());
        struct stat st {};
        ::stat(runtime_.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, mode) << "the folder's mode is the user's";
    }
    ASSERT_EQ(::chmod(runtime_.c_str(), 0700), 0);
    ASSERT_TRUE(platform::shell::runtimeFolder());

    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(runtime_.c_str(), 65534, 65534), 0);
        const auto foreign = platform::shell::runtimeFolder();
        ASSERT_FALSE(foreign);
        EXPECT_NE(foreign.error().find("another user"), std::string::npos) << foreign.error();
        SingleInstance instance("qor");
        EXPECT_EQ(instance.start(), Role::Failed);
        EXPECT_NE(instance.error().find("another user"), std::string::npos);
        ASSERT_EQ(::chown(runtime_.c_str(), 0, 0), 0);
    }

    const fs::path link = tmp_ / "link";
    fs::create_directory_symlink(runtime_, link);
    ::setenv("SUITE_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_FALSE(platform::shell::runtimeFolder()) << "a symbolic link is not trusted";
    const fs::path file = tmp_ / "file";
    std::ofstream(file) << "x";
    ::setenv("SUITE_RUNTIME_DIR", file.c_str(), 1);
    EXPECT_FALSE(platform::shell::runtimeFolder());
}

// zelcdn shows this text in its start-up box: a folder named in CP932 showed as stand-ins.
TEST_F(SingleInstanceTest, TheRefusalNamesTheRuntimeFolderAsItReads) {
    const fs::path folder = tmp_ / "\x89\xcc";  // 歌
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ::setenv("SUITE_RUNTIME_DIR", folder.c_str(), 1);
    SingleInstance instance("qor");
    EXPECT_EQ(instance.start(), Role::Failed);
    EXPECT_NE(instance.error().find("/歌: "), std::string::npos) << instance.error();
    const auto request = SingleInstance::request("qor", "open", "x");
    ASSERT_FALSE(request);
    EXPECT_NE(request.error().message.find("/歌: "), std::string::npos) << request.error().message;
}

TEST_F(SingleInstanceTest, BadNamesAreRefused) {
    SingleInstance instance("../qor");
    EXPECT_EQ(instance.start(), Role::Failed);
    EXPECT_EQ(SingleInstance::request("../qor", "open", "").error().kind, RequestError::Kind::Invalid);
    EXPECT_EQ(SingleInstance::request("qor", "Open", "").error().kind, RequestError::Kind::Invalid);
}

// Two processes: the probe serves as the running instance; this process starts second, hands a
// path over, then asks it to quit and takes over once it has gone.
TEST_F(SingleInstanceTest, AnotherProcessServesHandsOverAndIsReplaced) {
    QProcess probe;
    probe.start(QString::fromStdString(testsupport::builtProgram("platform_shell_probe")), {QStringLiteral("serve"), QStringLiteral("kvxwin")});
    ASSERT_TRUE(probe.waitForStarted());
    ASSERT_TRUE(probe.waitForReadyRead(10000));
    ASSERT_EQ(probe.readLine().trimmed(), QByteArray("primary"));

    SingleInstance me("kvxwin");
    EXPECT_EQ(me.start(), Role::Secondary);
    const std::string song = "/home/u/My Songs/it's \"mine\" & yours|*.KVX";
    const auto opened = SingleInstance::request("kvxwin", "open", song);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(*opened, "opened");
    ASSERT_TRUE(probe.waitForReadyRead(10000));
    EXPECT_EQ(probe.readLine().toStdString(), "open " + song + "\n");

    const auto bye = SingleInstance::request("kvxwin", "quit", "");
    ASSERT_TRUE(bye) << bye.error().message;
    EXPECT_EQ(*bye, "bye");
    EXPECT_EQ(me.start(std::chrono::seconds{10}), Role::Primary) << me.error();
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(probe.exitCode(), 0);
}

TEST_F(SingleInstanceTest, AProcessStartedSecondHandsItsPathToThisOne) {
    SingleInstance me("qor");
    std::string got;
    me.handle("open", [&](std::string_view p) {
        got = p;
        return std::string("opened");
    });
    ASSERT_EQ(me.start(), Role::Primary);
    QProcess second;
    second.start(QString::fromStdString(testsupport::builtProgram("platform_shell_probe")), {QStringLiteral("request"), QStringLiteral("qor"), QStringLiteral("open"),
                                               QStringLiteral("/tmp/song.QOR")});
    QElapsedTimer t;
    t.start();
    while (second.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), QByteArray("opened"));
    EXPECT_EQ(got, "/tmp/song.QOR");
}

// A socket's path has room for 107 bytes, and a runtime folder deeper than that (a test's under
// a long TMPDIR) could not be listened in: the program ran without its single instance and a
// second start opened a second window. The folder is reached through a handle now; the socket
// lies in it, serves another process, and goes with the instance.
TEST_F(SingleInstanceTest, ARuntimeFolderTooDeepForASocketPathServesAsAnyOther) {
    const fs::path deep = runtime_ / std::string(60, 'd') / std::string(60, 'e');
    fs::create_directories(deep.parent_path());
    ::setenv("SUITE_RUNTIME_DIR", deep.c_str(), 1);
    ASSERT_GE((deep / "qor.socket").native().size(), sizeof(sockaddr_un::sun_path));
    {
        SingleInstance me("qor");
        std::string got;
        me.handle("open", [&](std::string_view p) {
            got = p;
            return std::string("opened");
        });
        ASSERT_EQ(me.start(), Role::Primary) << me.error();
        EXPECT_EQ(me.socketPath(), deep / "qor.socket");
        EXPECT_TRUE(fs::is_socket(deep / "qor.socket"));
        SingleInstance second("qor");
        EXPECT_EQ(second.start(), Role::Secondary) << second.error();

        QProcess other;
        other.start(QString::fromStdString(testsupport::builtProgram("platform_shell_probe")),
                    {QStringLiteral("request"), QStringLiteral("qor"), QStringLiteral("open"), QStringLiteral("/tmp/song.QOR")});
        QElapsedTimer t;
        t.start();
        while (other.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            other.waitForFinished(10);
        }
        EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
        EXPECT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("opened"));
        EXPECT_EQ(got, "/tmp/song.QOR");
    }
    EXPECT_FALSE(fs::exists(deep / "qor.socket")) << "removed with the instance";
    SingleInstance next("qor");
    EXPECT_EQ(next.start(), Role::Primary) << next.error();
}

// Qt takes a socket's path as text, and a runtime folder named in bytes that are no UTF-8 (歌 in
// CP932, or no text at all) became stand-ins there: listen failed with a name error, and every
// start ran alone. Such a folder is reached through a handle, as a deep one is: the socket lies
// in it, a second start finds the first, and another process hands it a path in those bytes.
TEST_F(SingleInstanceTest, ARuntimeFolderNamedInBytesThatAreNoUtf8ServesAsAnyOther) {
    ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
    for (const char* name : {"\x89\xcc", "\xff\xfe"}) {
        const fs::path folder = runtime_ / name;
        SCOPED_TRACE(folder.native());
        ::setenv("SUITE_RUNTIME_DIR", folder.c_str(), 1);
        {
            SingleInstance first("qor");
            std::string got;
            first.handle("open", [&](std::string_view p) {
                got = p;
                return std::string("opened");
            });
            ASSERT_EQ(first.start(), Role::Primary) << first.error();
            EXPECT_TRUE(fs::is_socket(folder / "qor.socket"));
            SingleInstance second("qor");
            EXPECT_EQ(second.start(), Role::Secondary) << second.error();

            const std::string song = (folder / "\x89\xb9.QOR").native();
            const auto handed = whileServing([&] {
                return testsupport::runTool({testsupport::builtProgram("platform_shell_probe"), "request", "qor", "open", song});
            });
            EXPECT_EQ(handed.exitCode, 0) << handed.out << handed.err;
            EXPECT_EQ(handed.out, "opened\n");
            EXPECT_EQ(got, song);
        }
        EXPECT_FALSE(fs::exists(folder / "qor.socket")) << "removed with the instance";
    }
}

// Qt keeps room for a NUL before and after a socket's path and refused one of 107 bytes, which
// the instance handed it as it stood: the program ran without its single instance. Every length
// around the limit listens, is found by a second start and answers a request. The tests' own way
// to the socket had a rule of its own, from 108 bytes, and found no socket at 107 (under a TMPDIR
// of 61 bytes): a client of our own connects at every length too.
TEST_F(SingleInstanceTest, EverySocketPathLengthAroundTheLimitListensAndAnswers) {
    const std::string socket = "qor.socket";
    constexpr std::size_t kShortest = 100, kLongest = 110;
    // The lengths need a base shorter than the shortest; a long TMPDIR gives none, /tmp does.
    std::unique_ptr<testsupport::TempDir> shortBase;
    fs::path base = tmp_.path();
    if (base.native().size() + 3 + socket.size() > kShortest) {
        try {
            shortBase = std::make_unique<testsupport::TempDir>("/tmp");
        } catch (const std::system_error& e) {
            GTEST_SKIP() << "no folder short enough for a 100-byte socket path: " << e.what();
        }
        base = shortBase->path();
    }
    for (std::size_t length = kShortest; length <= kLongest; ++length) {
        SCOPED_TRACE(length);
        // base/ddd.../qor.socket, the runtime folder made by the instance itself.
        const fs::path runtime = base / std::string(length - base.native().size() - 2 - socket.size(), 'd');
        ::setenv("SUITE_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_EQ((runtime / socket).native().size(), length);
        SingleInstance me("qor");
        me.handle("open", [](std::string_view p) { return "opened " + std::string(p); });
        ASSERT_EQ(me.start(), Role::Primary) << me.error();
        EXPECT_TRUE(fs::is_socket(runtime / socket));
        SingleInstance second("qor");
        EXPECT_EQ(second.start(), Role::Secondary) << second.error();
        const auto reply = whileServing([] { return SingleInstance::request("qor", "open", "/tmp/a.QOR"); });
        ASSERT_TRUE(reply) << reply.error().message;
        EXPECT_EQ(*reply, "opened /tmp/a.QOR");
        const SocketPlace place(runtime / socket);
        const bool connected = whileServing([&] {
            QLocalSocket s;
            s.connectToServer(QString::fromStdString(place.path()));
            return s.waitForConnected(2000);
        });
        EXPECT_TRUE(connected) << "our own client finds it: " << place.path();
    }
}

}  // namespace

namespace runtime {

using testsupport::ScopedVariable;

// Makes `path` a folder of `mode`, owned by `owner` (root may hand it to another user).
void makeFolder(const fs::path& path, ::mode_t mode, ::uid_t owner = ::geteuid()) {
    fs::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (owner != ::geteuid()) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
}

// Every path below `folder` but in `apart`, links not followed.
std::set<fs::path> listing(const fs::path& folder, const fs::path& apart) {
    std::set<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!platform::files::liesIn(entry.path().native(), apart.native())) paths.insert(entry.path());
    return paths;
}

// Where the runtime folder came from a session's XDG_RUNTIME_DIR that did not serve this user
// (unset, relative, missing, a link, another user's, or open to others), or whose "suite" folder
// another user had made (root, started with a user's environment, made it its own), it was
// /tmp/suite-<uid>, a name any user can take first, or the program refused to start: zelcdn, qor
// and kvxwin ended, the others ran unguarded. Now such a folder is passed over for one in the
// user's own home, and nothing is made in another user's folder.
TEST(RuntimeFolder, IsTheSessionsWhereItServesElseOneInTheUsersOwnHome) {
    testsupport::TempDir dir;
    const fs::path home = dir / "home", session = dir / "session", fallback = home / ".cache" / "suite-runtime";
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::optional<std::string> xdg;
        std::function<void()> prepare;
        fs::path expected;
        bool onlyAsRoot = false;
    };
    const Case cases[] = {
        {"no XDG_RUNTIME_DIR", std::nullopt, [] {}, fallback},
        {"a relative XDG_RUNTIME_DIR", "session", [&] { makeFolder(session, 0700); }, fallback},
        {"a missing XDG_RUNTIME_DIR", session.native(), [] {}, fallback},
        {"XDG_RUNTIME_DIR a link to a private folder", (dir / "link").native(),
         [&] {
             makeFolder(session, 0700);
             fs::create_directory_symlink(session, dir / "link");
         },
         fallback},
        {"XDG_RUNTIME_DIR that others may enter", session.native(), [&] { makeFolder(session, 0755); }, fallback},
        {"its suite folder open to others", session.native(),
         [&] {
             makeFolder(session, 0700);
             makeFolder(session / "suite", 0755);
         },
         fallback},
        {"the session's own", session.native(), [&] { makeFolder(session, 0700); }, session / "suite"},
        {"another user's XDG_RUNTIME_DIR", session.native(), [&] { makeFolder(session, 0700, 4242); }, fallback, true},
        {"its suite folder another user's", session.native(),
         [&] {
             makeFolder(session, 0700);
             makeFolder(session / "suite", 0700, 4242);
         },
         fallback, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onlyAsRoot && !root) continue;  // only root can give a folder to another user
        fs::remove_all(home);
        fs::remove_all(session);
        fs::remove_all(dir / "link");
        makeFolder(home, 0755);
        c.prepare();
        const ScopedVariable suite("SUITE_RUNTIME_DIR", std::nullopt), homeVariable("HOME", home.native()),
            xdg("XDG_RUNTIME_DIR", c.xdg);
        const testsupport::ScopedCurrentFolder in(dir.path());
        const auto before = listing(dir.path(), home);
        const auto found = platform::shell::runtimeFolder();
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(*found, c.expected);
        struct stat st {};
        ASSERT_EQ(::lstat(found->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        if (c.expected == fallback) {
            EXPECT_EQ(listing(dir.path(), home), before) << "nothing made but in the home";
            SingleInstance instance("qor");
            EXPECT_EQ(instance.start(), Role::Primary) << instance.error();
            EXPECT_EQ(instance.socketPath(), fallback / "qor.socket");
        }
        // Qt takes it too, without a warning.
        EXPECT_TRUE(platform::shell::qtCanUseRuntimeFolder(platform::shell::runtimeFolderForQt().value_or(fs::path()).native()));
    }
    fs::remove_all(session);  // folders handed to another user
}

// A folder another user made under the shared /tmp, with the name the runtime folder took
// there when XDG_RUNTIME_DIR was unset (su, cron, ssh without a login manager), kept the user's
// programs from starting. Now their folder lies in their own home.
TEST(RuntimeFolder, AFolderAnotherUserMadeInTheSharedTemporaryFolderStandsInNobodysWay) {
    std::string why;
    const auto session = testsupport::sessionAsAnotherUser(4242, "platform_shell_probe", why);
    if (!session) GTEST_SKIP() << why;
    const testsupport::FolderTakenFirst taken("/tmp/suite-4242");  // by this user (root)
    testsupport::RealProgram serving("platform_shell_probe", session->dir->path(), {QStringLiteral("serve"), QStringLiteral("qor")},
                                     session->environment, session->inChild);
    EXPECT_TRUE(serving.said("primary")) << serving.errors();
    testsupport::RealProgram second("platform_shell_probe", session->dir->path(),
                                    {QStringLiteral("request"), QStringLiteral("qor"), QStringLiteral("open"), QStringLiteral("x")},
                                    session->environment, session->inChild);
    EXPECT_TRUE(second.said("opened")) << second.errors();
    EXPECT_TRUE(serving.said("open x"));
    EXPECT_TRUE(fs::exists(session->home / ".cache" / "suite-runtime" / "qor.socket"));
    EXPECT_TRUE(fs::is_empty(taken.path()));
}

}  // namespace runtime
