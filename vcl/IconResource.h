// A module's icon as an icon file, put together from its resources as the platform's icon
// loader finds them: the group icon's directory, then each image it lists.
#pragma once

#include "vcl/Resources.h"

#include <cstdint>
#include <vector>

namespace vcl {

// The icon file (.ico) of the group icon resource `name`: its directory with each entry's
// resource number replaced by the offset of that image in the file, then the images. Empty
// when the module lacks the group or one of its images, or the group is cut short.
std::vector<std::uint8_t> LoadIconFile(HMODULE module, LPCSTR name);

} // namespace vcl
