// The images of an icon file (.ico), decoded here rather than by Qt's icon plug-in: that one
// converts each AND mask through Qt's colour management, which for a 766-byte icon loads the
// plug-in, builds gamma tables and keeps a third of a megabyte of the process resident.
#pragma once

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace vcl::qt {

// Each image of the file as 32-bit ARGB, in directory order. An image stored as a device-
// independent bitmap of 1, 4, 8, 24 or 32 bits per pixel is decoded with its AND mask (for 32
// bits, the mask counts only where no pixel has any alpha); one stored as PNG is read as PNG.
// Images that are cut short, point outside the file, or have another format are left out.
std::vector<QImage> IconImages(std::span<const std::uint8_t> iconFile);

} // namespace vcl::qt
