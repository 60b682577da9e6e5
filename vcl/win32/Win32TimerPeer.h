// The Win32 peer of a timer: a thread timer from SetTimer, whose ticks come through the
// message loop as WM_TIMER.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Peers.h"
#include "vcl/WinTypes.h"

namespace vcl::win32 {

class Win32TimerPeer : public backend::TimerPeer {
public:
    explicit Win32TimerPeer(TTimer& timer) : timer_(timer) {}
    ~Win32TimerPeer() override { Stop(); }
    Win32TimerPeer(const Win32TimerPeer&) = delete;
    Win32TimerPeer& operator=(const Win32TimerPeer&) = delete;

    bool Start(unsigned intervalMs) override;
    void Stop() override;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

    TTimer& timer_;
    UINT_PTR id_ = 0;
};

} // namespace vcl::win32
