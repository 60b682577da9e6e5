#include "vcl/win32/Win32FormPeer.h"

#include "vcl/NativeEvents.h"
#include "vcl/win32/Win32MenuAccessible.h"
#include "vcl/win32/Win32MenuItemPeer.h"
#include "vcl/win32/Win32StdCtrlPeers.h"

#include <set>

namespace vcl::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"TonellaForm";

HICON largeIcon = nullptr;
HICON smallIcon = nullptr;
std::set<HWND> forms;

ATOM RegisterFormClass() {
    static ATOM atom = 0;
    if (atom) {
        return atom;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefDlgProcW; // replaced per window once its peer exists
    // The dialog manager keeps its state (the focused control, the default button) here.
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kFormClass;
    atom = RegisterClassExW(&windowClass);
    if (!atom) {
        throw EOutOfResources("Cannot register the form window class");
    }
    return atom;
}

bool IsLink(HWND window) {
    auto* label = dynamic_cast<Win32LabelPeer*>(Win32WindowPeer::FromHandle(window));
    return label && label->IsLink();
}

void ApplyIcons(HWND window) {
    if (largeIcon) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon));
    }
    if (smallIcon) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    }
}

BOOL CALLBACK OutOfTabOrder(HWND child, LPARAM) {
    // Links keep their place after the controls in tab order.
    LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (!IsLink(child)) {
        style &= ~WS_TABSTOP;
    }
    SetWindowLongPtrW(child, GWL_STYLE, style | WS_GROUP);
    return TRUE;
}

constexpr DWORD kBaseStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;

} // namespace

Win32FormPeer::Win32FormPeer(TCustomForm& form)
    : Win32ControlPeer(
          CreateWindowExW(WS_EX_CONTROLPARENT,
                          reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(RegisterFormClass())),
                          L"", kBaseStyle | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)),
      form_(form) {
    SetWindowLongPtrW(Handle(), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(&Win32FormPeer::WindowProc));
    forms.insert(Handle());
    ApplyIcons(Handle());
}

Win32FormPeer::~Win32FormPeer() {
    forms.erase(Handle());
    // The menu bar goes with the window; its items' peers must not touch it afterwards.
    if (menuBar_) {
        ::SetMenu(Handle(), nullptr);
    }
    if (menuBar_) {
        DestroyMenu(menuBar_);
    }
}

bool Win32FormPeer::IsForm(HWND window) {
    return forms.count(window) != 0;
}

void Win32FormPeer::SetApplicationIcon(HICON large, HICON small) {
    largeIcon = large;
    smallIcon = small;
    for (HWND window : forms) {
        ApplyIcons(window);
    }
}

LRESULT CALLBACK Win32FormPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* peer = dynamic_cast<Win32FormPeer*>(FromHandle(window));
    if (!peer) {
        return DefDlgProcW(window, message, wParam, lParam);
    }
    return peer->Receive(message, wParam, lParam);
}

LRESULT Win32FormPeer::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = Handle();
    LRESULT result = 0;
    if (ChildMessage(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
    case WM_COMMAND:
        // A menu command: no control, notification code 0. Enter and Escape with no button to
        // press send IDOK and IDCANCEL, which no item has.
        if (lParam == 0 && HIWORD(wParam) == 0) {
            Win32MenuItemPeer::Command(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
        return 1;
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<LRESULT>(Background());
    case WM_SYSCOMMAND:
        // The close command of the title bar, the system menu, Alt+F4 and the taskbar. The
        // default procedure drops it for a disabled window, which can get it only from outside
        // its own input: the taskbar's Close, which ends the program while About is open.
        if ((wParam & 0xFFF0) != SC_CLOSE) {
            break;
        }
        [[fallthrough]];
    case WM_CLOSE:
        // The form decides: the main form ends the application, others hide.
        NativeEvents::CloseRequest(form_);
        return 0;
    case WM_SETCURSOR: {
        Win32WindowPeer* under = FromHandle(reinterpret_cast<HWND>(wParam));
        if (under && under->Cursor() == TCursor::crHandPoint && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            return TRUE;
        }
        break;
    }
    case DM_GETDEFID: {
        // Enter presses the focused push button or link, wherever the focus came from; with
        // the focus elsewhere it presses nothing.
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus) &&
            (dynamic_cast<Win32ButtonPeer*>(FromHandle(focus)) || IsLink(focus))) {
            return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        }
        return 0;
    }
    case WM_GETOBJECT:
        // The menu bar for assistive technology, where the system has no object for it.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_MENU && menuBar_) {
            if (LRESULT object = MenuObjectResult(window, menuBar_, wParam)) {
                return object;
            }
        }
        break;
    case WM_SYSCOLORCHANGE:
        // A new colour scheme: a form that shows a system colour takes the new one.
        SetColor(form_.Color);
        break;
    default:
        break;
    }
    return KeepFocus(message, wParam, lParam);
}

