#pragma once
// Whole-file buffers: the converters and title lookups read a whole file into memory and walk
// through it, or build a whole file in memory and write it out at the end. Open and capacity
// failures are reported into the message buffer.
//
// A write-mode buffer holds at most kWriteCapacity bytes. Every write and every seek is checked
// against it: going past it appends "Out of Memory #fopen2\n", marks the buffer failed, and a
// failed buffer is never written out (the old file stays as it was). The file is written on
// fclose2 through a temporary file renamed over the old one.

#include "synth/message_buffer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace synth {

struct FILE2 {
    static constexpr std::int64_t kWriteCapacity = 420000;  // bytes of a write-mode block

    std::vector<std::uint8_t> block;  // the memory block ("begin" is block.data())
    std::int64_t current = 0;         // read or write position, bytes from begin
    std::int64_t end = 0;             // read: size of the data; write: high-water mark
    int mode = 0;                     // 0 read, 1 write
    bool failed = false;              // write mode: the capacity was exceeded
    bool open = false;
    std::filesystem::path path;
    MessageBuffer* messages = nullptr;
};

// Mode text starting with "r": read the whole existing file. Any other: a new empty block that
// fclose2 writes to `path`. 1 opened, 0 failed ("ERROR! Unable to open %s\n" or
// "Out of Memory #fopen2\n" appended to `msgbuf`).
int fopen2(const std::filesystem::path& path, const char* mode, FILE2& f, MessageBuffer& msgbuf);
// The byte at the position (0..255), which then moves on; -1 at or past the end of the data.
int fgetc2(FILE2& f);
// origin 0: from the start; 1: from the position; other origins do not move.
// Write mode raises the high-water mark before and after the move.
void fseek2(FILE2& f, std::int64_t offset, int origin);
// Copies count bytes to the position and moves on. Returns count, or 0 when the block's
// capacity would be exceeded (nothing is written then and the buffer is marked failed).
std::size_t fwrite2(const void* bytes, std::size_t count, FILE2& f);
void fgetpos2(const FILE2& f, std::int64_t& position);
void fsetpos2(FILE2& f, std::int64_t position);
// Write mode: writes begin .. high-water mark to the file. Frees the block.
// 1 done, 0 failed (write-mode buffer over capacity, or the file could not be written:
// "ERROR! Unable to write %s\n").
int fclose2(FILE2& f);

}  // namespace synth
