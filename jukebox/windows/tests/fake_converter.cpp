// A converter for the single-play tests, copied into the jukebox's settings folder under the
// name a template gives. It writes its arguments NUL-terminated to "<itself>.args"; while
// "<itself>.hold" exists it waits (at most 30 s); unless "<itself>.fail" exists it then writes
// a one-note Standard MIDI File choosing program 42, named from its first argument (up to its
// first '.', then "MID") in the folder of the argument starting with "-O" or "/O".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::string self = argv[0];
    {
        std::ofstream args(self + ".args", std::ios::binary);
        for (int i = 1; i < argc; ++i) args << argv[i] << '\0';
    }
    for (int i = 0; i < 3000 && fs::exists(self + ".hold"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds{10});
    if (fs::exists(self + ".fail") || argc < 2) return 0;
    std::string out;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() >= 2 && (a.rfind("-O", 0) == 0 || a.rfind("/O", 0) == 0)) out = a.substr(2);
    }
    const std::string name = fs::path(argv[1]).filename().string();
    const auto dot = name.find('.');
    const std::string target = out + (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "MID";
    // Division 500 at 500000 us a quarter: one tick is a millisecond; the note lasts 100 ms.
    const std::vector<std::uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                                          0x00, 0xC0, 42, 0x00, 0x90, 60, 100, 0x64, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return 0;
}
