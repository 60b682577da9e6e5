// Lets a caller watch every PlaySoundA call as it is made (arguments as given), e.g. to check
// that a press asks for the right clip.
#pragma once

#include "vcl/WinTypes.h"

#include <functional>

namespace vcl::qt {

using PlaySoundObserver = std::function<void(LPCSTR sound, HMODULE module, DWORD flags)>;
void SetPlaySoundObserver(PlaySoundObserver observer);

} // namespace vcl::qt
