/* Reads the windows of the desktop it runs on through the system's own calls and prints them as
 * one JSON object: the screen's density, and every visible top-level window (the program's
 * forms, message boxes, popup menus) with its caption, class, state, rectangles and focus, and
 * the controls in it.
 *
 * usage: wine_probe.exe
 *        wine_probe.exe post HWND MESSAGE WPARAM LPARAM
 *        wine_probe.exe change size:HANDLE:WIDTH:HEIGHT|hide:HANDLE|show:HANDLE...
 *   post posts a message to a window, as the taskbar does (WM_SYSCOMMAND with SC_RESTORE or
 *   SC_CLOSE); numbers in decimal or 0x hexadecimal. change gives controls another size where
 *   they stand, or hides or shows them, so that a test sees what they draw past their own
 *   edges. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "probe_json.h"

static void PrintRect(const char* name, RECT r) {
    printf("\"%s\": [%ld, %ld, %ld, %ld]", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

static void PrintCommon(HWND window) {
    wchar_t text[1024] = L"";
    wchar_t className[256] = L"";
    GetWindowTextW(window, text, 1024);
    GetClassNameW(window, className, 256);
    LONG style = GetWindowLongW(window, GWL_STYLE);
    printf("\"handle\": %lu, \"text\": ", (unsigned long)(ULONG_PTR)window);
    PrintString(text);
    printf(", \"class\": ");
    PrintString(className);
    printf(", \"visible\": %s, \"enabled\": %s, \"style\": %ld, ",
           IsWindowVisible(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
           style);
}

static HWND topLevel;
static int firstChild;

static BOOL CALLBACK PrintChild(HWND child, LPARAM unused) {
    (void)unused;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(NULL, topLevel, (POINT*)&r, 2);
    printf("%s{", firstChild ? "" : ", ");
    firstChild = 0;
    PrintCommon(child);
    printf("\"parent\": %lu, \"id\": %d, \"checked\": %s, ",
           (unsigned long)(ULONG_PTR)GetParent(child), GetDlgCtrlID(child),
           SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false");
    PrintRect("rect", r);
    printf("}");
    return TRUE;
}

static int firstWindow = 1;

static BOOL CALLBACK PrintTopLevel(HWND window, LPARAM unused) {
    (void)unused;
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    RECT frame, client;
    POINT origin = {0, 0};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    GUITHREADINFO thread;
    ZeroMemory(&thread, sizeof thread);
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &thread);
    printf("%s{", firstWindow ? "" : ", ");
    firstWindow = 0;
    PrintCommon(window);
    PrintRect("frame", frame);
    printf(", \"client\": [%ld, %ld, %ld, %ld], \"focus\": %lu, \"active\": %lu, "
           "\"has_menu\": %s, \"iconic\": %s, \"children\": [",
           origin.x, origin.y, client.right, client.bottom,
           (unsigned long)(ULONG_PTR)thread.hwndFocus, (unsigned long)(ULONG_PTR)thread.hwndActive,
           GetMenu(window) ? "true" : "false", IsIconic(window) ? "true" : "false");
    topLevel = window;
    firstChild = 1;
    EnumChildWindows(window, PrintChild, 0);
    printf("]}");
    return TRUE;
}

static int Change(int count, char** changes) {
    for (int i = 0; i < count; ++i) {
        unsigned long long handle = 0;
        int width = 0, height = 0;
        if (sscanf(changes[i], "size:%llu:%d:%d", &handle, &width, &height) == 3) {
            HWND window = (HWND)(ULONG_PTR)handle;
            if (!SetWindowPos(window, NULL, 0, 0, width, height,
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
                return 1;
            }
            RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        } else if (sscanf(changes[i], "hide:%llu", &handle) == 1) {
            ShowWindow((HWND)(ULONG_PTR)handle, SW_HIDE);
        } else if (sscanf(changes[i], "show:%llu", &handle) == 1) {
            ShowWindow((HWND)(ULONG_PTR)handle, SW_SHOWNA);
        } else {
            return 2;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    /* Rectangles in the screen's pixels at every density, as a DPI-aware program sees them. */
    SetProcessDPIAware();
    if (argc == 6 && strcmp(argv[1], "post") == 0) {
        HWND window = (HWND)(ULONG_PTR)strtoull(argv[2], NULL, 0);
        UINT message = (UINT)strtoul(argv[3], NULL, 0);
        WPARAM wParam = (WPARAM)strtoull(argv[4], NULL, 0);
        LPARAM lParam = (LPARAM)strtoll(argv[5], NULL, 0);
        return PostMessageW(window, message, wParam, lParam) ? 0 : 1;
    }
    if (argc > 1 && strcmp(argv[1], "change") == 0) {
        return Change(argc - 2, argv + 2);
    }
    HDC screen = GetDC(NULL);
    printf("{\"dpi\": %d, \"windows\": [", GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(NULL, screen);
    EnumWindows(PrintTopLevel, 0);
    printf("]}\n");
    return 0;
}
