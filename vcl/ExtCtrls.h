// The timer component.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Property.h"

#include <memory>

namespace vcl {

namespace backend {
class TimerPeer;
}

// A periodic timer whose ticks arrive through the message loop. The native timer runs only
// while Enabled, Interval > 0, OnTimer is bound and the owner's definition is fully read;
// assigning a property the value it already has leaves a running period untouched.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    String ClassName() const override { return "TTimer"; }

    TProperty<bool> Enabled{true};
    TProperty<unsigned> Interval{1000};
    TNotifyEvent OnTimer;

    // Called by the backend for each tick.
    void Tick();

    const TPropertyTable& Properties() const override;
    void Loaded() override;

private:
    void Update();
    std::unique_ptr<backend::TimerPeer> peer_;
};

} // namespace vcl
