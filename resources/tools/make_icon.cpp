// Build tool: turns a text pixel map into a Windows icon file (.ico) holding one 32 x 32 image
// with 4 bits per pixel, the standard 16-colour palette and a transparency mask, and into PNG
// images of the picture enlarged by whole numbers, each pixel a square (for desktop icon themes).
//
// The map: '#' lines are comments; each line before "pixels" gives a character of the picture
// either a palette index ("K 0 black") or the word "transparent" (". transparent"); after
// "pixels" come 32 rows of 32 characters, top row first.
//
// usage: make_icon MAP.txt OUTPUT.ico [SCALE:OUTPUT.png...]
#include "little_endian.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr int kTransparent = -1;

// The standard 16 colours as blue, green, red.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x80},
    {0x00, 0x80, 0x00},
    {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00},
    {0x80, 0x00, 0x80},
    {0x80, 0x80, 0x00},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0x00, 0x00, 0xFF},
    {0x00, 0xFF, 0x00},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00},
    {0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00},
    {0xFF, 0xFF, 0xFF},
}};

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
    std::cerr << where << ": " << why << "\n";
    std::exit(1);
}

// Palette index of every pixel, top row first; kTransparent where the mask lets the
// background through.
std::vector<int> ReadMap(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        Fail(path, "cannot open");
    std::map<char, int> legend;
    std::vector<int> pixels;
    bool inPixels = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!inPixels) {
            if (line == "pixels") {
                inPixels = true;
                continue;
            }
            std::istringstream words(line);
            std::string symbol, value;
            if (!(words >> symbol >> value) || symbol.size() != 1)
                Fail(where, "expected a legend line: one character, then an index or "
                            "\"transparent\"");
            if (legend.count(symbol[0]))
                Fail(where, "'" + symbol + "' is given twice");
            int index = kTransparent;
            if (value != "transparent") {
                std::size_t used = 0;
                try {
                    index = std::stoi(value, &used);
                } catch (...) {
                    used = 0;
                }
                if (used != value.size() || index < 0 || index > 15)
                    Fail(where, "a palette index is 0 to 15, found " + value);
            }
            legend[symbol[0]] = index;
            continue;
        }
        if (line.size() != kSize)
            Fail(where, "a row holds " + std::to_string(kSize) + " pixels, found " +
                            std::to_string(line.size()));
        if (pixels.size() == kSize * kSize)
            Fail(where, "more than " + std::to_string(kSize) + " rows");
        for (char c : line) {
            auto it = legend.find(c);
            if (it == legend.end())
                Fail(where, std::string("'") + c + "' is not in the legend");
            pixels.push_back(it->second);
        }
    }
    if (pixels.size() != kSize * kSize)
        Fail(path, "the picture needs " + std::to_string(kSize) + " rows");
    return pixels;
}

// The icon file: its directory with one entry, then the image as a device-independent bitmap
// of twice the height (colour rows, then mask rows), bottom row first.
std::string IconFile(const std::vector<int>& pixels) {
    constexpr unsigned kColourRow = kSize / 2; // two pixels a byte, a multiple of four
    constexpr unsigned kMaskRow = kSize / 8;   // one bit a pixel, a multiple of four
    constexpr unsigned kHeader = 40;
    constexpr unsigned kImage =
        kHeader + 16 * 4 + kColourRow * kSize + kMaskRow * kSize; // 744 bytes

    std::string out;
    Put16(out, 0);                   // reserved
    Put16(out, 1);                   // an icon
    Put16(out, 1);                   // one image
    out += static_cast<char>(kSize); // width
    out += static_cast<char>(kSize); // height
    out += static_cast<char>(16);    // colours
    out += static_cast<char>(0);     // reserved
    Put16(out, 1);                   // planes
    Put16(out, 4);                   // bits per pixel
    Put32(out, kImage);
    Put32(out, 6 + 16); // the image follows the directory

    Put32(out, kHeader);
    Put32(out, kSize);
    Put32(out, 2 * kSize); // colour and mask together
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0); // uncompressed
    Put32(out, (kColourRow + kMaskRow) * kSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0); // every colour of the palette
    Put32(out, 0);
    for (const auto& bgr : kPalette) {
        out.append(reinterpret_cast<const char*>(bgr.data()), bgr.size());
        out += '\0';
    }
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; x += 2) {
            // A transparent pixel's colour is black: the mask keeps the background and black
            // adds nothing to it.
            auto colour = [&](int px) {
                int v = pixels[y * kSize + px];
                return v == kTransparent ? 0 : v;
            };
            out += static_cast<char>(colour(x) << 4 | colour(x + 1));
        }
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; x += 8) {
            unsigned bits = 0;
            for (int b = 0; b < 8; ++b)
                if (pixels[y * kSize + x + b] == kTransparent)
                    bits |= 0x80u >> b;
            out += static_cast<char>(bits);
        }
    if (out.size() != 6 + 16 + kImage)
        Fail("make_icon", "internal error: wrong image size");
    return out;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(v >> shift & 0xFF);
}

void PngChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    PutBig32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// The picture as an 8-bit RGBA PNG, every pixel a square of scale x scale.
std::string PngFile(const std::vector<int>& pixels, int scale) {
    const int side = kSize * scale;
    std::string raw;
    for (int y = 0; y < side; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < side; ++x) {
            int v = pixels[(y / scale) * kSize + x / scale];
            if (v == kTransparent) {
                raw.append(4, '\0');
            } else {
                const auto& bgr = kPalette[v];
                raw += static_cast<char>(bgr[2]);
                raw += static_cast<char>(bgr[1]);
                raw += static_cast<char>(bgr[0]);
                raw += static_cast<char>(0xFF);
            }
        }
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK)
        Fail("make_icon", "cannot compress the PNG image");
    packed.resize(packedSize);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, side);
    PutBig32(header, side);
    header += '\x08'; // bits per channel
    header += '\x06'; // RGBA
    header.append(3, '\0');
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", "");
    return out;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush())
        Fail(path, "cannot write");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_icon MAP.txt OUTPUT.ico [SCALE:OUTPUT.png...]\n";
        return 2;
    }
    std::vector<int> pixels = ReadMap(argv[1]);
    Write(argv[2], IconFile(pixels));
    for (int i = 3; i < argc; ++i) {
        std::string wanted = argv[i];
        std::size_t colon = wanted.find(':');
        int scale = 0;
        try {
            scale = std::stoi(wanted.substr(0, colon));
        } catch (...) {
        }
        if (colon == std::string::npos || scale < 1 || scale > 16)
            Fail(wanted, "expected SCALE:OUTPUT.png with a scale of 1 to 16");
        Write(wanted.substr(colon + 1), PngFile(pixels, scale));
    }
    return 0;
}
