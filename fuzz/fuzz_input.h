#pragma once
// What every fuzz target shares: the input as bytes or text, a scratch folder for readers that
// take a path, and a few bytes taken off the front of an input to choose among a reader's options.
//
// A target is one LLVMFuzzerTestOneInput; libFuzzer calls it in the fuzzing build and
// replay_main.cpp calls it for every file of a corpus in the regression build.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) { return {data, size}; }

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The process's own folder under the system's temporary folder, made on first use and removed
// when the process ends. Readers that only take a path read the input from a file in it.
const std::filesystem::path& scratchFolder();

// Writes `bytes` to `name` in the scratch folder (replacing what was there); the file's path.
std::filesystem::path writeScratchFile(std::string_view name, std::span<const std::uint8_t> bytes);

// The front of an input taken as option bytes: take() gives the next byte (0 once the input is
// used up) and rest() what is left for the reader.
class InputFront {
public:
    InputFront(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t take() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    std::span<const std::uint8_t> rest() const { return {data_, size_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace fuzz