LRESULT Win32FormPeer::KeepFocus(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = Handle();
    auto remember = [this, window](HWND focus) {
        if (focus && IsChild(window, focus)) {
            lastFocus_ = focus;
        }
    };
    // The control with the focus when the window is minimised or left.
    if ((message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) ||
        (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE)) {
        remember(GetFocus());
    }
    LRESULT result = DefDlgProcW(window, message, wParam, lParam);
    if (message == WM_NEXTDLGCTL) {
        // A control asked for while the window is minimised gets the focus on its restore.
        remember(lParam && IsIconic(window) ? reinterpret_cast<HWND>(wParam) : GetFocus());
    }
    // Restored or activated, the window gives the focus back to its control, as a dialog does
    // once it has one: a window started minimised has none yet, and Space and Enter would do
    // nothing.
    bool restored = message == WM_SIZE && wParam != SIZE_MINIMIZED;
    bool activated = message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE;
    if ((restored || activated) && GetActiveWindow() == window && !IsIconic(window) &&
        !IsChild(window, GetFocus())) {
        HWND target = lastFocus_ && IsChild(window, lastFocus_) && IsWindowEnabled(lastFocus_) &&
                              IsWindowVisible(lastFocus_)
                          ? lastFocus_
                          : GetNextDlgTabItem(window, nullptr, FALSE);
        if (target) {
            FocusControl(target);
        }
    }
    return result;
}

void Win32FormPeer::SetBounds(int left, int top, int width, int height) {
    SetPosition(left, top);
    SetClientSize(width, height);
}

void Win32FormPeer::SetColor(TColor color) {
    ApplyColor(color);
}

void Win32FormPeer::SetVisible(bool visible) {
    ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE);
}

void Win32FormPeer::SetFocus() {
    Activate();
}

bool Win32FormPeer::Focused() const {
    return GetActiveWindow() == Handle();
}

void Win32FormPeer::SetPosition(int left, int top) {
    // A place on the screen, kept at every density: the form platform scales a form's client
    // size and what is inside it to the screen, not where the form stands.
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormPeer::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    ApplyClientSize();
}

void Win32FormPeer::ApplyClientSize() {
    HWND window = Handle();
    int clientWidth = ToScreen(clientWidth_);
    int clientHeight = ToScreen(clientHeight_);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                       GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    auto resize = [window](int w, int h) {
        SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    resize(width, height);
    // A menu bar that wraps onto a second line takes more than AdjustWindowRectEx counts.
    RECT client;
    GetClientRect(window, &client);
    if (client.bottom != clientHeight || client.right != clientWidth) {
        resize(width + clientWidth - client.right, height + clientHeight - client.bottom);
    }
}

void Win32FormPeer::SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) {
    SetStyle(WS_THICKFRAME, sizeable);
    SetStyle(WS_MINIMIZEBOX, minimize);
    SetStyle(WS_MAXIMIZEBOX, maximize);
    SetStyle(WS_SYSMENU, systemMenu);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplyClientSize();
}

void Win32FormPeer::SetOwner(backend::FormPeer* owner) {
    // An owned window stays above its owner and goes with it when it is minimised; the
    // taskbar lists the owner only.
    HWND ownerWindow = owner ? Of(*owner).Handle() : nullptr;
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
}

void Win32FormPeer::SetMenu(TMainMenu* menu) {
    HMENU previous = menuBar_;
    menuBar_ = nullptr;
    if (menu) {
        menuBar_ = CreateMenu();
        for (TMenuItem* item : menu->Items().Items()) {
            Win32MenuItemPeer::Build(*item, menuBar_, Handle());
        }
    }
    ::SetMenu(Handle(), menuBar_);
    if (previous) {
        DestroyMenu(previous);
    }
    ApplyClientSize();
}

void Win32FormPeer::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    // The dialog manager steps through the controls that have WS_TABSTOP in the order of their
    // windows, and the arrow keys within a run of them that WS_GROUP opens: the controls in
    // tab order go first among their siblings, each parent's first opening the run, and every
    // other control (labels, group boxes) is a group of its own after them.
    EnumChildWindows(Handle(), &OutOfTabOrder, 0);
    std::vector<HWND> last;
    for (backend::ControlPeer* peer : order) {
        HWND child = Of(*peer).Handle();
        HWND parent = GetParent(child);
        HWND after = HWND_TOP;
        bool first = true;
        for (HWND previous : last) {
            if (GetParent(previous) == parent) {
                after = previous;
                first = false;
            }
        }
        LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE) | WS_TABSTOP;
        SetWindowLongPtrW(child, GWL_STYLE, first ? style | WS_GROUP : style & ~WS_GROUP);
        SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        last.push_back(child);
    }
}

void Win32FormPeer::Show(TWindowState state) {
    switch (state) {
    case TWindowState::wsMinimized:
        ShowWindow(Handle(), SW_SHOWMINIMIZED);
        break;
    case TWindowState::wsMaximized:
        ShowWindow(Handle(), SW_SHOWMAXIMIZED);
        break;
    case TWindowState::wsNormal:
        ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOWNORMAL);
        break;
    }
    UpdateWindow(Handle());
}

void Win32FormPeer::Activate() {
    // A minimised window waits for the user to restore it.
    if (IsIconic(Handle())) {
        return;
    }
    BringWindowToTop(Handle());
    SetForegroundWindow(Handle());
}

bool Win32FormPeer::HasFocusedControl() const {
    HWND focus = GetFocus();
    return focus && IsChild(Handle(), focus);
}

} // namespace vcl::win32
