// The multimedia sound call PlaySoundA and its SND_* flags.
#pragma once

#include "vcl/WinTypes.h"

#ifdef _WIN32
#include <mmsystem.h>
#else
#include "vcl/linux/MMSystem.h"
#endif
