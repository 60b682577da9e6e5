// A stand-in for ShellExecuteA, linked into tests in place of the desktop's opener: it records
// every call as made, starts nothing and reports success.
#pragma once

#include "vcl/ShellAPI.h"

#include <string>
#include <vector>

namespace recording_shell {

struct Call {
    std::string operation; // empty for a null pointer, as for each text below
    std::string file;
    std::string parameters;
    std::string directory;
    int show;
};

// Every call since the last Reset, in order.
std::vector<Call>& Calls();
void Reset();

} // namespace recording_shell
