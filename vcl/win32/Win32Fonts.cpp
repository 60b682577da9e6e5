#include "vcl/win32/Win32Fonts.h"

#include "vcl/win32/Win32Conversions.h"
#include "vcl/win32/Win32Density.h"

#include <algorithm>
#include <map>
#include <string>

namespace vcl::win32 {

namespace {

// Scalable, with metrics close to MS Sans Serif's; every Windows since 2000 has it, and so does
// a Wine prefix with fonts-wine's faces.
constexpr wchar_t kScalableFace[] = L"Tahoma";

void SetFace(LOGFONTW& logical, const std::wstring& face) {
    std::wstring name = face.substr(0, LF_FACESIZE - 1);
    std::fill(std::begin(logical.lfFaceName), std::end(logical.lfFaceName), L'\0');
    std::copy(name.begin(), name.end(), logical.lfFaceName);
}

// The font a logical one gives on the screen, selected into a screen DC while it lives.
class RealisedFont {
public:
    explicit RealisedFont(const LOGFONTW& logical)
        : dc_(GetDC(nullptr)), font_(CreateFontIndirectW(&logical)),
          previous_(SelectObject(dc_, font_)) {
        GetTextMetricsW(dc_, &metrics_);
        wchar_t face[LF_FACESIZE] = L"";
        GetTextFaceW(dc_, LF_FACESIZE, face);
        face_ = face;
    }
    ~RealisedFont() {
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        ReleaseDC(nullptr, dc_);
    }
    RealisedFont(const RealisedFont&) = delete;
    RealisedFont& operator=(const RealisedFont&) = delete;

    HDC Dc() const { return dc_; }
    const TEXTMETRICW& Metrics() const { return metrics_; }
    const std::wstring& Face() const { return face_; }
    // TMPF_VECTOR and TMPF_TRUETYPE are both clear for a bitmap face only.
    bool Bitmap() const { return (metrics_.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
    TEXTMETRICW metrics_{};
    std::wstring face_;
};

// Whether a height of a logical font (negative: character height, positive: cell height)
// is what one strike of a bitmap face measures.
bool StrikeHas(const TEXTMETRICW& strike, LONG height) {
    return height < 0 ? strike.tmHeight - strike.tmInternalLeading == -height
                      : strike.tmHeight == height;
}

struct StrikeSearch {
    LONG height;
    bool found;
};

int CALLBACK MatchStrike(const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM data) {
    auto* search = reinterpret_cast<StrikeSearch*>(data);
    if (type & RASTER_FONTTYPE) {
        search->found = search->found || StrikeHas(*metrics, search->height);
    }
    return TRUE;
}

// Whether the logical font realises as a bitmap face lacking a strike of the height asked for:
// the system would then enlarge a smaller strike pixel by pixel, or, as Wine does, draw the
// smaller strike while it reports the enlarged metrics. Height 0 asks for the face's default.
bool BitmapFaceLacksHeight(const LOGFONTW& logical) {
    RealisedFont realised(logical);
    if (logical.lfHeight == 0 || !realised.Bitmap()) {
        return false;
    }
    LOGFONTW strikes{};
    strikes.lfCharSet = realised.Metrics().tmCharSet;
    SetFace(strikes, realised.Face());
    StrikeSearch search{logical.lfHeight, false};
    EnumFontFamiliesExW(realised.Dc(), &strikes, &MatchStrike, reinterpret_cast<LPARAM>(&search),
                        0);
    return !search.found;
}

// The width of the stem of an 'l' in a scalable face at a size where a heavier weight shows.
unsigned StemWidth(const std::wstring& face, LONG weight) {
    LOGFONTW logical{};
    logical.lfHeight = -100;
    logical.lfWeight = weight;
    logical.lfCharSet = DEFAULT_CHARSET;
    SetFace(logical, face);
    RealisedFont realised(logical);
    GLYPHMETRICS glyph{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (GetGlyphOutlineW(realised.Dc(), L'l', GGO_METRICS, &glyph, 0, nullptr, &identity) ==
        GDI_ERROR) {
        return 0;
    }
    return glyph.gmBlackBoxX;
}

// Whether a scalable face draws its bold heavier than its regular, as a real bold (or the
// system's emboldening of a face with no bold) does by a good fifth at least.
bool HasHeavierBold(const std::wstring& face) {
    static std::map<std::wstring, bool> known;
    auto found = known.find(face);
    if (found != known.end()) {
        return found->second;
    }
    unsigned regular = StemWidth(face, FW_NORMAL);
    unsigned bold = StemWidth(face, FW_BOLD);
    return known[face] = regular == 0 || bold * 5 >= regular * 6;
}

} // namespace

ControlFont CreateControlFont(const TFont& font) {
    LOGFONTW logical{};
    // A negative height asks for the character height (the cell less its internal leading), as
    // the definitions store it at 96 dpi.
    logical.lfHeight =
        font.Height < 0 ? -FontHeightToScreen(-font.Height) : FontHeightToScreen(font.Height);
    logical.lfWeight = font.Has(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = font.Has(TFontStyle::fsItalic);
    logical.lfUnderline = font.Has(TFontStyle::fsUnderline);
    logical.lfStrikeOut = font.Has(TFontStyle::fsStrikeOut);
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logical.lfQuality = DEFAULT_QUALITY;
    logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    SetFace(logical, ToWide(font.Name));
    if (BitmapFaceLacksHeight(logical)) {
        SetFace(logical, kScalableFace);
    }
    ControlFont result;
    if (logical.lfWeight >= FW_BOLD) {
        RealisedFont realised(logical);
        if (!realised.Bitmap() && !HasHeavierBold(realised.Face())) {
            result.overstrike = PixelToScreen();
        }
    }
    result.handle = CreateFontIndirectW(&logical);
    return result;
}

} // namespace vcl::win32
