#include "lyriccd/workdir_dialog.h"

#include "lyriccd/disc_state.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace zelcdn {

namespace {

platform::ui::Answer say(QWidget* owner, const char* text,
                         platform::ui::MessageButtons buttons = platform::ui::MessageButtons::Ok) {
    return platform::ui::messageBox(owner, QString::fromUtf8(text), QString::fromUtf8(kProgramCaption), buttons,
                                    platform::ui::MessageIcon::Information);
}

constexpr const char* kWorkdirLost =
    "以前に入力したﾃﾞｨﾚｸﾄﾘが存在しないか、\nZELCD 用のﾌｧｲﾙが壊れています。\nもう一度ﾃﾞｨﾚｸﾄﾘを入力する必要があります。";

}  // namespace

WorkdirDialog::WorkdirDialog(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("DIA_DIR"));
    setWindowTitle(QStringLiteral("ZELCDN用ﾃﾞｨﾚｸﾄﾘ入力"));
    setFixedSize(300, 120);
    auto* line1 = new QLabel(QStringLiteral("CDのﾀｲﾄﾙや歌詞を保存するための"), this);
    line1->setGeometry(12, 8, 276, 18);
    auto* line2 = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘを入力して下さい。"), this);
    line2->setGeometry(12, 26, 276, 18);
    // The start folder, read as it is named: one named in CP932 bytes showed as "…/��" and could
    // not be taken.
    std::error_code noCwd;
    const std::string start = std::filesystem::current_path(noCwd).native();
    loaded_ = platform::text::cp932PathOrBytesOf(start, platform::text::NoCp932Form::KeepsItsBytes).value_or(start);
    edit_ = new QLineEdit(platform::ui::pathText(start), this);
    edit_->setObjectName(QStringLiteral("101"));
    edit_->setGeometry(12, 50, 276, 24);
    // Held, Return presses a key once, as Space does: ｷｬﾝｾﾙ asked its question per repeat.
    auto* ok = platform::ui::returnButton(new QPushButton(QStringLiteral("OK"), this));
    ok->setObjectName(QStringLiteral("102"));
    ok->setGeometry(60, 84, 80, 26);
    ok->setDefault(true);
    auto* cancel = platform::ui::returnButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this));
    cancel->setObjectName(QStringLiteral("103"));
    cancel->setGeometry(160, 84, 80, 26);
    connect(ok, &QPushButton::clicked, this, &WorkdirDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &WorkdirDialog::reject);
}

void WorkdirDialog::accept() {
    // Left as filled, the box names the start folder by its bytes, also where its name reads as
    // no text or has no CP932 form.
    switch (acceptWorkdir(edit_->text().toStdString(), settings_, workdir_, loaded_)) {
    case WorkdirAnswer::Accepted:
        valid_ = true;
        QDialog::accept();
        return;
    case WorkdirAnswer::EmptyOrTooLong: say(this, "ﾃﾞｨﾚｸﾄﾘ名が長すぎます。または、入力されていません。"); return;
    case WorkdirAnswer::NotFullPath: say(this, "ﾄﾞﾗｲﾌﾞを含むﾌﾙﾊﾟｽで入力して下さい"); return;
    case WorkdirAnswer::CannotCreate: say(this, "ﾃﾞｨﾚｸﾄﾘを作成できません"); return;
    }
}

void WorkdirDialog::reject() {
    // Told to end, the program asks nothing more: the dialog is left as by a confirmed Cancel.
    if (platform::ui::programEnding()) {
        valid_ = false;
        QDialog::reject();
        return;
    }
    if (say(this, "ｷｬﾝｾﾙを選んだので、\nCDﾀｲﾄﾙや歌詞は入力できません", platform::ui::MessageButtons::OkCancel) !=
        platform::ui::Answer::Ok)
        return;
    valid_ = false;
    QDialog::reject();
}

Workdir settleWorkdir(Settings& settings, VolumeCaps caps, QWidget* parent) {
    Workdir w;
    // Told to end during start-up, the program asks nothing more and keeps what it found: the
    // next start goes through the same questions.
    auto ask = [&] {
        if (platform::ui::programEnding()) return;
        WorkdirDialog dialog(settings, parent);
        dialog.exec();
        if (!dialog.valid()) return;
        w.path = dialog.workdir();
        w.valid = true;
        settings.writeFirstSetup(caps);
    };
    // A store that cannot be read could not record an answer, and asking at every start is
    // what a damaged file must not cause: the directory it names is used when still valid.
    if (settings.unreadable()) {
        if (auto stored = settings.workdir(); stored && checkWorkdir(*stored)) {
            w.path = *stored;
            w.valid = true;
        }
        return w;
    }
    // A first start: an older version's settings file beside the store is copied in once.
    if (!settings.keyExists()) {
        const auto legacy = legacySettings(settings.registryPath().parent_path());
        if (!legacy || !legacy->value(kLegacySection, "init")) {
            ask();
            return w;
        }
        const std::string dir = legacyWorkdir(*legacy);
        if (!dir.empty()) {
            if (checkWorkdir(dir)) {
                w.path = dir;
                w.valid = true;
            } else {
                say(parent, kWorkdirLost);
            }
        }
        if (!w.valid) ask();
        if (platform::ui::programEnding()) return w;
        if (!settings.migrate(*legacy, w.path, caps)) {
            platform::ui::messageBox(parent, QStringLiteral("ﾚｼﾞｽﾄﾘにZELCD用のｷｰを作成できません"),
                                     QString::fromUtf8(kProgramCaption), platform::ui::MessageButtons::Ok,
                                     platform::ui::MessageIcon::Warning);
            w = Workdir{};
            w.ended = true;
            return w;
        }
        say(parent, "ZELCD.INI の内容を、ﾚｼﾞｽﾄﾘにｺﾋﾟｰしました。\n詳細は、ZELCDN16.TXT を御覧下さい。");
        return w;
    }
    if (auto stored = settings.workdir()) {
        if (checkWorkdir(*stored)) {
            w.path = *stored;
            w.valid = true;
        } else {
            say(parent, kWorkdirLost);
        }
    }
    if (!w.valid) ask();
    return w;
}

void reportSettingsProblem(Settings& settings, QWidget* parent) {
    const std::string problem = settings.takeProblem();
    if (problem.empty()) return;
    platform::ui::messageBox(parent, QString::fromStdString(problem), QString::fromUtf8(kProgramCaption),
                             platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
}

}  // namespace zelcdn
