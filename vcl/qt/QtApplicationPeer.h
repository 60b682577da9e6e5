// The application behind the layer's TApplication: the Qt event loop and the error box.
#pragma once

#include "vcl/Peers.h"

namespace vcl::qt {

class QtApplicationPeer : public backend::ApplicationPeer {
public:
    String ExeName() const override;
    void SetTitle(const String& title) override;
    void SetIcon(const std::vector<std::uint8_t>& iconFile) override;
    String LowerCase(const String& text) const override;
    void Run() override;
    void Terminate() override;
    void ShowErrorBox(const String& caption, const String& text) override;
};

} // namespace vcl::qt
