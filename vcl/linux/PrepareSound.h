// Gets the sound path ready off the press path: opens the output and decodes every "WAVE"
// resource of the module, so that no press waits for a device or a decoder.
#pragma once

#include "vcl/WinTypes.h"

namespace vcl::services {

void PrepareSound(HMODULE module);

} // namespace vcl::services
