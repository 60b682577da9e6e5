// The Win32 backend's factory of peers.
#include "vcl/Peers.h"
#include "vcl/win32/Win32ApplicationPeer.h"
#include "vcl/win32/Win32FormPeer.h"
#include "vcl/win32/Win32StdCtrlPeers.h"
#include "vcl/win32/Win32TimerPeer.h"

namespace vcl::win32 {

namespace {

// The child's window is created under this one inside the peer's constructor, and a WS_CHILD
// window cannot be created without a parent, so the parent's window must exist first.
HWND ContainerOf(backend::ControlPeer& parent) {
    return Win32WindowPeer::Of(parent).Container();
}

} // namespace

// Ownership of each new peer passes to the caller. The button, label, check box and timer peers
// keep a reference to the control they are given, so that control must outlive its peer.
class Win32WidgetSet : public backend::WidgetSet {
public:
    backend::ApplicationPeer& Application() override { return application_; }

    std::unique_ptr<backend::FormPeer> CreateForm(TCustomForm& form) override {
        return std::make_unique<Win32FormPeer>(form);
    }
    std::unique_ptr<backend::ControlPeer> CreateButton(TButton& button,
                                                       backend::ControlPeer& parent) override {
        return std::make_unique<Win32ButtonPeer>(button, ContainerOf(parent));
    }
    std::unique_ptr<backend::LabelPeer> CreateLabel(TLabel& label,
                                                    backend::ControlPeer& parent) override {
        return std::make_unique<Win32LabelPeer>(label, ContainerOf(parent));
    }
    std::unique_ptr<backend::CheckBoxPeer> CreateCheckBox(TCheckBox& box,
                                                          backend::ControlPeer& parent) override {
        return std::make_unique<Win32CheckBoxPeer>(box, ContainerOf(parent));
    }
    std::unique_ptr<backend::ControlPeer> CreateGroupBox(TGroupBox& box,
                                                         backend::ControlPeer& parent) override {
        return std::make_unique<Win32GroupBoxPeer>(box, ContainerOf(parent));
    }
    // No parent is needed: the timer belongs to the thread, not to a window, and it ticks only
    // after Start.
    std::unique_ptr<backend::TimerPeer> CreateTimer(TTimer& timer) override {
        return std::make_unique<Win32TimerPeer>(timer);
    }

private:
    Win32ApplicationPeer application_;
};

} // namespace vcl::win32

namespace vcl::backend {

// Built on the first call, so code that runs during static initialization can use it too; later
// calls return the same set, and with it the same application peer.
WidgetSet& Backend() {
    static win32::Win32WidgetSet widgets;
    return widgets;
}

} // namespace vcl::backend
