// The Qt peer of a timer: a precise timer whose ticks come through the event loop.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Peers.h"

#include <QObject>

namespace vcl::qt {

class QtTimerPeer : public QObject, public backend::TimerPeer {
public:
    explicit QtTimerPeer(TTimer& timer) : timer_(timer) {}
    ~QtTimerPeer() override { Stop(); }

    bool Start(unsigned intervalMs) override;
    void Stop() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    TTimer& timer_;
    int id_ = 0;
};

} // namespace vcl::qt
