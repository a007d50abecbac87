/*
 * Implements the whole-file buffers. In read mode fopen2 loads an existing file whole into the
 * block; in write mode it checks that the destination can be opened, then allocates a zeroed block
 * of kWriteCapacity bytes. The position functions move current, and in write mode they keep end as
 * the furthest position reached, so fclose2 writes every byte up to that mark. The first capacity
 * failure sets failed and is reported; fclose2 writes only a buffer that never failed.
 */
#include "synth/file2.h"

#include "platform/files/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace synth {
namespace {

// Read mode loads at most this many bytes; a larger file is reported as out of memory rather than
// as unable to open.
constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;  // no caller reads anything near this

// Only write mode tracks a high-water mark; in read mode end is the data size and stays fixed.
void raiseHighWater(FILE2& f) {
    if (f.mode == 1) f.end = std::max(f.end, f.current);
}

// Write mode: a position outside the block can never be written out.
bool checkRoom(FILE2& f, std::int64_t from, std::int64_t to) {
    // Both ends may equal the capacity, so 10 bytes written from 419990 end at exactly 420000 and
    // pass, while one more byte fails.
    if (from >= 0 && to <= FILE2::kWriteCapacity) return true;
    // The message is appended only on a buffer's first failure.
    if (!f.failed && f.messages) f.messages->append("Out of Memory #fopen2\n");
    f.failed = true;
    return false;
}

}  // namespace

int fopen2(const std::filesystem::path& path, const char* mode, FILE2& f, MessageBuffer& msgbuf) {
    // Resetting first leaves f closed on every failure path, with the message buffer already
    // attached.
    f = FILE2{};
    f.path = path;
    f.messages = &msgbuf;
    if (mode && mode[0] == 'r') {
        auto data = platform::files::readWholeFile(path, kMaxReadBytes);
        if (!data) {
            if (data.error().kind == platform::files::FileError::Kind::TooLarge) {
                msgbuf.append("Out of Memory #fopen2\n");
            } else {
                msgbuf.appendf("ERROR! Unable to open %s\n", pathInMessages(path.native()).c_str());
            }
            return 0;
        }
        f.block = std::move(*data);
        f.end = static_cast<std::int64_t>(f.block.size());
        f.mode = 0;
    } else {
        // The old file stays until fclose2 replaces it; here we only make sure it can be made,
        // where fclose2 will write it (a link's target; a dangling link or a read-only file fail).
        const auto target = platform::files::replaceTarget(path);
        // O_NONBLOCK: a FIFO put there since the check fails here instead of waiting for a reader.
        const int fd =
            target ? ::open(target->c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666) : -1;
        if (fd < 0) {
            msgbuf.appendf("ERROR! Unable to open %s\n", pathInMessages(path.native()).c_str());
            return 0;
        }
        ::close(fd);
        try {
            // The block is zero-filled, so bytes skipped by a forward seek are written out as
            // zeros.
            f.block.assign(static_cast<std::size_t>(FILE2::kWriteCapacity), 0);
        } catch (const std::bad_alloc&) {
            msgbuf.append("Out of Memory #fopen2\n");
            return 0;
        }
        f.mode = 1;
    }
    f.open = true;
    return 1;
}

int fgetc2(FILE2& f) {
    // A relative seek can make the position negative; that reads as the end of the data.
    if (!f.open || f.current < 0 || f.current >= f.end) return -1;
    // After a write-mode seek past the block, end can lie beyond it, so the capacity also bounds
    // the read.
    if (f.mode == 1 && f.current >= FILE2::kWriteCapacity) return -1;
    return f.block[static_cast<std::size_t>(f.current++)];
}

void fseek2(FILE2& f, std::int64_t offset, int origin) {
    if (!f.open) return;
    // Raising before the move keeps the furthest position reached when the seek goes backward.
    raiseHighWater(f);
    if (origin == 0) {
        f.current = offset;
    } else if (origin == 1) {
        f.current += offset;
    } else {
        return;
    }
    if (f.mode == 1) {
        // A seek outside 0..capacity marks the buffer failed before anything is written there.
        checkRoom(f, f.current, f.current);
        raiseHighWater(f);
    }
}

std::size_t fwrite2(const void* bytes, std::size_t count, FILE2& f) {
    if (!f.open || f.mode != 1 || f.failed) return 0;
    // Clamping to capacity + 1 keeps the int64 sum from overflowing for huge counts, and any
    // clamped length still fails the check.
    const auto length = static_cast<std::int64_t>(
        std::min(count, static_cast<std::size_t>(FILE2::kWriteCapacity) + 1));
    if (!checkRoom(f, f.current, f.current + length)) return 0;
    if (count) std::memcpy(f.block.data() + f.current, bytes, count);
    f.current += static_cast<std::int64_t>(count);
    raiseHighWater(f);
    return count;
}

void fgetpos2(const FILE2& f, std::int64_t& position) { position = f.current; }

void fsetpos2(FILE2& f, std::int64_t position) {
    if (!f.open) return;
    raiseHighWater(f);
    f.current = position;
    if (f.mode == 1) checkRoom(f, f.current, f.current);
}

int fclose2(FILE2& f) {
    if (!f.open) return 0;
    int result = 1;
    if (f.mode == 1) {
        raiseHighWater(f);
        if (f.failed || f.end > FILE2::kWriteCapacity) {
            result = 0;
        } else {
            auto written = platform::files::writeFileAtomic(f.path, f.block.data(),
                                                            static_cast<std::size_t>(f.end));
            if (!written) {
                if (f.messages) f.messages->appendf("ERROR! Unable to write %s\n", pathInMessages(f.path.native()).c_str());
                result = 0;
            }
        }
    }
    MessageBuffer* messages = f.messages;
    f = FILE2{};
    f.messages = messages;
    return result;
}

}  // namespace synth
