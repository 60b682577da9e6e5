// Small value types shared by the layer's units, as the platform's basic types unit has them.
#pragma once

namespace vcl {

// A width and a height in pixels.
struct TSize {
    int cx = 0;
    int cy = 0;
};

} // namespace vcl
