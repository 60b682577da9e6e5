// The icon decoder against Qt's own icon reader, on small icons of every kind of bitmap an
// icon file holds, and on the program's icon.
#include "vcl/qt/IconImages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first. The casts drop everything above 16 bits, so a larger value is cut without a
// sign.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x12345678 is stored as the bytes 78 56 34 12.
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A bitmap image of an icon: the pixel at (x, y) from `value` (a colour index, or 0xAARRGGBB
// for 24 and 32 bits), transparent where `masked` says so, rows stored bottom-up and padded.
struct Bitmap {
    int width;
    int height;
    int bitsPerPixel;
    // Up to 8 bits this must stay below 2^bitsPerPixel: the packing in BitmapBytes does not mask
    // it, and at 1 or 4 bits the excess would spill into the pixels to its left.
    std::function<std::uint32_t(int, int)> value;
    std::function<bool(int, int)> masked;
};

const std::uint32_t kStandardColours[] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Colour i of a bitmap's table: the 16 standard colours, varied past the first 16.
std::uint32_t PaletteColour(int i) {
    // The factor is 0 for the first 16 entries. Entry 17 is 0x800000 ^ 0x010203 = 0x810203. Even
    // entry 255 adds only 15 * 0x010203, so the top byte stays zero.
    return kStandardColours[i % 16] ^ static_cast<std::uint32_t>(i / 16 * 0x010203);
}

// Lays out the 40-byte header, the colour table if there is one, the colour rows and then the mask
// rows. The damaged-file test patches header fields by their offset here, so the order and sizes
// must stay as they are.
Bytes BitmapBytes(const Bitmap& b) {
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(b.width));
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // height.
    Put32(out, static_cast<std::uint32_t>(b.height * 2));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(b.bitsPerPixel));
    // These 24 bytes complete the 40-byte header. The first field is the compression, 0 for none;
    // a zero count of colours used means a full table, which is what follows.
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    if (b.bitsPerPixel <= 8) {
        for (int i = 0; i < (1 << b.bitsPerPixel); ++i) {
            const std::uint32_t rgb = PaletteColour(i);
            // A table entry is blue, green, red and a zero byte.
            out.push_back(static_cast<std::uint8_t>(rgb));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
            out.push_back(0);
        }
    }
    auto rows = [&](int bits, const std::function<void(Bytes&, int, int)>& pixel) {
        // Rows round up to whole 32-bit words: 9 pixels of 1 bit take 4 bytes, and 7 pixels of 24
        // bits fill 21 of 24 bytes.
        const std::size_t rowBytes = (static_cast<std::size_t>(b.width) * bits + 31) / 32 * 4;
        for (int y = b.height - 1; y >= 0; --y) {
            Bytes row(rowBytes, 0);
            for (int x = 0; x < b.width; ++x) {
                pixel(row, x, y);
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    };
    rows(b.bitsPerPixel, [&](Bytes& row, int x, int y) {
        const std::uint32_t v = b.value(x, y);
        if (b.bitsPerPixel >= 24) {
            // Low byte first puts blue in front. At 24 bits the loop ends after three bytes, so
            // the alpha of the value is never stored.
            const int size = b.bitsPerPixel / 8;
            for (int i = 0; i < size; ++i) {
                row[static_cast<std::size_t>(x * size + i)] =
                    static_cast<std::uint8_t>(v >> (8 * i));
            }
        } else {
            // The leftmost pixel takes the highest bits of a byte: at 4 bits, x = 0 is shifted by
            // 4 and x = 1 by 0.
            const int bit = x * b.bitsPerPixel;
            row[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(v << (8 - b.bitsPerPixel - bit % 8));
        }
    });
    // The mask has 1 bit per pixel at every depth, so its rows have a padding of their own.
    rows(1, [&](Bytes& row, int x, int y) {
        if (b.masked(x, y)) {
            row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    });
    return out;
}

// An icon file of the given images, each with its directory entry.
Bytes IconFile(const std::vector<std::pair<QSize, Bytes>>& images) {
    Bytes out;
    // A reserved zero, the type (1 for an icon, 2 for a cursor) and the number of images.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry: at 22 for one image, at 38
    // for two.
    std::size_t offset = 6 + 16 * images.size();
    for (const auto& [size, bytes] : images) {
        // Each side has a single byte, so sizes here must stay below 256 to be stored as
        // themselves.
        out.push_back(static_cast<std::uint8_t>(size.width()));
        out.push_back(static_cast<std::uint8_t>(size.height()));
        // The colour count and bit depth are left at 0; the real depth stands only in the bitmap's
        // own header.
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, 0);
        Put32(out, static_cast<std::uint32_t>(bytes.size()));
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += bytes.size();
    }
    // Must keep the order of the entries, whose offsets were summed in that order.
    for (const auto& image : images) {
        out.insert(out.end(), image.second.begin(), image.second.end());
    }
    return out;
}

// The picture the platform shows for a bitmap: its colours, transparent where the AND mask is
// set, except that a 32-bit bitmap with any alpha is drawn by its alpha alone.
QImage Expected(const Bitmap& b) {
    // This needs a pass of its own, since one pixel with alpha changes the rule for the whole
    // picture.
    bool anyAlpha = false;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            anyAlpha = anyAlpha || (b.bitsPerPixel == 32 && b.value(x, y) >> 24 != 0);
        }
    }
    QImage image(b.width, b.height, QImage::Format_ARGB32);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t v = b.value(x, y);
            const std::uint32_t rgb =
                (b.bitsPerPixel <= 8 ? PaletteColour(static_cast<int>(v)) : v) & 0xFFFFFF;
            // With alpha in use the mask is not consulted at all; otherwise a pixel is either
            // fully clear or fully opaque.
            const std::uint32_t alpha = anyAlpha ? v >> 24 : b.masked(x, y) ? 0 : 0xFF;
            image.setPixel(x, y, alpha << 24 | rgb);
        }
    }
    return image;
}

