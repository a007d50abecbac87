// Test helper run as a separate process by the shell tests.
//   platform_shell_probe args <out-file> [arguments...]   writes its arguments, NUL-terminated
//   platform_shell_probe request <program> <kind> <payload>  prints the reply
//   platform_shell_probe serve <program>                  runs as the instance: "open" prints
//                                                         the path, "quit" replies and ends
// With PROBE_ARGS_OUT set, any other first argument dumps all arguments to that file (this is
// how a desktop launcher's command line is checked).
#include "platform/shell/single_instance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int dumpArguments(const char* out, int argc, char** argv, int first) {
    std::ofstream f(out, std::ios::binary);
    for (int i = first; i < argc; ++i) f << argv[i] << '\0';
    return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "args" && argc > 2) return dumpArguments(argv[2], argc, argv, 3);
    if (mode != "request" && mode != "serve") {
        if (const char* out = std::getenv("PROBE_ARGS_OUT")) return dumpArguments(out, argc, argv, 1);
        return 64;
    }
    QCoreApplication app(argc, argv);
    if (mode == "request" && argc == 5) {
        const auto reply = platform::shell::SingleInstance::request(argv[2], argv[3], argv[4]);
        if (!reply) {
            std::printf("error %d %s\n", static_cast<int>(reply.error().kind), reply.error().message.c_str());
            return 2;
        }
        std::printf("%s\n", reply->c_str());
        return 0;
    }
    if (mode == "serve" && argc == 3) {
        platform::shell::SingleInstance instance(argv[2]);
        instance.handle("open", [](std::string_view path) {
            std::printf("open %.*s\n", static_cast<int>(path.size()), path.data());
            std::fflush(stdout);
            return std::string("opened");
        });
        instance.handle("quit", [&](std::string_view) {
            // Reply first, then stop listening and end, as a program that saves and quits does.
            QTimer::singleShot(0, &app, [&] {
                instance.stop();
                app.quit();
            });
            return std::string("bye");
        });
        const auto role = instance.start();
        if (role != platform::shell::SingleInstance::Role::Primary) {
            std::printf("%s\n", role == platform::shell::SingleInstance::Role::Secondary ? "secondary" : instance.error().c_str());
            return 3;
        }
        std::printf("primary\n");
        std::fflush(stdout);
        return app.exec();
    }
    return 64;
}
