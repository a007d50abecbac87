#pragma once
// Starting other programs from a command kept in the settings (CP932 bytes as the store holds
// them): split on its bytes into an argument vector (never a shell), the program found as a path
// or in the absolute entries of PATH and started by its absolute path, the program and each
// argument reaching the entries their bytes name (platform/shell/command_line.h). Messages show
// the command as it reads; a program that is there and cannot run, or did not start, is told why,
// by its name as it reads, which stands for the command. Windows of other programs are out of reach on this desktop: the
// searches by caption look at the program's own top-level windows only.

#include <QString>
#include <QWidget>

#include <string_view>

namespace waveextract::ShellUtil {

// The first of our visible top-level windows whose caption contains `caption`, restored when
// minimised and brought forward; nullptr when none or the caption is empty.
QWidget* FindAppWindow(const QString& caption);

// Brings forward our window whose caption contains `caption`, else starts the command without
// waiting. An empty command: "実行プログラムが設定されていません．".
void ActivateOrRun(std::string_view storedCommand, const QString& caption, QWidget* owner = nullptr);

// Starts the command and returns when it has ended; windows keep answering meanwhile.
void RunAndWait(std::string_view storedCommand, QWidget* owner = nullptr);

// Starts the command without waiting. On failure shows the error's text (and the command on
// a line of its own where that does not name the file), with the exclamation icon and
// `boxCaption`; false then.
bool StartProgram(std::string_view storedCommand, const QString& boxCaption, QWidget* owner = nullptr);

// Lets the message loop run `times` times.
void YieldTimes(int times);

}  // namespace waveextract::ShellUtil
