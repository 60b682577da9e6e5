// Build tool: turns a text pixel map into a Windows icon file (.ico) holding one 32 x 32 image
// with 4 bits per pixel, the standard 16-colour palette and a transparency mask.
//
// The map: '#' lines are comments; each line before "pixels" gives a character of the picture
// either a palette index ("K 0 black") or the word "transparent" (". transparent"); after
// "pixels" come 32 rows of 32 characters, top row first.
//
// usage: make_icon MAP.txt OUTPUT.ico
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

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icon MAP.txt OUTPUT.ico\n";
        return 2;
    }
    std::string bytes = IconFile(ReadMap(argv[1]));
    std::ofstream out(argv[2], std::ios::binary);
    out << bytes;
    if (!out.flush())
        Fail(argv[2], "cannot write");
    return 0;
}
