#include "vcl/win32/Win32ApplicationPeer.h"

#include "vcl/win32/Win32Conversions.h"
#include "vcl/win32/Win32FormPeer.h"

#include <cstdlib>

namespace vcl::win32 {

namespace {

unsigned Get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return in[at] | in[at + 1] << 8;
}

unsigned Get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return Get16(in, at) | Get16(in, at + 2) << 16;
}

// The image of an icon file closest in size to side pixels (the larger one where two are as
// close), made into an icon of that size.
HICON IconOfSide(const std::vector<std::uint8_t>& file, int side) {
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    if (file.size() < kHeader) {
        return nullptr;
    }
    std::size_t count = Get16(file, 4);
    if (file.size() < kHeader + kEntry * count) {
        return nullptr;
    }
    std::size_t best = count;
    int bestDistance = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int width = file[kHeader + kEntry * i];
        if (width == 0) {
            width = 256;
        }
        int distance = std::abs(width - side) * 2 - (width > side ? 1 : 0);
        if (best == count || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best == count) {
        return nullptr;
    }
    std::size_t size = Get32(file, kHeader + kEntry * best + 8);
    std::size_t offset = Get32(file, kHeader + kEntry * best + 12);
    if (offset > file.size() || size > file.size() - offset) {
        return nullptr;
    }
    auto* bits = const_cast<PBYTE>(file.data() + offset);
    return CreateIconFromResourceEx(bits, static_cast<DWORD>(size), TRUE, 0x00030000, side, side,
                                    LR_DEFAULTCOLOR);
}

} // namespace

Win32ApplicationPeer::~Win32ApplicationPeer() {
    if (large_) {
        DestroyIcon(large_);
    }
    if (small_) {
        DestroyIcon(small_);
    }
}

String Win32ApplicationPeer::ExeName() const {
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return FromWide(path);
}

void Win32ApplicationPeer::SetTitle(const String& title) {
    title_ = title;
}

void Win32ApplicationPeer::SetIcon(const std::vector<std::uint8_t>& iconFile) {
    HICON large = IconOfSide(iconFile, GetSystemMetrics(SM_CXICON));
    HICON small = IconOfSide(iconFile, GetSystemMetrics(SM_CXSMICON));
    // Every window without an icon of its own shows the module's.
    Win32FormPeer::SetApplicationIcon(large, small);
    if (large_) {
        DestroyIcon(large_);
    }
    if (small_) {
        DestroyIcon(small_);
    }
    large_ = large;
    small_ = small;
}

String Win32ApplicationPeer::LowerCase(const String& text) const {
    std::wstring wide = ToWide(text);
    CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return FromWide(wide);
}

void Win32ApplicationPeer::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Keys for a form's controls go through the dialog manager: Tab and the arrows move the
        // focus, Enter presses the focused button.
        HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root && Win32FormPeer::IsForm(root) && IsDialogMessageW(root, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32ApplicationPeer::Terminate() {
    // A menu's own message loop would take the quit message for itself and leave the window
    // in menu mode: the menu goes first.
    EndMenu();
    PostQuitMessage(0);
}

void Win32ApplicationPeer::ShowErrorBox(const String& caption, const String& text) {
    // Owned by the active window, which stays disabled while the box is open.
    MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(caption).c_str(),
                MB_OK | MB_ICONERROR);
}

} // namespace vcl::win32
