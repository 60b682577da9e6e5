#include "vcl/win32/Win32TimerPeer.h"

#include "vcl/NativeEvents.h"

#include <map>

namespace vcl::win32 {

namespace {

std::map<UINT_PTR, Win32TimerPeer*> timers;

} // namespace

bool Win32TimerPeer::Start(unsigned intervalMs) {
    // A fresh period: the old timer goes, and the system gives a new one.
    Stop();
    id_ = SetTimer(nullptr, 0, intervalMs, &Win32TimerPeer::Tick);
    if (id_ == 0) {
        return false;
    }
    timers[id_] = this;
    return true;
}

void Win32TimerPeer::Stop() {
    if (id_ == 0) {
        return;
    }
    KillTimer(nullptr, id_);
    timers.erase(id_);
    id_ = 0;
}

void CALLBACK Win32TimerPeer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    // A WM_TIMER already queued may come after its timer stopped.
    auto found = timers.find(id);
    if (found == timers.end()) {
        return;
    }
    // A handler that frees the timer frees this peer too: nothing may follow.
    NativeEvents::TimerTick(found->second->timer_);
}

} // namespace vcl::win32
