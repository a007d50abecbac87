#pragma once
// Starting other programs from a command text kept in the settings: split into an argument
// vector (never a shell), the program found as a path or in the absolute entries of PATH and
// started by its absolute path. Windows of other programs are out of reach on this desktop:
// the searches by caption look at the program's own top-level windows only.

#include "platform/shell/process.h"

#include <QString>
#include <QWidget>

#include <expected>
#include <string_view>

namespace waveextract::ShellUtil {

// The command of a command text; the error text for the user when it cannot run.
std::expected<platform::shell::Command, QString> CommandFor(const QString& commandText);
// The same for a command as the settings keep it (CP932): split on its bytes, each word reaching
// the disk as its bytes name it there (platform::text::cp932PathOnDisk), so that a program in a
// folder named in CP932 bytes is found.
std::expected<platform::shell::Command, QString> StoredCommandFor(std::string_view commandCp932);

// The first of our visible top-level windows whose caption contains `caption`, restored when
// minimised and brought forward; nullptr when none or the caption is empty.
QWidget* FindAppWindow(const QString& caption);

// Brings forward our window whose caption contains `caption`, else starts the command without
// waiting. An empty command: "実行プログラムが設定されていません．".
void ActivateOrRun(const QString& commandText, const QString& caption, QWidget* owner = nullptr);

// Starts the command and returns when it has ended; windows keep answering meanwhile.
void RunAndWait(const QString& commandText, QWidget* owner = nullptr);

// Starts the command the settings keep (StoredCommandFor) without waiting. On failure shows the
// error's text, a line break and the command, with the exclamation icon and `boxCaption`; false
// then.
bool StartProgram(std::string_view commandCp932, const QString& boxCaption, QWidget* owner = nullptr);

// Lets the message loop run `times` times.
void YieldTimes(int times);

}  // namespace waveextract::ShellUtil
