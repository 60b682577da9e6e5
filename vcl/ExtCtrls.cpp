#include "vcl/ExtCtrls.h"

#include "vcl/Definition.h"
#include "vcl/Peers.h"
#include "vcl/PropertyTable.h"

#include <string>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    Enabled.OnChange([this] { Update(); });
    Interval.OnChange([this] { Update(); });
}

TTimer::~TTimer() {
    if (peer_) {
        peer_->Stop();
    }
}

// Any change stops the native timer; if the timer should run, it starts a fresh period.
void TTimer::Update() {
    if (peer_) {
        peer_->Stop();
    }
    if (!Enabled || Interval == 0u || !OnTimer || Loading()) {
        return;
    }
    if (!peer_) {
        peer_ = backend::Backend().CreateTimer(*this);
    }
    if (!peer_->Start(Interval)) {
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::Tick() {
    if (OnTimer) {
        OnTimer(this);
    }
}

const TPropertyTable& TTimer::Properties() const {
    static const auto table =
        TProperties<TTimer>(TComponent::Properties())
            .Value("Enabled", &TTimer::Enabled, &TDefinitionValue::AsBoolean)
            .Value("Interval", &TTimer::Interval,
                   [](const TDefinitionValue& value) {
                       // A period is a count of milliseconds: a negative one would wrap round
                       // to about 49 days.
                       const int ms = value.AsInteger();
                       if (ms < 0) {
                           throw EReadError("Interval " + std::to_string(ms) + " is out of range");
                       }
                       return static_cast<unsigned>(ms);
                   })
            .Handler("OnTimer", &TTimer::OnTimer)
            // The design-time position of the timer's icon: not shown at run time.
            .DesignerOnly("Left", &TDefinitionValue::AsInteger)
            .DesignerOnly("Top", &TDefinitionValue::AsInteger);
    return table;
}

void TTimer::Loaded() {
    TComponent::Loaded();
    Update();
}

} // namespace vcl
