#pragma once
// One running instance per program and user, and requests handed to it by later starts
// ("open this path", "raise", "save and quit then reply"). No Qt in this header.
//
// The running instance listens on a local socket in the user's runtime folder (runtimeFolder():
// a folder only its owner may enter). Only processes of the same user are served (checked again
// on each connection). A request names a kind that the program registered with handle() and
// carries a payload of bytes; anything else (unknown kind, bad framing, a request over the size
// limits, a client that stalls) is dropped without an answer.
//
// Thread rules: SingleInstance lives on the UI thread, which must run an event loop for
// requests to be served; handlers run there. request() blocks the calling thread until the
// reply or the timeout, so never call it for the program's own instance from its UI thread.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::shell {

namespace fs = std::filesystem;

// The folder of the single-instance sockets and locks: $SUITE_RUNTIME_DIR when set; else
// $XDG_RUNTIME_DIR/suite where XDG_RUNTIME_DIR is a private folder of this user's (not a link)
// and that folder serves; else <home>/.cache/suite-runtime, in a home of this user's own
// ($HOME, else the password database's). Made with mode 0700 when missing; refused (with the
// reason) when it is not a folder owned by this user that only this user can enter. The mode of
// a folder that was already there is never changed. A folder another user made or owns never
// stands in the way but where SUITE_RUNTIME_DIR names it.
std::expected<fs::path, std::string> runtimeFolder();

// Whether Qt takes `dir` as its runtime folder from XDG_RUNTIME_DIR without a warning: a whole
// path in UTF-8 naming a folder of this user's, no link, of mode 0700.
bool qtCanUseRuntimeFolder(std::string_view dir);

// A runtime folder of ours that Qt can use (above): runtimeFolder() when it can, else the one in
// the user's home.
std::expected<fs::path, std::string> runtimeFolderForQt();

// Where a connection finds the socket at `socket`: that path, or, when Qt cannot connect to or
// listen at it, one through the socket's folder held open (/proc/self/fd/N/name, which the kernel
// resolves to the folder itself). Qt cannot when the path is too long: a socket's address has
// room for 108 bytes, of which Qt keeps two for a NUL before and after the path, so from 107 bytes
// on; nor when it is no UTF-8, as Qt takes it as text. The instance, request() and anyone else
// who connects use this one rule.
class SocketPlace {
public:
    explicit SocketPlace(const fs::path& socket);
    ~SocketPlace();  // closes the folder
    SocketPlace(const SocketPlace&) = delete;
    SocketPlace& operator=(const SocketPlace&) = delete;
    // The path to connect to or listen at, valid while this object lives.
    const std::string& path() const { return path_; }

private:
    int folder_ = -1;
    std::string path_;
};

inline constexpr std::size_t kMaxKindBytes = 32;             // kinds: [a-z0-9-], 1..32 bytes
inline constexpr std::size_t kMaxPayloadBytes = 64 * 1024;   // request payloads and replies

struct RequestError {
    enum class Kind {
        NotRunning,  // no instance listens
        Dropped,     // the instance closed the connection without a reply (refused request)
        Timeout,
        Invalid,     // a kind or payload this side already knows cannot be sent
        Io,
    };
    Kind kind = Kind::Io;
    std::string message;
};

class SingleInstance {
public:
    // `program` names the socket: [A-Za-z0-9_.-], 1..64 bytes, not starting with '.'.
    explicit SingleInstance(std::string program);
    ~SingleInstance();  // stops listening
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Handler of one request kind: takes the payload, gives the reply (bytes, may be empty).
    // Register before start(); a kind of the wrong form is ignored.
    using Handler = std::function<std::string(std::string_view payload)>;
    void handle(std::string kind, Handler handler);

    enum class Role {
        Primary,    // this instance now listens
        Secondary,  // another instance of the same user answers
        Failed,     // neither (see error()); the program may run on alone
    };
    // Listens, or finds the instance that does. A socket left by a dead instance is taken over.
    // With `waitForRelease` above zero, a running instance is waited for that long to go away
    // (after it was asked to quit) before Secondary is given.
    Role start(std::chrono::milliseconds waitForRelease = std::chrono::milliseconds{0});
    // Stops listening (for example before this instance quits on request).
    void stop();
    bool isListening() const;
    // What went wrong, folders named as the user reads them (UTF-8).
    const std::string& error() const;
    fs::path socketPath() const;
    // A client that has not sent a whole request after this long is dropped (default 3 s).
    void setStallTimeout(std::chrono::milliseconds timeout);

    // Sends one request to the running instance of `program` and waits for its reply.
    static std::expected<std::string, RequestError> request(std::string_view program, std::string_view kind,
                                                            std::string_view payload,
                                                            std::chrono::milliseconds timeout = std::chrono::seconds{5});

    // The bytes of a request as request() sends them: "SUI1", kind length (1 byte), kind,
    // payload length (4 bytes, little-endian), payload. The reply is its length (4 bytes,
    // little-endian) and its bytes.
    static std::string encodeRequest(std::string_view kind, std::string_view payload);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::shell
