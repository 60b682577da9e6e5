#include "vcl/qt/IconImages.h"

#include "vcl/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace vcl::qt {
namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::size_t kBitmapHeader = 40;
// Windows limits an icon image to 256 pixels a side.
constexpr std::uint32_t kLargestSide = 256;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Bitmap rows are padded to whole 32-bit words.
std::size_t RowBytes(std::uint32_t width, std::uint32_t bitsPerPixel) {
    return (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// The value of pixel x of a row of a bitmap with 1, 4 or 8 bits per pixel, leftmost pixel in
// the highest bits.
std::uint32_t PackedValue(const std::uint8_t* row, std::uint32_t x, std::uint32_t bitsPerPixel) {
    const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel;
    const unsigned shift = 8 - bitsPerPixel - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1U << bitsPerPixel) - 1);
}

// A bitmap image: the header, the colour table for 8 bits or fewer, the XOR bitmap, then the
// 1-bit AND mask, rows bottom-up, at twice the icon's height in the header for both bitmaps.
std::optional<QImage> DecodeBitmap(std::span<const std::uint8_t> image) {
    if (image.size() < kBitmapHeader || ReadU32(image, 0) < kBitmapHeader) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = ReadU32(image, 0);
    const std::uint32_t width = ReadU32(image, 4);
    const std::uint32_t doubleHeight = ReadU32(image, 8);
    const std::uint32_t bitsPerPixel = ReadU16(image, 14);
    const std::uint32_t compression = ReadU32(image, 16);
    const std::uint32_t height = doubleHeight / 2;
    constexpr std::array<std::uint32_t, 5> kDepths = {1, 4, 8, 24, 32};
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        compression != 0 || std::ranges::find(kDepths, bitsPerPixel) == kDepths.end()) {
        return std::nullopt;
    }

    std::size_t colours = 0;
    if (bitsPerPixel <= 8) {
        const std::uint32_t used = ReadU32(image, 32);
        colours = used == 0 ? std::size_t{1} << bitsPerPixel
                            : std::min<std::size_t>(used, std::size_t{1} << bitsPerPixel);
    }
    const std::size_t tableAt = headerSize;
    const std::size_t pixelsAt = tableAt + colours * 4;
    const std::size_t pixelRow = RowBytes(width, bitsPerPixel);
    const std::size_t maskAt = pixelsAt + pixelRow * height;
    const std::size_t maskRow = RowBytes(width, 1);
    if (headerSize > image.size() || maskAt + maskRow * height > image.size()) {
        return std::nullopt;
    }

    QImage result(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.data() + pixelsAt + pixelRow * (height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < width; ++x) {
            if (bitsPerPixel >= 24) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
                const int alpha = bitsPerPixel == 32 ? p[3] : 0xFF;
                anyAlpha = anyAlpha || (bitsPerPixel == 32 && alpha != 0);
                line[x] = qRgba(p[2], p[1], p[0], alpha);
                continue;
            }
            // An index past the colour table shows black, as Windows draws it.
            const std::uint32_t index = PackedValue(row, x, bitsPerPixel);
            if (index >= colours) {
                line[x] = qRgb(0, 0, 0);
                continue;
            }
            const std::uint8_t* c = image.data() + tableAt + std::size_t{index} * 4;
            line[x] = qRgb(c[2], c[1], c[0]);
        }
    }
    // The AND mask makes a pixel transparent where its bit is set; a 32-bit image that carries
    // alpha of its own is drawn by that alpha alone.
    if (bitsPerPixel != 32 || !anyAlpha) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = image.data() + maskAt + maskRow * (height - 1 - y);
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(static_cast<int>(y)));
            for (std::uint32_t x = 0; x < width; ++x) {
                line[x] = PackedValue(row, x, 1) ? 0 : (line[x] | 0xFF000000U);
            }
        }
    }
    return result;
}

} // namespace

std::vector<QImage> IconImages(std::span<const std::uint8_t> iconFile) {
    std::vector<QImage> images;
    if (iconFile.size() < kDirectoryHeader || ReadU16(iconFile, 0) != 0 ||
        ReadU16(iconFile, 2) != 1) {
        return images;
    }
    const std::size_t count = ReadU16(iconFile, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDirectoryHeader + i * kDirectoryEntry;
        if (entry + kDirectoryEntry > iconFile.size()) {
            break;
        }
        const std::size_t size = ReadU32(iconFile, entry + 8);
        const std::size_t offset = ReadU32(iconFile, entry + 12);
        if (offset > iconFile.size() || size > iconFile.size() - offset) {
            continue;
        }
        const auto image = iconFile.subspan(offset, size);
        if (image.size() >= kPngSignature.size() &&
            std::ranges::equal(image.first(kPngSignature.size()), kPngSignature)) {
            QImage png = QImage::fromData(image.data(), static_cast<int>(image.size()), "PNG");
            if (!png.isNull()) {
                images.push_back(png.convertToFormat(QImage::Format_ARGB32));
            }
        } else if (auto bitmap = DecodeBitmap(image)) {
            images.push_back(std::move(*bitmap));
        }
    }
    return images;
}

} // namespace vcl::qt
