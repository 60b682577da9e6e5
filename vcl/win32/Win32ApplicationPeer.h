// The application behind the layer's TApplication: the thread's message loop, the module's
// name and icon, and the error box.
#pragma once

#include "vcl/Peers.h"
#include "vcl/WinTypes.h"

namespace vcl::win32 {

class Win32ApplicationPeer : public backend::ApplicationPeer {
public:
    ~Win32ApplicationPeer() override;

    String ExeName() const override;
    void SetTitle(const String& title) override;
    void SetIcon(const std::vector<std::uint8_t>& iconFile) override;
    String LowerCase(const String& text) const override;
    void Run() override;
    void Terminate() override;
    void ShowErrorBox(const String& caption, const String& text) override;

    const String& Title() const { return title_; }

private:
    String title_;
    HICON large_ = nullptr;
    HICON small_ = nullptr;
};

} // namespace vcl::win32
