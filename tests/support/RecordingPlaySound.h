// A stand-in for PlaySoundA, linked into tests in place of the sound service: it records every
// call as made and plays nothing.
#pragma once

#include "vcl/MMSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace recording_sound {

struct Call {
    std::string name; // empty for a null name
    HMODULE module;
    DWORD flags;
};

// Every call since the last Reset, in order; a test may clear it.
std::vector<Call>& Calls();
void Reset();

// Runs on each call before it is recorded; it may throw, as a failing sound device would, and
// the call is then not recorded. Reset removes it.
void SetBeforeCall(std::function<void(const Call&)> hook);

} // namespace recording_sound
