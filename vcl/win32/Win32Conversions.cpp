/*
 * Converts text and colours for Win32 calls, each text conversion calling the API twice: first for
 * the length, then to fill a string of that size.
 */
#include "vcl/win32/Win32Conversions.h"

namespace vcl::win32 {

std::wstring ToWide(const String& text) {
    if (text.empty()) {
        return {};
    }
    // The explicit byte count keeps embedded nulls and leaves the terminator out of the length.
    int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

String FromWide(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // Counts bytes, not characters: a lone euro sign, one UTF-16 unit, needs three.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    String narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

COLORREF ToColorRef(TColor color) {
    if (IsSystemColor(color)) {
        return GetSysColor(SystemColorIndex(color));
    }
    // Drops the top byte, leaving 24 bits of colour.
    return static_cast<COLORREF>(color & 0xFFFFFF);
}

} // namespace vcl::win32