// What Qt's icon reader makes of the file, as 32-bit ARGB.
std::vector<QImage> QtReads(const Bytes& file) {
    QByteArray bytes(reinterpret_cast<const char*>(file.data()),
                     static_cast<qsizetype>(file.size()));
    // The buffer works on `bytes` itself, which must therefore outlive it and the reader.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    std::vector<QImage> images;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QImage image;
        // An image that fails to read is left out, so callers compare the counts before they pair
        // images by index.
        if (reader.jumpToImage(i) && reader.read(&image)) {
            images.push_back(image.convertToFormat(QImage::Format_ARGB32));
        }
    }
    return images;
}

// Transparent pixels may keep any colour; every other pixel must match exactly.
void ExpectSamePixels(const QImage& got, const QImage& expected) {
    // The sizes come first because the loops index both images by the size of `got`. A failed
    // ASSERT leaves only this function, at the first differing pixel; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_EQ(got.format(), QImage::Format_ARGB32);
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb g = got.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            ASSERT_EQ(qAlpha(g), qAlpha(e)) << "alpha at " << x << "," << y;
            if (qAlpha(e) != 0) {
                ASSERT_EQ(g, e) << "colour at " << x << "," << y;
            }
        }
    }
}

// Both steps are odd, so the lowest bit flips between neighbours and the 1-bit case becomes a
// chessboard.
std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>(x * 7 + y * 13);
}

// Masks two pixels out of six, shifted left by two on each next row: x = 0, 1, 6, 7 in row 0, then
// x = 4, 5 in row 1.
bool Checkers(int x, int y) {
    return (x / 2 + y) % 3 == 0;
}

TEST(IconImages, EveryBitmapDepthGivesItsPicture) {
    const auto colour = [](int x, int y) { return 0xFF000000U | Pattern(x, y) * 0x010305U; };
    // Alpha climbs by 51 per column, from 0 at x = 0 to 255 at x = 5, so clear, partial and opaque
    // pixels all occur.
    const auto alpha = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 255 / 5) << 24 | Pattern(x, y) * 0x030201U;
    };
    const auto never = [](int, int) { return false; };
    struct Case {
        const char* name;
        Bitmap bitmap;
    };
    // Widths that are not a multiple of a word's pixels check the padding at each row's end.
    const std::vector<Case> cases = {
        {"1 bit", {9, 5, 1, [](int x, int y) { return Pattern(x, y) % 2; }, Checkers}},
        {"4 bits", {3, 4, 4, [](int x, int y) { return Pattern(x, y) % 16; }, Checkers}},
        {"8 bits", {5, 3, 8, [](int x, int y) { return Pattern(x, y) % 256; }, Checkers}},
        {"24 bits", {7, 2, 24, colour, Checkers}},
        {"32 bits without alpha, by its mask",
         {6, 3, 32, [](int x, int y) { return Pattern(x, y) * 0x010101U; }, Checkers}},
        {"32 bits with alpha, mask unused", {6, 3, 32, alpha, never}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file =
            IconFile({{QSize(c.bitmap.width, c.bitmap.height), BitmapBytes(c.bitmap)}});
        const std::vector<QImage> ours = vcl::qt::IconImages(file);
        ASSERT_EQ(ours.size(), 1u);
        ExpectSamePixels(ours[0], Expected(c.bitmap));
        // Qt's own reader, which applies no mask to 24- and 32-bit images, agrees on the
        // bitmaps with a colour table.
        if (c.bitmap.bitsPerPixel <= 8) {
            const std::vector<QImage> qts = QtReads(file);
            ASSERT_EQ(qts.size(), 1u);
            ExpectSamePixels(ours[0], qts[0]);
        }
    }
}

