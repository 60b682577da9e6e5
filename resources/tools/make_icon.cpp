// Build tool: turns a text pixel map into a Windows icon file (.ico) holding one 32 x 32 image
// with 4 bits per pixel, the standard 16-colour palette and a transparency mask, and into PNG
// images of the picture enlarged by whole numbers, each pixel a square. For desktop icon themes
// it also draws the same picture at any size, its edges fitted to that size's pixels and its
// wave smoothed, and writes it as a scalable SVG image.
//
// The map: '#' lines are comments; each line before "pixels" gives a character of the picture
// either a palette index ("K 0 black") or the word "transparent" (". transparent"); after
// "pixels" come 32 rows of 32 characters, top row first.
//
// usage: make_icon MAP.txt OUTPUT.ico [SCALE:OUTPUT.png | draw:SIDE:OUTPUT.png | svg:OUTPUT.svg...]
#include "little_endian.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <numbers>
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
    if (!in) {
        Fail(path, "cannot open");
    }
    std::map<char, int> legend;
    std::vector<int> pixels;
    bool inPixels = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!inPixels) {
            if (line == "pixels") {
                inPixels = true;
                continue;
            }
            std::istringstream words(line);
            std::string symbol, value;
            if (!(words >> symbol >> value) || symbol.size() != 1) {
                Fail(where, "expected a legend line: one character, then an index or "
                            "\"transparent\"");
            }
            if (legend.count(symbol[0])) {
                Fail(where, "'" + symbol + "' is given twice");
            }
            int index = kTransparent;
            if (value != "transparent") {
                std::size_t used = 0;
                try {
                    index = std::stoi(value, &used);
                } catch (...) {
                    used = 0;
                }
                if (used != value.size() || index < 0 || index > 15) {
                    Fail(where, "a palette index is 0 to 15, found " + value);
                }
            }
            legend[symbol[0]] = index;
            continue;
        }
        if (line.size() != kSize) {
            Fail(where, "a row holds " + std::to_string(kSize) + " pixels, found " +
                            std::to_string(line.size()));
        }
        if (pixels.size() == kSize * kSize) {
            Fail(where, "more than " + std::to_string(kSize) + " rows");
        }
        for (char c : line) {
            auto it = legend.find(c);
            if (it == legend.end()) {
                Fail(where, std::string("'") + c + "' is not in the legend");
            }
            pixels.push_back(it->second);
        }
    }
    if (pixels.size() != kSize * kSize) {
        Fail(path, "the picture needs " + std::to_string(kSize) + " rows");
    }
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
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; x += 2) {
            // A transparent pixel's colour is black: the mask keeps the background and black
            // adds nothing to it.
            auto colour = [&](int px) {
                int v = pixels[y * kSize + px];
                return v == kTransparent ? 0 : v;
            };
            out += static_cast<char>(colour(x) << 4 | colour(x + 1));
        }
    }
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; x += 8) {
            unsigned bits = 0;
            for (int b = 0; b < 8; ++b) {
                if (pixels[y * kSize + x + b] == kTransparent) {
                    bits |= 0x80u >> b;
                }
            }
            out += static_cast<char>(bits);
        }
    }
    if (out.size() != 6 + 16 + kImage) {
        Fail("make_icon", "internal error: wrong image size");
    }
    return out;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>(v >> shift & 0xFF);
    }
}

void PngChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    PutBig32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// An 8-bit RGBA PNG of side x side pixels, given as red, green, blue, alpha bytes, top row first.
std::string PngFile(const std::string& rgba, int side) {
    std::string raw;
    for (int y = 0; y < side; ++y) {
        raw += '\0'; // no filter
        raw.append(rgba, static_cast<std::size_t>(y) * side * 4,
                   static_cast<std::size_t>(side) * 4);
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK) {
        Fail("make_icon", "cannot compress the PNG image");
    }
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

// The map's picture with every pixel a square of scale x scale.
std::string EnlargedPicture(const std::vector<int>& pixels, int scale) {
    const int side = kSize * scale;
    std::string rgba;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int v = pixels[(y / scale) * kSize + x / scale];
            if (v == kTransparent) {
                rgba.append(4, '\0');
            } else {
                const auto& bgr = kPalette[v];
                rgba += static_cast<char>(bgr[2]);
                rgba += static_cast<char>(bgr[1]);
                rgba += static_cast<char>(bgr[0]);
                rgba += static_cast<char>(0xFF);
            }
        }
    }
    return rgba;
}

// The picture as a drawing: a monitor (black outline, white highlight on top and left, dark
// grey shadow on the right and bottom, light grey face) around a black screen with a green grid
// and a white sine wave, one period wide. The map's 32 pixels fix the proportions; at another
// side every edge falls on a whole pixel, no line is thinner than one pixel, and the grid keeps
// at least three pixels between its lines, so that small sizes stay crisp.
struct Layout {
    int side;
    int top, bottom; // the frame's rows: [top, bottom)
    int edge;        // outline, highlight and shadow width
    int left, right; // the screen's columns: [left, right)
    int screenTop, screenBottom;
    int gridStep, gridWidth;
    int gridOffsetX, gridOffsetY; // the first line's start from the screen's edge
    double waveWidth;
};

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

