/*
 * Turns a group icon resource into the bytes of an icon file. LoadIconFile looks up every image
 * before it writes anything, because each directory entry needs its image's offset and the offsets
 * follow from the image sizes. The images are held as views of the module's resource data and
 * copied once, into the result.
 */
#include "vcl/IconResource.h"

#include <string_view>

namespace vcl {

namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kGroupEntry = 14; // entry of a group icon resource
constexpr std::size_t kFileEntry = 16;  // entry of an icon file

std::string_view ResourceBytes(HMODULE module, HRSRC res) {
    auto* data = static_cast<const char*>(LockResource(LoadResource(module, res)));
    return data ? std::string_view(data, SizeofResource(module, res)) : std::string_view();
}

unsigned Get16(std::string_view in, std::size_t at) {
    // The casts keep bytes from 0x80 up from being sign-extended. Callers check that at + 1 is in
    // range.
    return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

} // namespace

std::vector<std::uint8_t> LoadIconFile(HMODULE module, LPCSTR name) {
    HRSRC groupRes = FindResourceA(module, name, RT_GROUP_ICON);
    if (!groupRes) {
        return {};
    }
    std::string_view group = ResourceBytes(module, groupRes);
    if (group.size() < kDirectoryHeader) {
        return {};
    }
    std::size_t count = Get16(group, 4);
    // Covers every entry read below: two entries need 6 + 14 * 2 = 34 bytes.
    if (group.size() < kDirectoryHeader + kGroupEntry * count) {
        return {};
    }
    std::vector<std::string_view> images;
    for (std::size_t i = 0; i < count; ++i) {
        WORD number = static_cast<WORD>(Get16(group, kDirectoryHeader + kGroupEntry * i + 12));
        HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(number), RT_ICON);
        if (!image) {
            return {};
        }
        images.push_back(ResourceBytes(module, image));
    }
    std::vector<std::uint8_t> file(group.begin(), group.begin() + kDirectoryHeader);
    // Images start after the file's longer entries: with two, the first is at 6 + 16 * 2 = 38, and
    // if it takes 744 bytes the second is at 782.
    std::size_t offset = kDirectoryHeader + kFileEntry * count;
    for (std::size_t i = 0; i < count; ++i) {
        // Width, height, colours, planes, bits per pixel and size stay as they are.
        std::string_view entry = group.substr(kDirectoryHeader + kGroupEntry * i, 12);
        file.insert(file.end(), entry.begin(), entry.end());
        Put32(file, static_cast<std::uint32_t>(offset));
        offset += images[i].size();
    }
    for (std::string_view image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

} // namespace vcl