TEST(IconImages, TheProgramsIconDecodesAsQtsReaderDecodesIt) {
    // A 16-colour bitmap with its mask, which Qt's reader decodes as the platform does.
    QFile file(ICON_FILE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const Bytes bytes(data.begin(), data.end());
    const std::vector<QImage> ours = vcl::qt::IconImages(bytes);
    const std::vector<QImage> qts = QtReads(bytes);
    ASSERT_EQ(ours.size(), qts.size());
    // Two empty lists would also have equal sizes, and the loop below would then compare nothing.
    ASSERT_FALSE(ours.empty());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ExpectSamePixels(ours[i], qts[i]);
    }
}

TEST(IconImages, EachImageOfAFileInOrderAPngOneIncluded) {
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 128));
    // One odd pixel in the last corner makes a flipped or mirrored picture fail.
    picture.setPixel(3, 1, qRgba(200, 100, 50, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // The columns use table entries 9 and 10, red and green.
    const Bitmap small{2, 2, 4, [](int x, int) { return std::uint32_t(x + 9); },
                       [](int, int) { return false; }};
    const Bytes file =
        IconFile({{QSize(2, 2), BitmapBytes(small)}, {QSize(4, 2), Bytes(png.begin(), png.end())}});
    const std::vector<QImage> ours = vcl::qt::IconImages(file);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].size(), QSize(2, 2));
    ExpectSamePixels(ours[0], Expected(small));
    // PNG is lossless, so the source picture itself is the expectation, partial alpha included.
    ExpectSamePixels(ours[1], picture);
}

TEST(IconImages, DamagedFilesGiveNoImageAndNeverReadPastTheirEnd) {
    const Bitmap bitmap{4, 4, 8, [](int x, int y) { return Pattern(x, y); }, Checkers};
    const Bytes image = BitmapBytes(bitmap);
    const Bytes whole = IconFile({{QSize(4, 4), image}});
    auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + size); };
    // Overwrites four bytes, low byte first; `at` must leave room for all four.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes file = whole;
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return file;
    };
    // With a single image, its entry follows the 6-byte header and its bitmap header starts at 22.
    constexpr std::size_t kEntry = 6;
    constexpr std::size_t kImage = 6 + 16;
    struct Case {
        const char* name;
        Bytes file;
    };
    // Each case damages one thing. The offset 0xFFFFFFF0 plus the image's 1096 bytes would wrap in
    // 32 bits to 1080, inside the 1118-byte file, so a careless sum would accept it. A stored
    // height of 64 means 32 rows of colours and of mask, 256 bytes where only 32 exist.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"directory only", cut(kImage)},
        {"image cut short", cut(whole.size() - 1)},
        {"a cursor file",
         [&] {
             Bytes f = whole;
             // The low byte of the type field, turning the icon into a cursor.
             f[2] = 2;
             return f;
         }()},
        {"image offset past the end", patched(kEntry + 12, 0xFFFFFFF0U)},
        {"image size past the end", patched(kEntry + 8, 0xFFFFFFF0U)},
        {"width of zero", patched(kImage + 4, 0)},
        {"width over 256", patched(kImage + 4, 100000)},
        {"height past the data", patched(kImage + 8, 64)},
        {"compressed bitmap", patched(kImage + 16, 1)},
        {"16 bits per pixel",
         [&] {
             Bytes f = whole;
             // The low byte of the bit depth, 8 until now.
             f[kImage + 14] = 16;
             return f;
         }()},
        {"header size past the image", patched(kImage, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(vcl::qt::IconImages(c.file).empty()) << c.name;
    }
    // Shows that the empty results above come from the damage and not from the base file.
    EXPECT_EQ(vcl::qt::IconImages(whole).size(), 1u) << "the undamaged file";
}

} // namespace
