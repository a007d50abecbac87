/*
 * Sets up what both voice dialogs share and the factory that opens them. The base constructor
 * names the dialog after its id, gets a poster for posted events and builds the test bench from
 * the settings file. OK, Cancel, Rec and closing all depend on the bench being idle. Each factory
 * callable builds its dialog on the stack, shows kMessageCannotStart if the buffer is not ready,
 * and otherwise runs it modally.
 */
#include "composer/voice/voice_dialogs.h"

#include "platform/events/events.h"
#include "platform/ui/dialogs.h"

#include <QPushButton>

namespace qor {

namespace {

const QString kVoiceCaption = QStringLiteral("キルネ");

// Each dialog first checks its sound buffer.
template <typename Dialog>
bool CanOpen(const Dialog& dialog, QWidget* parent) {
    // When the buffer is not ready, the caller gets false and exec is never reached.
    if (dialog.IsBufferReady()) return true;
    platform::ui::messageBox(parent, QString::fromUtf8(kMessageCannotStart.data(),
                                                       static_cast<qsizetype>(kMessageCannotStart.size())),
                             kVoiceCaption);
    return false;
}

}  // namespace

CVoiceDialogBase::CVoiceDialogBase(QWidget* parent, VoiceDialogServices services, int id, const QString& title)
    : QDialog(parent), services_(std::move(services)) {
    setObjectName(QString::number(id));
    setWindowTitle(title);
    poster_ = platform::events::posterFor(this);
    // The bench gets this dialog as its host, and the host's WindowPoster returns poster_, so
    // poster_ is assigned first.
    bench_ = std::make_unique<VoiceTestBench>(*this, services_.profile, ReadVoiceParams(services_.profile));
}

CVoiceDialogBase::~CVoiceDialogBase() { bench_->Stop(); }

// An empty player function gives null, so nothing is played.
Player* CVoiceDialogBase::GetPlayer() { return services_.player ? services_.player() : nullptr; }

void CVoiceDialogBase::ShowMessage(std::string_view utf8) {
    platform::ui::messageBox(this, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), kVoiceCaption);
}

void CVoiceDialogBase::reject() {
    // Neither the buffer nor the test line may go while the device or the player uses them.
    if (!bench_->IsIdle()) return;
    QDialog::reject();
}

void CVoiceDialogBase::enableButtons() {
    const bool idle = bench_->IsIdle();
    // A button that a subclass never created stays null and is skipped.
    for (QPushButton* b : {ok_, cancel_, rec_})
        if (b) b->setEnabled(idle);
}

VoiceToolDialogs MakeVoiceToolDialogs(VoiceDialogServices services) {
    VoiceToolDialogs dialogs;
    dialogs.adjust = [services](QWidget* parent) {
        CVoiceRecogDlg dialog(parent, services);
        return CanOpen(dialog, parent) && dialog.exec() == QDialog::Accepted;
    };
    dialogs.detectDo = [services](QWidget* parent) -> std::optional<int> {
        CDoDetectDlg dialog(parent, services);
        if (!CanOpen(dialog, parent) || dialog.exec() != QDialog::Accepted) return std::nullopt;
        // A refused or cancelled dialog yields nullopt, never a note.
        return dialog.ChosenNote();
    };
    return dialogs;
}

}  // namespace qor
