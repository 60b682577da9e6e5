#include "vcl/qt/QtTimerPeer.h"

#include "vcl/NativeEvents.h"

#include <QTimerEvent>

namespace vcl::qt {

bool QtTimerPeer::Start(unsigned intervalMs) {
    Stop();
    // Coarse timers may drift by 5%; a tuner's repeat needs the precise kind.
    id_ = startTimer(std::chrono::milliseconds(intervalMs), Qt::PreciseTimer);
    return id_ != 0;
}

void QtTimerPeer::Stop() {
    if (id_ != 0) {
        killTimer(id_);
    }
    id_ = 0;
}

void QtTimerPeer::timerEvent(QTimerEvent* event) {
    // A handler that frees the timer frees this peer too: nothing may follow.
    if (event->timerId() == id_) {
        NativeEvents::TimerTick(timer_);
    }
}

} // namespace vcl::qt
