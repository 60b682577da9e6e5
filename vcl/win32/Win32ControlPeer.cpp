#include "vcl/win32/Win32ControlPeer.h"

#include "vcl/win32/Win32Accessible.h"
#include "vcl/win32/Win32Conversions.h"
#include "vcl/win32/Win32Density.h"
#include "vcl/win32/Win32Fonts.h"
#include "vcl/win32/Win32ToolTips.h"

namespace vcl::win32 {

namespace {

// The property that marks one of the program's windows and leads to its peer.
constexpr wchar_t kPeerProperty[] = L"vcl.peer";
// The peer's subclass of a system control's window (comctl32's SetWindowSubclass).
constexpr UINT_PTR kPeerSubclass = 1;

} // namespace

Win32WindowPeer::Win32WindowPeer(HWND window) : window_(window) {
    if (!window_) {
        throw EOutOfResources("Cannot create a window");
    }
    SetPropW(window_, kPeerProperty, this);
}

Win32WindowPeer::~Win32WindowPeer() {
    // A control inside a group box went with the group box's window already.
    if (IsWindow(window_) && GetPropW(window_, kPeerProperty) == this) {
        // Its tool tip, if any, goes with it; the tool tip window stays with the form.
        if (!hint_.empty() && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD)) {
            SetToolTip(window_, std::wstring());
        }
        RemovePropW(window_, kPeerProperty);
        DestroyWindow(window_);
    }
    if (font_) {
        DeleteObject(font_);
    }
    if (ownsBrush_) {
        DeleteObject(brush_);
    }
}

Win32WindowPeer* Win32WindowPeer::FromHandle(HWND window) {
    return window ? static_cast<Win32WindowPeer*>(GetPropW(window, kPeerProperty)) : nullptr;
}

HBRUSH Win32WindowPeer::PrepareColors(HDC dc) const {
    SetTextColor(dc, textColor_);
    SetBkMode(dc, TRANSPARENT);
    return brush_ ? brush_ : GetSysColorBrush(COLOR_BTNFACE);
}

bool Win32WindowPeer::ChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        if (Win32WindowPeer* peer = FromHandle(reinterpret_cast<HWND>(lParam))) {
            // Nothing may follow: the handler may free the control and its peer.
            peer->Command(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code != static_cast<UINT>(NM_CUSTOMDRAW)) {
            return false;
        }
        if (Win32WindowPeer* peer = FromHandle(header.hwndFrom)) {
            result = peer->CustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (Win32WindowPeer* peer = FromHandle(reinterpret_cast<HWND>(lParam))) {
            result = reinterpret_cast<LRESULT>(peer->PrepareColors(reinterpret_cast<HDC>(wParam)));
            return true;
        }
        return false;
    default:
        return false;
    }
}

AccessibleFacts Win32WindowPeer::Accessible() const {
    AccessibleFacts facts;
    facts.description = hint_;
    return facts;
}

bool Win32WindowPeer::TakesInput() const {
    return IsWindowVisible(window_) && IsWindowEnabled(window_) &&
           IsWindowEnabled(GetAncestor(window_, GA_ROOT));
}

void Win32WindowPeer::ApplyHint(const String& hint) {
    hint_ = ToWide(hint);
    if (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) {
        SetToolTip(window_, hint_);
    }
}

void Win32WindowPeer::Subclass() {
    SetWindowSubclass(window_, &Win32WindowPeer::SubclassProc, kPeerSubclass, 0);
}

LRESULT Win32WindowPeer::CallSystem(UINT message, WPARAM wParam, LPARAM lParam) const {
    return DefSubclassProc(window_, message, wParam, lParam);
}

bool Win32WindowPeer::Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        result = AccessibleObjectResult(window_, wParam);
        return result != 0;
    }
    return false;
}

LRESULT CALLBACK Win32WindowPeer::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = 0;
    Win32WindowPeer* peer = FromHandle(window);
    if (peer && peer->Intercept(message, wParam, lParam, result)) {
        return result;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &Win32WindowPeer::SubclassProc, kPeerSubclass);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TSize Win32WindowPeer::MeasureText(const String& text, const TFont& font) {
    HDC dc = GetDC(nullptr);
    ControlFont measured = CreateControlFont(font);
    HGDIOBJ previous = SelectObject(dc, measured.handle);
    std::wstring wide = ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(measured.handle);
    ReleaseDC(nullptr, dc);
    // The platform's text box takes in the overhang of a face made bold or italic from a
    // regular one (a bitmap face such as MS Sans Serif): a pixel past the last character, as
    // the text struck again reaches. The answer is in 96-dpi pixels, rounded up, so that the
    // box placed at the screen's density holds the whole text.
    int width = static_cast<int>(size.cx + metrics.tmOverhang) + measured.overstrike;
    return {ToDesign(width), ToDesign(static_cast<int>(metrics.tmHeight))};
}

int Win32WindowPeer::NextControlId() {
    // Above the dialog manager's IDOK and IDCANCEL, which Enter and Escape send on their own.
    static int next = 100;
    return next < 0x7FFF ? next++ : (next = 100);
}

void Win32WindowPeer::ApplyFont(const TFont& font) {
    HFONT previous = font_;
    ControlFont created = CreateControlFont(font);
    font_ = created.handle;
    overstrike_ = created.overstrike;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (previous) {
        DeleteObject(previous);
    }
    textColor_ = ToColorRef(font.Color);
    InvalidateRect(window_, nullptr, TRUE);
}

void Win32WindowPeer::ApplyColor(TColor color) {
    if (ownsBrush_) {
        DeleteObject(brush_);
    }
    ownsBrush_ = !IsSystemColor(color);
    brush_ = ownsBrush_ ? CreateSolidBrush(ToColorRef(color))
                        : GetSysColorBrush(SystemColorIndex(color));
    Repaint();
}

void Win32WindowPeer::SetStyle(LONG_PTR bits, bool on) {
    LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE, on ? style | bits : style & ~bits);
}

void Win32WindowPeer::Repaint() const {
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void SetWindowCaption(HWND window, const String& text) {
    SetWindowTextW(window, ToWide(text).c_str());
}

void FocusControl(HWND control) {
    HWND root = GetAncestor(control, GA_ROOT);
    if (root && root != control) {
        SendMessageW(root, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    } else {
        SetFocus(control);
    }
}

} // namespace vcl::win32
