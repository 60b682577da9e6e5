// The program's command line as the desktop's programs take it: --help and --version answer and
// end at once, Qt's own options go on to Qt, and anything else is refused before a window
// platform is loaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vcl::qt {

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // With Refuse: what was wrong, as the part of a line after the program's name.
    std::string error;
    // The arguments for QApplication: the program's name, then Qt's options each followed by its
    // value as a separate argument, as Qt reads them.
    std::vector<std::string> qtArguments;
    // The values of -platform and -display when given: they take the place of QT_QPA_PLATFORM
    // and DISPLAY for Qt, so the checks before Qt starts must take them too.
    std::optional<std::string> platform;
    std::optional<std::string> display;
};

// Reads argv. An error anywhere wins over --help and --version, so that a mistyped command
// never passes for a right one.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage line, the help text and the version line, for a program called `name`.
std::string UsageLine(const std::string& name);
std::string HelpText(const std::string& name);
std::string VersionLine();

} // namespace vcl::qt
