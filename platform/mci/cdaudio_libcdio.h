#pragma once
// Internal: what the drive and image sources share on top of libcdio.

#include "platform/mci/cdaudio_toc.h"

#include <cdio/cdio.h>

#include <expected>
#include <string>
#include <string_view>

namespace platform::mci::detail {

// Collects libcdio's warnings and errors raised on this thread while it lives, so that a
// failure can say why; messages outside a capture are dropped (libcdio would print them).
class CdioLogCapture {
public:
    CdioLogCapture();
    ~CdioLogCapture();
    CdioLogCapture(const CdioLogCapture&) = delete;
    CdioLogCapture& operator=(const CdioLogCapture&) = delete;

    // The messages so far, joined by "; ", empty when none.
    const std::string& text() const { return text_; }
    void append(const char* message);

private:
    CdioLogCapture* outer_;
    std::string text_;
};

// The table of contents libcdio reports for an open disc or image.
std::expected<CdToc, std::string> tocFromCdio(CdIo_t* cdio);

// "reason (libcdio: messages)" or just the reason. libcdio names `path` by its bytes; here it
// reads as platform::text::pathForDisplay shows it.
std::string withLog(std::string reason, const CdioLogCapture& log, std::string_view path = {});

}  // namespace platform::mci::detail
