/*
 * Sorts the program's arguments into its own help and version options, options passed on to Qt,
 * and errors. ParseCommandLine makes one pass, returning at the first error, and settles the
 * action only after the last argument. The text functions supply what main prints for the outcome.
 */
#include "vcl/qt/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vcl::qt {

namespace {

// Qt's options that matter to a Widgets program on Linux, as QApplication and its X11 platform
// read them. Each is taken here with one dash or two and handed to Qt with one; the ones with a
// value take it as the next argument, or after "=", which is split off here since Qt reads
// that form for a few of them only.
constexpr std::array kQtOptionsWithValue = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "display",         "geometry",
    "qwindowgeometry", "title",
    "qwindowtitle",    "icon",
    "qwindowicon",     "name",
    "style",           "stylesheet",
    "session",
};
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb"};

// The string_view makes the comparison one of characters, not of pointers; names must match whole
// and in case.
template <typename List> bool Contains(const List& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Starts from a fresh CommandLine, so nothing gathered before the error reaches the caller.
CommandLine Refused(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // The first element is added even without a program name, since QApplication expects its
    // options to start at index 1.
    line.qtArguments.emplace_back(argc > 0 && argv[0] ? argv[0] : "");
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // A lone "-" is refused here too, and so is whatever follows "--", since the program takes
        // no operands.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            return Refused("unexpected argument " + Quoted(argument));
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            help = true;
            continue;
        }
        if (argument == "-v" || argument == "--version") {
            version = true;
            continue;
        }
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        std::optional<std::string_view> attached;
        if (auto equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // A flag given a value, as in "-reverse=1", fails this test and is refused below as
        // unrecognized.
        if (Contains(kQtFlags, name) && !attached) {
            line.qtArguments.push_back("-" + std::string(name));
            continue;
        }
        if (!Contains(kQtOptionsWithValue, name)) {
            return Refused("unrecognized option " + Quoted(argument));
        }
        std::string_view value;
        if (attached) {
            value = *attached;
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like: "-title --help" sets the title to
            // "--help" and shows no help.
            value = argv[++i];
        }
        // Catches both an option at the end of the line and an empty value: "-style=" does not
        // fall back on the next argument.
        if (value.empty()) {
            return Refused("option " + Quoted(std::string(argument.substr(0, argument.find('=')))) +
                           " needs a value");
        }
        // Both spellings end up alike: "--style=fusion" becomes "-style" and "fusion".
        line.qtArguments.push_back("-" + std::string(name));
        line.qtArguments.emplace_back(value);
        // When repeated, the last value is kept here, while qtArguments holds every occurrence in
        // order.
        if (name == "platform") {
            line.platform = value;
        } else if (name == "display") {
            line.display = value;
        }
    }
    // Help wins over version in whichever order they came.
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    }
    return line;
}

std::string UsageLine(const std::string& name) {
    return "Usage: " + name + " [-h|--help] [-v|--version] [Qt option]...";
}

// Statuses 1 and 2 are returned by main in EntryPoint.cpp, so the text and that code must change
// together.
std::string HelpText(const std::string& name) {
    return UsageLine(name) +
           "\n"
           "Plays reference tones for tuning a six-string guitar by ear.\n"
           "\n"
           "  -h, --help               show this help and exit\n"
           "  -v, --version            show the program's name and version and exit\n"
           "\n"
           "Qt's options are taken too, with one dash or two, among them:\n"
           "  -platform NAME[:OPTIONS] the window platform, in place of QT_QPA_PLATFORM\n"
           "  -display DISPLAY         the X display, in place of DISPLAY\n"
           "  -style STYLE, -stylesheet FILE, -geometry GEOMETRY, -reverse, -session ID\n"
           "\n"
           "Exit status: 0 when the window is closed (or after --help and --version),\n"
           "1 when no window can be shown or the program cannot start, 2 for a wrong\n"
           "command line.\n";
}

// The macros must be string literals, as they are joined with their neighbours at compile time.
std::string VersionLine() {
    return TONELLA_COMMAND_NAME " (" TONELLA_PRODUCT_NAME ") " TONELLA_PRODUCT_VERSION;
}

} // namespace vcl::qt
