// ShellExecuteA for the "open" verb: the desktop's opener (xdg-open) gets the target as its
// one argument, never through a shell, and runs detached so no child is left to reap.
#include "vcl/ShellAPI.h"

#include <QProcess>
#include <cstdint>
#include <cstring>

namespace {
HINSTANCE Result(std::intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}
} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR, int) {
    if (lpOperation && std::strcmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile || (lpParameters && *lpParameters))
        return Result(SE_ERR_FNF);
    bool started = QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromUtf8(lpFile)});
    return Result(started ? 42 : SE_ERR_FNF);
}
