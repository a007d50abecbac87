/*
 * Carries out MCI-style CD commands on a CdPlayer and keeps the mode, position and table of
 * contents in step with the source's media state. Every public command starts with refresh, which
 * turns a finished run into a stop and reloads the table of contents when the media state changes.
 * CdNotifyLine holds one pending notification tagged with a play session and resolves it under its
 * mutex from either the player's onFinish or a command. Positions are kept in sample frames
 * (sector * 588) and reported in sectors. Each play takes a new session, so a late onFinish from
 * an earlier run resolves nothing.
 */
#include "platform/mci/cdaudio_transport.h"

namespace platform::mci {

namespace {
constexpr std::int64_t kSpf = kCdSampleFramesPerSector;
}

// --- CdNotifyLine ---------------------------------------------------------------------------

void CdNotifyLine::arm(std::uint64_t session, NotifyRequest request) {
    std::lock_guard lock(mutex_);
    session_ = session;
    pending_ = std::move(request);
}

void CdNotifyLine::resolve(std::uint64_t session, std::uint32_t result) {
    std::lock_guard lock(mutex_);
    // A notification armed for another session, or none armed, leaves the line as it is.
    if (!session_ || *session_ != session) return;
    session_.reset();
    if (pending_.target) pending_.target->notify({pending_.device, result});
    pending_ = {};
}

void CdNotifyLine::resolvePending(std::uint32_t result) {
    std::lock_guard lock(mutex_);
    // Unlike resolve, this ends whatever notification is armed, whatever its session.
    if (!session_) return;
    session_.reset();
    if (pending_.target) pending_.target->notify({pending_.device, result});
    pending_ = {};
}

void CdNotifyLine::drop() {
    std::lock_guard lock(mutex_);
    session_.reset();
    pending_ = {};
}

void CdNotifyLine::post(const NotifyRequest& request, std::uint32_t result) {
    // This is sent at once and not stored; the mutex serializes it with resolve calls from other
    // threads.
    std::lock_guard lock(mutex_);
    if (request.target) request.target->notify({request.device, result});
}

// --- CdTransport ----------------------------------------------------------------------------

std::expected<std::unique_ptr<CdTransport>, std::string> CdTransport::open(std::shared_ptr<CdSource> source,
                                                                            Options options) {
    auto transport = std::unique_ptr<CdTransport>(new CdTransport(std::move(source), std::move(options)));
    // A weak reference keeps the callback from holding the line alive; once it is gone, lock fails
    // and nothing is sent.
    std::weak_ptr<CdNotifyLine> line = transport->line_;
    CdPlayer::Options playerOptions;
    playerOptions.output = transport->options_.output;
    playerOptions.gain = transport->options_.gain;
    playerOptions.faults = transport->options_.faults;
    playerOptions.onFinish = [line](std::uint64_t session, CdRunOutcome outcome) {
        if (auto l = line.lock()) {
            l->resolve(session, outcome == CdRunOutcome::Failed ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
        }
    };
    auto player = CdPlayer::open(transport->source_, std::move(playerOptions));
    if (!player) return std::unexpected("no audio output for the CD: " + player.error());
    transport->player_ = std::move(*player);
    return transport;
}

CdTransport::CdTransport(std::shared_ptr<CdSource> source, Options options)
    : source_(std::move(source)), options_(std::move(options)), line_(std::make_shared<CdNotifyLine>()) {
    // Defaults let the commands dereference faults and share the gain with the player without
    // checks.
    if (!options_.gain) options_.gain = std::make_shared<CdGain>();
    if (!options_.faults) options_.faults = std::make_shared<CdFaults>();
}

CdTransport::~CdTransport() {
    // player_ is empty only when open failed.
    if (player_) endRun();
    line_->resolvePending(MCI_NOTIFY_ABORTED);
}

// A play that ended by itself has already sent its notification; here it only becomes a stop.
void CdTransport::refresh() {
    if (mode_ == Mode::Playing) {
        player_->checkFinished();
        if (player_->outcome() == CdRunOutcome::None) return;  // a drive is not asked while it reads
        // halt gives the exact frame where the finished run ended.
        positionFrame_ = player_->halt();
        mode_ = Mode::Stopped;
    }
    const CdMediaState m = source_->media();
    // An unchanged media state keeps the mode, position and table of contents.
    if (haveMedia_ && m.generation == media_.generation && m.doorOpen == media_.doorOpen && m.present == media_.present)
        return;
    haveMedia_ = true;
    media_ = m;
    // A paused play cannot resume on changed media, so its notification is aborted; media changes
    // are only seen here when no run is playing.
    if (mode_ == Mode::Paused) line_->resolvePending(MCI_NOTIFY_ABORTED);
    toc_.reset();
    if (m.present && !m.doorOpen) {
        if (auto t = source_->toc()) toc_ = std::move(*t);
    }
    // New media puts the position at the disc start, or 0 without a table of contents.
    positionFrame_ = toc_ ? toc_->discStart() * kSpf : 0;
    mode_ = m.doorOpen ? Mode::Open : toc_ ? Mode::Stopped : Mode::NotReady;
}

void CdTransport::endRun() {
    // A paused run keeps the position that pause stored.
    if (mode_ == Mode::Playing) positionFrame_ = player_->halt();
    if (mode_ == Mode::Playing || mode_ == Mode::Paused) mode_ = Mode::Stopped;
}

CdTransport::Mode CdTransport::mode() {
    refresh();
    return mode_;
}

std::expected<CdTransport::Mode, MciError> CdTransport::queryMode() {
    refresh();
    // The failMediaQuery setting can turn the answer into a hardware error after refresh has
    // already run.
    if (CdFaults::take(options_.faults->failMediaQuery)) return std::unexpected(MCIERR_HARDWARE);
    return mode_;
}

std::expected<bool, MciError> CdTransport::mediaPresent() {
    refresh();
    if (CdFaults::take(options_.faults->failMediaQuery)) return std::unexpected(MCIERR_HARDWARE);
    return toc_.has_value();
}

const CdToc* CdTransport::toc() {
    refresh();
    return toc_ ? &*toc_ : nullptr;
}

std::expected<std::int32_t, MciError> CdTransport::position() {
    refresh();
    if (CdFaults::take(options_.faults->failPositionRead)) return std::unexpected(MCIERR_HARDWARE);
    if (!toc_) return std::unexpected(MCIERR_HARDWARE);
    const std::int64_t frame = mode_ == Mode::Playing ? player_->positionFrame() : positionFrame_;
    // Frames become sectors and are clamped to the disc, so frame 58800 reports sector 100.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame / kSpf, toc_->discStart(), toc_->leadout()));
}

MciError CdTransport::play(std::optional<std::int32_t> from, std::optional<std::int32_t> to, NotifyRequest notify) {
    refresh();
    if (!toc_) return MCIERR_HARDWARE;
    const std::int64_t start = toc_->discStart() * kSpf;
    const std::int64_t leadout = toc_->leadout() * kSpf;
    // from and to are sectors; without from, the current position is used, and without to, the
    // lead-out.
    std::int64_t fromFrame = from ? *from * kSpf : (mode_ == Mode::Playing ? player_->positionFrame() : positionFrame_);
    const std::int64_t toFrame = to ? *to * kSpf : leadout;
    // Equal ends are allowed and handled below as an empty play.
    if (fromFrame < start || fromFrame > leadout || toFrame < start || toFrame > leadout || fromFrame > toFrame)
        return MCIERR_OUTOFRANGE;
    // Data tracks cannot be played (a range may run through one: it plays as silence).
    if (fromFrame < toFrame && toc_->isDataAt(static_cast<std::int32_t>(fromFrame / kSpf))) return MCIERR_HARDWARE;

    endRun();
    // After endRun, positionFrame_ holds the exact frame halt returned, which can differ from the
    // estimate used above.
    if (!from) fromFrame = std::min(positionFrame_, toFrame);  // exactly where the last play stopped
    // The old notification is settled before the new session begins.
    line_->resolvePending(MCI_NOTIFY_SUPERSEDED);
    const std::uint64_t session = ++session_;
    // An empty range starts no run and reports success at once.
    if (fromFrame == toFrame) {
        positionFrame_ = fromFrame;
        line_->post(notify, MCI_NOTIFY_SUCCESSFUL);
        return MCIERR_NO_ERROR;
    }
    // The line is armed before the player starts, so an onFinish from the new run finds its
    // session.
    if (notify.target) line_->arm(session, std::move(notify));
    // resume plays on to this end.
    runEnd_ = toFrame;
    if (!player_->start(fromFrame, toFrame, *toc_, session)) {
        // The armed notification is dropped without notifying, because the caller gets the error.
        line_->drop();
        positionFrame_ = fromFrame;
        return MCIERR_HARDWARE;
    }
    mode_ = Mode::Playing;
    return MCIERR_NO_ERROR;
}

MciError CdTransport::stop() {
    refresh();
    if (CdFaults::take(options_.faults->failStop)) return MCIERR_HARDWARE;
    endRun();
    line_->resolvePending(MCI_NOTIFY_ABORTED);
    return MCIERR_NO_ERROR;
}

MciError CdTransport::pause() {
    refresh();
    if (!toc_) return MCIERR_HARDWARE;
    if (mode_ == Mode::Playing) {
        // Pausing keeps the pending notification and session_, so resume continues the same
        // session.
        positionFrame_ = player_->halt();
        mode_ = Mode::Paused;
    }
    return MCIERR_NO_ERROR;
}

MciError CdTransport::resume() {
    refresh();
    if (!toc_) return MCIERR_HARDWARE;
    if (mode_ != Mode::Paused) return MCIERR_NO_ERROR;
    // The same session_ lets the notification armed by play resolve when the resumed run ends.
    if (!player_->start(positionFrame_, runEnd_, *toc_, session_)) {
        line_->resolvePending(MCI_NOTIFY_FAILURE);
        mode_ = Mode::Stopped;
        return MCIERR_HARDWARE;
    }
    mode_ = Mode::Playing;
    return MCIERR_NO_ERROR;
}

MciError CdTransport::seek(std::int32_t lba) {
    refresh();
    if (!toc_) return MCIERR_HARDWARE;
    if (lba < toc_->discStart() || lba > toc_->leadout()) return MCIERR_OUTOFRANGE;
    endRun();
    line_->resolvePending(MCI_NOTIFY_ABORTED);
    positionFrame_ = lba * kSpf;
    return MCIERR_NO_ERROR;
}

MciError CdTransport::setDoor(bool open) {
    refresh();
    if (open) {
        // Nothing is stopped when the source cannot eject.
        if (!source_->canEject()) return MCIERR_UNSUPPORTED_FUNCTION;
        endRun();
        line_->resolvePending(MCI_NOTIFY_ABORTED);
        if (!source_->openDoor()) return MCIERR_HARDWARE;
    } else {
        if (!source_->closeDoor()) return MCIERR_HARDWARE;
    }
    // The second refresh reads the new door state, so the mode becomes Open or reloads the table
    // of contents.
    refresh();
    return MCIERR_NO_ERROR;
}

}  // namespace platform::mci
