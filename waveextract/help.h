#pragma once
// The program's help: pages of our own (contents, a keyword index, how to use help) shown in
// the platform's help window, and the help menu's commands.

#include <QWidget>

#include <filesystem>
#include <functional>

namespace platform::shell {
class HelpWindow;
}

namespace waveextract::ShellUtil {

// Help page names in the help folder.
inline constexpr const char* kHelpContentsPage = "index";
inline constexpr const char* kHelpKeywordPage = "keywords";
inline constexpr const char* kHelpOnHelpPage = "helponhelp";

// The folder the pages come from (default: the program's data folder's "help").
void setHelpFolder(std::filesystem::path folder);

// Code 0 contents, 1 keyword index, 4 help on help, 5 closes the window; others call nothing.
void ShowHelp(QWidget* form, int code);

// The help window while it exists (nullptr otherwise).
platform::shell::HelpWindow* helpWindow();

// The help menu's item: 0 contents, 1 keyword search, 3 the About form (shown modally by
// `showAbout`); other items do nothing.
void HelpMenu(QWidget* form, const std::function<void()>& showAbout, int item);

}  // namespace waveextract::ShellUtil
