#include "vcl/ExtCtrls.h"

#include "vcl/Definition.h"
#include "vcl/Peers.h"

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    Enabled.OnChange([this] { Update(); });
    Interval.OnChange([this] { Update(); });
}

TTimer::~TTimer() {
    if (peer_)
        peer_->Stop();
}

// Any change stops the native timer; if the timer should run, it starts a fresh period.
void TTimer::Update() {
    if (peer_)
        peer_->Stop();
    if (!Enabled || Interval == 0u || !OnTimer || Loading())
        return;
    if (!peer_)
        peer_ = backend::Backend().CreateTimer(*this);
    if (!peer_->Start(Interval))
        throw EOutOfResources("Not enough timers available");
}

void TTimer::Tick() {
    if (OnTimer)
        OnTimer(this);
}

bool TTimer::ReadProperty(const String& name, const TDefinitionValue& value,
                          TPropertyReader& reader) {
    if (name == "Enabled")
        Enabled = value.AsBoolean();
    else if (name == "Interval")
        Interval = static_cast<unsigned>(value.AsInteger());
    else if (name == "OnTimer")
        OnTimer = reader.NotifyHandler(value);
    else if (name == "Left" || name == "Top")
        value.AsInteger(); // design-time position of the icon: not shown at run time
    else
        return TComponent::ReadProperty(name, value, reader);
    return true;
}

void TTimer::Loaded() {
    TComponent::Loaded();
    Update();
}

} // namespace vcl