Layout LayoutFor(int side) {
    const double unit = side / 32.0;
    Layout l{};
    l.side = side;
    l.top = Round(3 * unit);
    l.bottom = side - l.top;
    l.edge = std::max(1, Round(unit));
    const int face = std::max(1, Round(2 * unit));
    l.left = 2 * l.edge + face;
    l.right = side - l.left;
    l.screenTop = l.top + 2 * l.edge + face;
    l.screenBottom = l.bottom - 2 * l.edge - face;
    // Below the map's size a grid line every three pixels would drown the wave.
    l.gridStep = std::max(side < kSize ? 4 : 3, Round(3 * unit));
    l.gridWidth = std::max(1, Round(0.6 * unit));
    auto offset = [&](int length) {
        const int lines = length / l.gridStep;
        return (length - lines * l.gridStep) / 2 + (l.gridStep - l.gridWidth) / 2;
    };
    l.gridOffsetX = offset(l.right - l.left);
    l.gridOffsetY = offset(l.screenBottom - l.screenTop);
    l.waveWidth = std::max(1.0, 1.5 * unit);
    return l;
}

// The wave's centre line at x, from the screen's left edge to its right one.
double WaveY(const Layout& l, double x) {
    const double width = l.right - l.left;
    const double height = l.screenBottom - l.screenTop;
    return l.screenTop + height / 2 -
           height * 6.5 / 18 * std::sin(2 * std::numbers::pi * (x - l.left) / width);
}

using Colour = std::array<double, 3>; // red, green, blue, 0 to 1

Colour PaletteColour(int index) {
    const auto& bgr = kPalette[index];
    return {bgr[2] / 255.0, bgr[1] / 255.0, bgr[0] / 255.0};
}

// A rectangle of the drawing: [x0, x1) x [y0, y1), in pixels of its layout.
struct Box {
    int x0, y0, x1, y1;
    int colour;
};

// The drawing's opaque parts in painting order: frame, face, shadow, highlight, screen, grid.
std::vector<Box> Boxes(const Layout& l) {
    constexpr int kBlack = 0, kGreen = 2, kLightGrey = 7, kDarkGrey = 8, kWhite = 15;
    const int s = l.side, e = l.edge;
    std::vector<Box> boxes = {
        {0, l.top, s, l.bottom, kBlack},
        {e, l.top + e, s - e, l.bottom - e, kLightGrey},
        {s - 2 * e, l.top + e, s - e, l.bottom - e, kDarkGrey},
        {2 * e, l.bottom - 2 * e, s - e, l.bottom - e, kDarkGrey},
        {e, l.top + e, s - 2 * e, l.top + 2 * e, kWhite},
        {e, l.top + e, 2 * e, l.bottom - e, kWhite},
        {l.left, l.screenTop, l.right, l.screenBottom, kBlack},
    };
    for (int x = l.left + l.gridOffsetX; x + l.gridWidth <= l.right; x += l.gridStep) {
        boxes.push_back({x, l.screenTop, x + l.gridWidth, l.screenBottom, kGreen});
    }
    for (int y = l.screenTop + l.gridOffsetY; y + l.gridWidth <= l.screenBottom; y += l.gridStep) {
        boxes.push_back({l.left, y, l.right, y + l.gridWidth, kGreen});
    }
    return boxes;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The drawing at side x side pixels as RGBA bytes; the wave's edge pixels are covered in part,
// measured on 5 x 5 samples a pixel.
std::string DrawnPicture(int side) {
    const Layout l = LayoutFor(side);
    std::vector<Colour> colour(static_cast<std::size_t>(side) * side);
    std::vector<bool> opaque(colour.size(), false);
    for (const Box& b : Boxes(l)) {
        for (int y = b.y0; y < b.y1; ++y) {
            for (int x = b.x0; x < b.x1; ++x) {
                colour[y * side + x] = PaletteColour(b.colour);
                opaque[y * side + x] = true;
            }
        }
    }

    constexpr double kStep = 0.125; // the wave as short straight pieces
    std::vector<std::array<double, 2>> wave;
    for (double x = l.left; x < l.right + kStep; x += kStep) {
        const double at = std::min<double>(x, l.right);
        wave.push_back({at, WaveY(l, at)});
    }
    const Colour white = PaletteColour(15);
    if (side < kSize) {
        // Too small for a smoothed line: the wave is whole pixels, each column's run from
        // where the curve enters it to where it leaves, as the map draws it.
        for (int x = l.left; x < l.right; ++x) {
            double low = WaveY(l, x + 0.5), high = low;
            for (double at : {static_cast<double>(x), x + 1.0}) {
                low = std::min(low, (WaveY(l, at) + WaveY(l, x + 0.5)) / 2);
                high = std::max(high, (WaveY(l, at) + WaveY(l, x + 0.5)) / 2);
            }
            const int first = std::max(l.screenTop, static_cast<int>(std::floor(low)));
            const int last = std::min(l.screenBottom - 1, static_cast<int>(std::floor(high)));
            for (int y = first; y <= last; ++y) {
                colour[y * side + x] = white;
            }
        }
        wave.clear();
    }
    const double half = l.waveWidth / 2;
    constexpr int kSamples = 5;
    for (int y = l.screenTop; y < l.screenBottom && !wave.empty(); ++y) {
        for (int x = l.left; x < l.right; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples;
                    const double py = y + (sy + 0.5) / kSamples;
                    const auto first = static_cast<std::size_t>(
                        std::max(0.0, std::floor((px - half - l.left) / kStep) - 1));
                    const auto last = std::min(
                        wave.size() - 1,
                        static_cast<std::size_t>(std::ceil((px + half - l.left) / kStep) + 1));
                    for (std::size_t i = first; i < last; ++i) {
                        if (SegmentDistance(px, py, wave[i][0], wave[i][1], wave[i + 1][0],
                                            wave[i + 1][1]) <= half) {
                            ++inside;
                            break;
                        }
                    }
                }
            }
            const double cover = static_cast<double>(inside) / (kSamples * kSamples);
            Colour& c = colour[y * side + x];
            for (int k = 0; k < 3; ++k) {
                c[k] = c[k] * (1 - cover) + white[k] * cover;
            }
        }
    }

    std::string rgba;
    for (std::size_t i = 0; i < colour.size(); ++i) {
        if (!opaque[i]) {
            rgba.append(4, '\0');
            continue;
        }
        for (double v : colour[i]) {
            rgba += static_cast<char>(Round(v * 255));
        }
        rgba += static_cast<char>(0xFF);
    }
    return rgba;
}

