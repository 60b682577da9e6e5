// The process entry point: sets up the module handle and the show command the program was
// started with, brings up the application object, then runs the program's WinMain.
#include "vcl/Forms.h"
#include "vcl/WinTypes.h"
#include "vcl/win32/Win32Conversions.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

// The command line after the program's own name, as WinMain gets it.
LPSTR Arguments() {
    LPSTR line = GetCommandLineA();
    bool quoted = false;
    while (*line && (quoted || (*line != ' ' && *line != '\t'))) {
        if (*line == '"') {
            quoted = !quoted;
        }
        ++line;
    }
    while (*line == ' ' || *line == '\t') {
        ++line;
    }
    return line;
}

int ShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

} // namespace

int main() {
    HInstance = GetModuleHandleW(nullptr);
    CmdShow = ShowCommand();
    // The manifest asks for the version 6 controls; this loads them, with the tool tips.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    vcl::TApplication application;
    try {
        return WinMain(HInstance, nullptr, Arguments(), CmdShow);
    } catch (const std::exception& e) {
        // Nothing can run without its forms: report why and end with a failure code.
        MessageBoxW(nullptr, vcl::win32::ToWide(e.what()).c_str(),
                    vcl::win32::ToWide(application.Title()).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
