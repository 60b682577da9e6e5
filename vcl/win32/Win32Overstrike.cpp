#include "vcl/win32/Win32Overstrike.h"

#include "vcl/win32/Win32ControlPeer.h"

#include <string>

namespace vcl::win32 {

namespace {

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Draws the window's caption again in the DC, moved 1 ... overstrike pixels to the right of
// where the control drew it in its client area with the format given.
void StrikeAgain(HWND window, HDC dc, UINT format, int overstrike) {
    std::wstring text = TextOf(window);
    RECT client;
    GetClientRect(window, &client);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    int mode = SetBkMode(dc, TRANSPARENT);
    for (int step = 1; step <= overstrike; ++step) {
        RECT moved = client;
        OffsetRect(&moved, step, 0);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &moved, format);
    }
    SetBkMode(dc, mode);
    SelectObject(dc, previous);
}

constexpr UINT_PTR kStaticSubclass = 1;

LRESULT CALLBACK StaticTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    if (message != WM_PAINT) {
        return DefSubclassProc(window, message, wParam, lParam);
    }
    Win32WindowPeer* peer = Win32WindowPeer::FromHandle(window);
    // A disabled text is drawn grey and embossed: it keeps its one strike.
    int overstrike = peer && IsWindowEnabled(window) ? peer->Overstrike() : 0;
    if (overstrike <= 0) {
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // The control paints into the DC it is handed, as for WM_PRINTCLIENT; the second strikes
    // go where it painted, clipped alike.
    PAINTSTRUCT paint{};
    HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(window, &paint);
    DefSubclassProc(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // The text colour the control drew with, from the parent that answers for it.
    SendMessageW(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(window));
    // A left-aligned static text without word wrap, as the label peers make them.
    UINT format = DT_LEFT | DT_EXPANDTABS;
    if (GetWindowLongPtrW(window, GWL_STYLE) & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    StrikeAgain(window, dc, format, overstrike);
    if (!wParam) {
        EndPaint(window, &paint);
    }
    return 0;
}

} // namespace

LRESULT OverstrikeButtonCaption(const NMCUSTOMDRAW& draw, int overstrike) {
    if (overstrike <= 0 || (draw.uItemState & CDIS_DISABLED)) {
        return CDRF_DODEFAULT;
    }
    if (draw.dwDrawStage == CDDS_PREPAINT) {
        return CDRF_NOTIFYPOSTPAINT;
    }
    if (draw.dwDrawStage == CDDS_POSTPAINT) {
        // A push button centres its one-line caption in its client area.
        COLORREF colour = SetTextColor(draw.hdc, GetSysColor(COLOR_BTNTEXT));
        StrikeAgain(draw.hdr.hwndFrom, draw.hdc, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                    overstrike);
        SetTextColor(draw.hdc, colour);
    }
    return CDRF_DODEFAULT;
}

void OverstrikeStaticText(HWND label) {
    SetWindowSubclass(label, &StaticTextProc, kStaticSubclass, 0);
}

} // namespace vcl::win32