std::string HexColour(int index) {
    std::ostringstream out;
    const auto& bgr = kPalette[index];
    out << '#' << std::hex << std::setfill('0');
    for (int k : {2, 1, 0}) {
        out << std::setw(2) << static_cast<int>(bgr[k]);
    }
    return out.str();
}

// The drawing as an SVG image in the map's 32 units, with the wave as a smooth stroke.
std::string SvgFile() {
    const Layout l = LayoutFor(kSize);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSize << "\" height=\"" << kSize
        << "\" viewBox=\"0 0 " << kSize << ' ' << kSize << "\">\n"
        << "  <title>Tonella</title>\n"
        << "  <defs>\n    <clipPath id=\"screen\"><rect x=\"" << l.left << "\" y=\"" << l.screenTop
        << "\" width=\"" << l.right - l.left << "\" height=\"" << l.screenBottom - l.screenTop
        << "\"/></clipPath>\n  </defs>\n";
    for (const Box& b : Boxes(l)) {
        out << "  <rect x=\"" << b.x0 << "\" y=\"" << b.y0 << "\" width=\"" << b.x1 - b.x0
            << "\" height=\"" << b.y1 - b.y0 << "\" fill=\"" << HexColour(b.colour) << "\"/>\n";
    }
    out << "  <path clip-path=\"url(#screen)\" fill=\"none\" stroke=\"" << HexColour(15)
        << "\" stroke-width=\"" << l.waveWidth << "\" stroke-linejoin=\"round\" d=\"";
    out << std::fixed << std::setprecision(3);
    constexpr int kPieces = 96;
    for (int i = 0; i <= kPieces; ++i) {
        const double x = l.left + (l.right - l.left) * static_cast<double>(i) / kPieces;
        out << (i == 0 ? "M" : " L") << x << ' ' << WaveY(l, x);
    }
    out << "\"/>\n</svg>\n";
    return out.str();
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) {
        Fail(path, "cannot write");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_icon MAP.txt OUTPUT.ico [SCALE:OUTPUT.png | "
                     "draw:SIDE:OUTPUT.png | svg:OUTPUT.svg...]\n";
        return 2;
    }
    std::vector<int> pixels = ReadMap(argv[1]);
    Write(argv[2], IconFile(pixels));
    for (int i = 3; i < argc; ++i) {
        std::string wanted = argv[i];
        if (wanted.starts_with("svg:")) {
            Write(wanted.substr(4), SvgFile());
            continue;
        }
        const bool draw = wanted.starts_with("draw:");
        if (draw) {
            wanted.erase(0, 5);
        }
        std::size_t colon = wanted.find(':');
        int number = 0;
        try {
            number = std::stoi(wanted.substr(0, colon));
        } catch (...) {
        }
        if (draw) {
            if (colon == std::string::npos || number < 16 || number > 1024) {
                Fail(argv[i], "expected draw:SIDE:OUTPUT.png with a side of 16 to 1024 pixels");
            }
            Write(wanted.substr(colon + 1), PngFile(DrawnPicture(number), number));
            continue;
        }
        if (colon == std::string::npos || number < 1 || number > 16) {
            Fail(wanted, "expected SCALE:OUTPUT.png with a scale of 1 to 16");
        }
        Write(wanted.substr(colon + 1), PngFile(EnlargedPicture(pixels, number), kSize * number));
    }
    return 0;
}
