#include "vcl/win32/Win32ToolTips.h"

#include <commctrl.h>

namespace vcl::win32 {

namespace {

// The longest delay a tool tip takes, in milliseconds.
constexpr int kLongestDelay = 32767;

struct Search {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindToolTip(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    wchar_t name[32];
    if (GetWindow(window, GW_OWNER) == search->owner && GetClassNameW(window, name, 32) &&
        lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The tool tip window of a top-level window, made the first time one is needed.
HWND ToolTipOf(HWND owner, bool create) {
    Search search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindToolTip, reinterpret_cast<LPARAM>(&search));
    if (search.found || !create) {
        return search.found;
    }
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    // A tip stays while the mouse rests on its control (as long as the platform lets it, about
    // half a minute), not the default few seconds, so that there is time to read it.
    if (tip) {
        SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kLongestDelay, 0));
    }
    return tip;
}

} // namespace

void SetToolTip(HWND control, const std::wstring& text) {
    HWND tip = ToolTipOf(GetAncestor(control, GA_ROOT), !text.empty());
    if (!tip) {
        return;
    }
    // The control is the tool: the tool tip watches its mouse messages itself (TTF_SUBCLASS).
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (text.empty()) {
        return;
    }
    std::wstring copy = text; // the tool tip keeps its own copy
    tool.lpszText = copy.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace vcl::win32
