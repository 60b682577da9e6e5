#include "vcl/qt/PlatformStart.h"

#include <QMessageLogger>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
};

std::unique_ptr<GuardState> state;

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
    for (const HeldMessage& message : guard.held) {
        if (QString plugin =
                Captured(message.text, "Could not find the Qt platform plugin \"([^\"]*)\"");
            !plugin.isNull()) {
            if (IsWayland(plugin) && explicitChoice.empty())
                parts << QStringLiteral("Qt has no Wayland plugin for WAYLAND_DISPLAY \"%1\"")
                             .arg(QString::fromStdString(Environment("WAYLAND_DISPLAY")));
            else if (available.isEmpty())
                parts << QStringLiteral("Qt has no platform \"%1\"").arg(plugin);
            else
                parts << QStringLiteral("Qt has no platform \"%1\" (it has: %2)")
                             .arg(plugin, available);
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
                if (!named)
                    parts << (display.empty() ? QStringLiteral("DISPLAY is not set")
                                              : QStringLiteral("cannot open display \"%1\"")
                                                    .arg(QString::fromStdString(display)));
            } else if (IsWayland(plugin)) {
                parts << QStringLiteral("cannot open Wayland display \"%1\"")
                             .arg(QString::fromStdString(Environment("WAYLAND_DISPLAY")));
            } else {
                parts << QStringLiteral("the platform \"%1\" could not be started").arg(plugin);
            }
        }
    }
    parts.removeDuplicates();
    if (parts.isEmpty())
        parts << QStringLiteral("Qt could not start any of its platforms");
    const char* problem = explicitChoice.empty() ? "no display: " : "no window platform: ";
    return problem + parts.join(QStringLiteral(", and ")).toStdString();
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        state->held.push_back({type, context.file ? context.file : "", context.line,
                               context.function ? context.function : "",
                               context.category ? context.category : "", text});
        return;
    }
    // Qt aborts as soon as this returns, in the middle of constructing QApplication: say what
    // went wrong and end at once, without running the destructors of half-made objects.
    std::fprintf(stderr, "%s: %s\n", state->programName.c_str(),
                 DescribeFailedStart(*state, text).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard(std::string programName,
                                       std::optional<std::string> platform) {
    state.reset(new GuardState{std::move(programName), std::move(platform), {}, nullptr});
    state->previous = qInstallMessageHandler(HoldOrEnd);
    active_ = true;
}

PlatformStartGuard::~PlatformStartGuard() {
    Release();
}

void PlatformStartGuard::Release() {
    if (!active_)
        return;
    active_ = false;
    qInstallMessageHandler(state->previous);
    std::unique_ptr<GuardState> released = std::move(state);
    // Through QMessageLogger, so that the messages take the usual way out and format.
    for (const HeldMessage& message : released->held) {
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
