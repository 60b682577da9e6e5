#include "vcl/win32/Win32Density.h"

namespace vcl::win32 {

namespace {

constexpr int kDesignDpi = 96;

} // namespace

int ScreenDpi() {
    // The screen DC of a system-DPI-aware process answers the system's density on every
    // version since Vista (GetDpiForSystem, which says the same, came with Windows 10).
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        int pixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen) {
            ReleaseDC(nullptr, screen);
        }
        return pixels > 0 ? pixels : kDesignDpi;
    }();
    return dpi;
}

int ToScreen(int length) {
    // Rounds halves away from zero, as the form platform's MulDiv does.
    return MulDiv(length, ScreenDpi(), kDesignDpi);
}

int FontHeightToScreen(int height) {
    return static_cast<int>(static_cast<long long>(height) * ScreenDpi() / kDesignDpi);
}

int PixelToScreen() {
    return (ScreenDpi() + kDesignDpi - 1) / kDesignDpi;
}

int ToDesign(int length) {
    int dpi = ScreenDpi();
    long long scaled = static_cast<long long>(length) * kDesignDpi;
    return static_cast<int>(scaled >= 0 ? (scaled + dpi - 1) / dpi : scaled / dpi);
}

RECT ScreenRect(int left, int top, int width, int height) {
    return {ToScreen(left), ToScreen(top), ToScreen(left + width), ToScreen(top + height)};
}

} // namespace vcl::win32
