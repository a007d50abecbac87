/*
 * Builds and wires the program. The control posts its tick and done messages to this object, whose
 * event override hands them to Playback. The main form gets callbacks for its menu commands that
 * reach Playback, the table and the dialogs. Playback reaches the window back through this
 * object's PlaybackWindow overrides, which forward to the form. Playback is created before the
 * form because those callbacks use it.
 */
#include "waveextract/program.h"

#include "platform/events/events.h"
#include "platform/ui/dialogs.h"
#include "waveextract/batch_forms.h"
#include "waveextract/finds_list.h"
#include "waveextract/main_form.h"
#include "waveextract/option_form.h"
#include "waveextract/path_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/small_forms.h"
#include "waveextract/texts.h"

#include <QApplication>
#include <QLabel>

namespace waveextract {

VakurotProgram::VakurotProgram(SettingsStore& store, platform::mci::WaveAudioControl::Setup audio)
    : store_(store), control_(std::move(audio)) {
    control_.setEvents(platform::events::posterFor(this), kStatusUpdateMessage, kDoneMessage);
    // table_ and control_ are declared before playback_, so both exist when Playback takes
    // references to them here.
    playback_ = std::make_unique<Playback>(control_, table_, PathUtil::TempFileName(kAppKey, "WAV"),
                                           static_cast<PlaybackWindow&>(*this));
    MainFormSeams seams;
    seams.play = [this] { play(); };
    seams.pause = [this] { playback_->Pause(); };
    seams.stop = [this] { playback_->Stop(); };
    seams.property = [this] { showProperty(); };
    seams.about = [this] { showAbout(); };
    seams.options = [this] { showOptions(); };
    seams.batchSearch = [this] {
        BatchSearchForm search(*form_, store_, form_.get());
        search.exec();
    };
    seams.batchSave = [this] {
        BatchSaveForm save(table_, form_->startFolder(), store_, form_.get());
        save.exec();
    };
    seams.entryClicked = [this](int entry) { playback_->EntryClicked(entry); };
    seams.closeDevice = [this] { playback_->CloseDevice(); };
    seams.showSplash = [this] {
        // The splash reads commandLineFile_ when it is shown, so Start sets that flag before the
        // form's Load can show it.
        splash_ = new SplashForm(form_.get(), commandLineFile_);
        splash_->show();
    };
    seams.unload = [this] { playback_->Unload(); };
    form_ = std::make_unique<MainForm>(table_, store_, std::move(seams));
}

VakurotProgram::~VakurotProgram() {
    // splash_ is a QPointer, which is null once the splash has been deleted elsewhere, so only a
    // live splash is deleted.
    if (splash_) delete splash_.data();
    form_.reset();
    // Runs after the form is gone, whether or not the form's unload callback already called
    // Unload; a repeat only closes a device still open and retries the unlink, whose result is
    // ignored.
    playback_->Unload();
}

SplashForm* VakurotProgram::splash() const { return splash_.data(); }

CommonUtil::AppStartup::Outcome VakurotProgram::Start(const std::string& commandLine) {
    commandLineFile_ = !commandLine.empty();
    return form_->Load(commandLine);
}

bool VakurotProgram::event(QEvent* event) {
    // Events other than posted messages go to QObject; posted messages of any number are taken as
    // handled.
    if (event->type() != platform::events::PostedEvent::eventType()) return QObject::event(event);
    const auto* message = static_cast<platform::events::PostedEvent*>(event);
    if (message->number() == kStatusUpdateMessage) {
        playback_->StatusUpdate();
    } else if (message->number() == kDoneMessage) {
        // The message's wParam carries the notify code that Done compares with 8.
        playback_->Done(static_cast<int>(message->wParam()));
    }
    return true;
}

void VakurotProgram::play() {
    // The highlighted row, which every way of moving the highlight makes the selected entry.
    playback_->Play(form_->selectedEntry());
}

void VakurotProgram::showProperty() {
    const FoundEntry* entry = table_.entry(form_->selectedEntry());
    // No table entry for the selection means no dialog is shown.
    if (!entry) return;
    PropertyForm property(*entry, form_.get());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    property.exec();
    QApplication::restoreOverrideCursor();
}

void VakurotProgram::showAbout() {
    AboutForm about(store_, form_.get());
    about.exec();
}

void VakurotProgram::showOptions() {
    // The dialog edits the list's size as the history-size value and hands it back afterwards.
    int historySize = form_->recent().max();
    std::string folder = form_->startFolder();
    {
        OptionForm options(store_, folder, historySize, [this] { form_->CustomizeToolbar(); }, form_.get());
        options.exec();
    }
    form_->setStartFolder(folder);
    form_->recent().setMax(historySize);
}

void VakurotProgram::menuctl(int state) { form_->menuctl(state); }

void VakurotProgram::showPanel2(const std::string& text) { form_->panel(2)->setText(QString::fromStdString(text)); }

void VakurotProgram::showMessage(const std::string& text, const std::string& caption, Icon icon) {
    platform::ui::messageBox(form_.get(), QString::fromStdString(text), QString::fromStdString(caption),
                             platform::ui::MessageButtons::Ok,
                             icon == Icon::Critical ? platform::ui::MessageIcon::Error : platform::ui::MessageIcon::Warning);
}

}  // namespace waveextract
