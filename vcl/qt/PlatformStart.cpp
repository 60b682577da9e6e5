#include "vcl/qt/PlatformStart.h"

#include <QMessageLogger>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vcl::qt {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct GuardState {
    std::string programName;
    std::optional<std::string> platform;
    std::mutex mutex;
    bool holding = false;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
};

// Never freed: a thread of Qt's may still be in the handler while the guard is released.
GuardState& Guard() {
    static GuardState* guard = new GuardState;
    return *guard;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

QString Captured(const QString& text, const char* pattern) {
    QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsWayland(const QString& plugin) {
    return plugin.startsWith(QLatin1String("wayland"));
}

// The platforms Qt tried, in its order, each with what became of it, from the warnings it gave
// on the way; then the plugins it has, from the fatal message. One line, without the program's
// name.
std::string DescribeFailedStart(const GuardState& guard, const QString& fatal) {
    const QString available =
        Captured(fatal, "Available platform plugins are: ([^\\n]*?)\\.?\\s*$");
    const std::string explicitChoice =
        guard.platform ? *guard.platform : Environment("QT_QPA_PLATFORM");
    QStringList parts;
    // Whether every platform tried failed for want of a display, as the X11 and Wayland ones
    // Qt picks of itself do.
    bool displayOnly = explicitChoice.empty();
    for (const HeldMessage& message : guard.held) {
        if (QString plugin =
                Captured(message.text, "Could not find the Qt platform plugin \"([^\"]*)\"");
            !plugin.isNull()) {
            if (IsWayland(plugin) && explicitChoice.empty()) {
                // Qt tries Wayland of itself where a Wayland session is announced.
                const std::string wayland = Environment("WAYLAND_DISPLAY");
                parts << (wayland.empty()
                              ? QStringLiteral("Qt has no Wayland plugin")
                              : QStringLiteral(
                                    "Qt has no Wayland plugin for WAYLAND_DISPLAY \"%1\"")
                                    .arg(QString::fromStdString(wayland)));
                continue;
            }
            displayOnly = false;
            if (available.isEmpty()) {
                parts << QStringLiteral("Qt has no platform \"%1\"").arg(plugin);
            } else {
                parts << QStringLiteral("Qt has no platform \"%1\" (it has: %2)")
                             .arg(plugin, available);
            }
        } else if (QString plugin =
                       Captured(message.text, "Could not load the Qt platform plugin \"([^\"]*)\"");
                   !plugin.isNull()) {
            if (plugin == QLatin1String("xcb")) {
                // The X11 plugin says which display it could not connect to just before.
                const std::string display = Environment("DISPLAY");
                bool named = false;
                for (const HeldMessage& earlier : guard.held) {
                    QString name = Captured(earlier.text, "could not connect to display (\\S+)");
                    if (!name.isEmpty()) {
                        parts << QStringLiteral("cannot open display \"%1\"").arg(name);
                        named = true;
                    }
                }
                if (!named) {
                    parts << (display.empty() ? QStringLiteral("DISPLAY is not set")
                                              : QStringLiteral("cannot open display \"%1\"")
                                                    .arg(QString::fromStdString(display)));
                }
            } else if (IsWayland(plugin)) {
                parts << QStringLiteral("cannot open Wayland display \"%1\"")
                             .arg(QString::fromStdString(Environment("WAYLAND_DISPLAY")));
            } else {
                displayOnly = false;
                parts << QStringLiteral("the platform \"%1\" could not be started").arg(plugin);
            }
        }
    }
    parts.removeDuplicates();
    if (parts.isEmpty()) {
        // Nothing Qt said names a platform: its own first line says what went wrong.
        const std::string named = explicitChoice.empty() ? "" : " \"" + explicitChoice + "\"";
        return "no window platform" + named + ": " +
               fatal.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
    }
    return (displayOnly ? "no display: " : "no window platform: ") +
           parts.join(QStringLiteral(", and ")).toStdString();
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    GuardState& guard = Guard();
    // Qt may start threads of its own while it starts, and they may say something too.
    std::unique_lock lock(guard.mutex);
    if (!guard.holding) {
        // Came in just as the guard was released.
        lock.unlock();
        if (guard.previous) {
            guard.previous(type, context, text);
        }
        return;
    }
    if (type != QtFatalMsg) {
        guard.held.push_back({type, context.file ? context.file : "", context.line,
                              context.function ? context.function : "",
                              context.category ? context.category : "", text});
        return;
    }
    // Qt aborts as soon as this returns, in the middle of constructing QApplication: say what
    // went wrong and end at once, without running the destructors of half-made objects.
    std::fprintf(stderr, "%s: %s\n", guard.programName.c_str(),
                 DescribeFailedStart(guard, text).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard(std::string programName,
                                       std::optional<std::string> platform) {
    GuardState& guard = Guard();
    std::lock_guard lock(guard.mutex);
    guard.programName = std::move(programName);
    guard.platform = std::move(platform);
    guard.held.clear();
    guard.holding = true;
    guard.previous = qInstallMessageHandler(HoldOrEnd);
    active_ = true;
}

PlatformStartGuard::~PlatformStartGuard() {
    Release();
}

void PlatformStartGuard::Release() {
    if (!active_) {
        return;
    }
    active_ = false;
    std::vector<HeldMessage> held;
    {
        GuardState& guard = Guard();
        std::lock_guard lock(guard.mutex);
        guard.holding = false;
        qInstallMessageHandler(guard.previous);
        held.swap(guard.held);
    }
    // Through QMessageLogger, so that the messages take the usual way out and format.
    for (const HeldMessage& message : held) {
        QMessageLogger logger(message.file.empty() ? nullptr : message.file.c_str(), message.line,
                              message.function.empty() ? nullptr : message.function.c_str(),
                              message.category.empty() ? nullptr : message.category.c_str());
        const QByteArray text = message.text.toUtf8();
        switch (message.type) {
        case QtDebugMsg:
            logger.debug("%s", text.constData());
            break;
        case QtInfoMsg:
            logger.info("%s", text.constData());
            break;
        case QtWarningMsg:
            logger.warning("%s", text.constData());
            break;
        default:
            logger.critical("%s", text.constData());
            break;
        }
    }
}

} // namespace vcl::qt
