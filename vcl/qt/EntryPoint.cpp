// The process entry point: brings up Qt and the application object, then runs the
// program's WinMain as the platform would.
#include "services/StartupTasks.h"
#include "vcl/Forms.h"
#include "vcl/WinTypes.h"
#include "vcl/qt/CommandLine.h"
#include "vcl/qt/DisplayCheck.h"
#include "vcl/qt/PlatformStart.h"
#include "vcl/qt/QtConversions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <vector>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

constexpr int kPixmapCacheKilobytes = 0;

// Runs the layer's start-up tasks once the first window has been painted: the window does not
// wait for them, and what they get ready is ready before the first press.
class StartupTasksAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, [] { vcl::services::RunStartupTasks(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const std::string name = program_invocation_short_name;
    // The command line is read before anything of Qt: --help and --version need no display,
    // and a wrong command line is refused the same with or without one.
    vcl::qt::CommandLine commandLine = vcl::qt::ParseCommandLine(argc, argv);
    switch (commandLine.action) {
    case vcl::qt::CommandLine::Action::Help:
        std::fputs(vcl::qt::HelpText(name).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case vcl::qt::CommandLine::Action::Version:
        std::printf("%s\n", vcl::qt::VersionLine().c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    case vcl::qt::CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s: %s\n%s\n", name.c_str(), commandLine.error.c_str(),
                     vcl::qt::UsageLine(name).c_str());
        return 2;
    case vcl::qt::CommandLine::Action::Run:
        break;
    }
    // With no display to open, Qt would abort with advice about its plugins: say instead which
    // display could not be opened, and end with a plain failure code.
    vcl::qt::DisplayCheck display(commandLine.platform, commandLine.display);
    if (!display.Problem().empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), display.Problem().c_str());
        return 1;
    }
    // Qt reads its options from the arguments it is given and keeps them, so they live as long
    // as the application.
    std::vector<char*> qtArgv;
    for (std::string& argument : commandLine.qtArguments) {
        qtArgv.push_back(argument.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(commandLine.qtArguments.size());
    // Whatever else keeps Qt from starting a window platform ends in one line and status 1
    // rather than Qt's abort.
    vcl::qt::PlatformStartGuard platformStart(name, commandLine.platform);
    QApplication qtApp(qtArgc, qtArgv.data());
    platformStart.Release();
    display.Release();
#ifdef TONELLA_DESKTOP_FILE_NAME
    // The desktop entry the windows belong to, for the desktop's icon and name of them.
    QGuiApplication::setDesktopFileName(QStringLiteral(TONELLA_DESKTOP_FILE_NAME));
#endif
    // The style caches pixmaps of the controls it draws, keyed by palette, up to 10 MB by
    // default; every change of the window's colour makes a new palette and so new keys, and
    // the cache filled with pixmaps never drawn again. The window is small enough to draw
    // without it.
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);
    vcl::TApplication application;
    StartupTasksAfterFirstPaint startupTasks;
    qtApp.installEventFilter(&startupTasks);
    try {
        char noArguments[] = "";
        // The desktop gives a program no show command here: its windows open normal.
        CmdShow = SW_SHOWNORMAL;
        return WinMain(HInstance, nullptr, noArguments, CmdShow);
    } catch (const std::exception& e) {
        // Nothing can run without its forms: report why and end with a failure code.
        std::fprintf(stderr, "%s: %s\n", application.Title().c_str(), e.what());
        QMessageBox::critical(nullptr, vcl::qt::ToQString(application.Title()),
                              QString::fromUtf8(e.what()));
        return 1;
    }
}
