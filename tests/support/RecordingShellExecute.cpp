/*
 * Keeps the recorded calls in a list that outlives a single test, so a test must call Reset to
 * start clean.
 */
#include "tests/support/RecordingShellExecute.h"

#include <cstdint>

namespace recording_shell {

namespace {
std::vector<Call> calls;
} // namespace

std::vector<Call>& Calls() {
    return calls;
}

void Reset() {
    calls.clear();
}

} // namespace recording_shell

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd) {
    // Copies each text, so a record stays valid after the caller's strings are gone.
    auto text = [](LPCSTR s) { return std::string(s ? s : ""); };
    recording_shell::calls.push_back(
        {text(lpOperation), text(lpFile), text(lpParameters), text(lpDirectory), nShowCmd});
    // Above 32: the platform's success.
    return reinterpret_cast<HINSTANCE>(std::intptr_t{33});
}
