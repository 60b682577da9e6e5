/*
 * Holds the recorded calls and the hook in variables that outlive a single test, so a test must
 * call Reset to start clean.
 */
#include "tests/support/RecordingPlaySound.h"

namespace recording_sound {

namespace {
std::vector<Call> calls;
std::function<void(const Call&)> beforeCall;
} // namespace

std::vector<Call>& Calls() {
    return calls;
}

void Reset() {
    calls.clear();
    beforeCall = nullptr;
}

void SetBeforeCall(std::function<void(const Call&)> hook) {
    beforeCall = std::move(hook);
}

} // namespace recording_sound

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) {
    // A std::string must not be built from a null pointer, hence the test.
    recording_sound::Call call{pszSound ? pszSound : "", hmod, fdwSound};
    if (recording_sound::beforeCall) {
        recording_sound::beforeCall(call);
    }
    recording_sound::calls.push_back(call);
    return TRUE;
}
