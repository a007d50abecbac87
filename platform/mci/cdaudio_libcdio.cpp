/*
 * Routes libcdio's log messages into the innermost CdioLogCapture on the calling thread, turns
 * libcdio's track listing into a CdToc, and appends captured messages to a failure reason.
 * Captures nest: each remembers the capture it replaced and restores it when destroyed, so they
 * must end in reverse order of creation on the thread that made them. The handler is installed
 * once per process, by the first capture.
 */
#include "platform/mci/cdaudio_libcdio.h"

#include "platform/text/cp932.h"

#include <cdio/logging.h>

#include <mutex>

namespace platform::mci::detail {

namespace {

// thread_local, so that captures on different threads never collect each other's messages.
thread_local CdioLogCapture* current = nullptr;

void logHandler(cdio_log_level_t level, const char message[]) {
    // Only warnings and worse are kept; with no capture on this thread the message is dropped.
    if (current && level >= CDIO_LOG_WARN && message) current->append(message);
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(logHandler); });
}

}  // namespace

CdioLogCapture::CdioLogCapture() : outer_(current) {
    installHandler();
    current = this;
}

CdioLogCapture::~CdioLogCapture() { current = outer_; }

void CdioLogCapture::append(const char* message) {
    std::string m(message);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    // Once the text passes 2000 bytes later messages are dropped; the one that crossed the limit
    // is still kept whole.
    if (m.empty() || text_.size() > 2000) return;
    if (!text_.empty()) text_ += "; ";
    text_ += m;
}

std::expected<CdToc, std::string> tocFromCdio(CdIo_t* cdio) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return std::unexpected(std::string("no tracks"));
    std::vector<CdTrack> tracks;
    // Tracks are numbered first to first+count-1, e.g. first 1 and count 3 give 1, 2, 3; one track
    // with no start fails the whole table.
    for (int n = first; n < first + count; ++n) {
        const lsn_t lsn = cdio_get_track_lsn(cdio, static_cast<track_t>(n));
        if (lsn == CDIO_INVALID_LSN) return std::unexpected("no start for track " + std::to_string(n));
        const track_format_t format = cdio_get_track_format(cdio, static_cast<track_t>(n));
        // Every format other than audio is taken for data.
        tracks.push_back({n, format == TRACK_FORMAT_AUDIO ? CdTrackType::Audio : CdTrackType::Data, lsn});
    }
    const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadout == CDIO_INVALID_LSN) return std::unexpected(std::string("no lead-out"));
    return CdToc::make(std::move(tracks), leadout);
}

std::string withLog(std::string reason, const CdioLogCapture& log, std::string_view path) {
    if (log.text().empty()) return reason;
    std::string messages = log.text();
    if (!path.empty()) {
        const std::string shown = text::pathForDisplay(path);
        // The search resumes after the text just inserted, so a shown path that contains the raw
        // path is not replaced again.
        for (std::size_t at = messages.find(path); at != std::string::npos; at = messages.find(path, at + shown.size()))
            messages.replace(at, path.size(), shown);
    }
    return reason + " (libcdio: " + messages + ")";
}

}  // namespace platform::mci::detail
