#include "vcl/win32/Win32Conversions.h"

#include <algorithm>

namespace vcl::win32 {

std::wstring ToWide(const String& text) {
    if (text.empty())
        return {};
    int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

String FromWide(const std::wstring& text) {
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    String narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

COLORREF ToColorRef(TColor color) {
    if (IsSystemColor(color))
        return GetSysColor(SystemColorIndex(color));
    return static_cast<COLORREF>(color & 0xFFFFFF);
}

HFONT CreateFontOf(const TFont& font) {
    LOGFONTW logical{};
    // A negative height asks for the character height (the cell less its internal leading),
    // as the definitions store it; definitions are designed at the 96 dpi the layer assumes.
    logical.lfHeight = font.Height;
    logical.lfWeight = font.Has(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = font.Has(TFontStyle::fsItalic);
    logical.lfUnderline = font.Has(TFontStyle::fsUnderline);
    logical.lfStrikeOut = font.Has(TFontStyle::fsStrikeOut);
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logical.lfQuality = DEFAULT_QUALITY;
    logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::wstring face = ToWide(font.Name);
    face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), logical.lfFaceName);
    return CreateFontIndirectW(&logical);
}

} // namespace vcl::win32
