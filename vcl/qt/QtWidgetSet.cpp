// The Qt backend's factory of peers.
#include "vcl/Peers.h"
#include "vcl/qt/QtApplicationPeer.h"
#include "vcl/qt/QtFormPeer.h"
#include "vcl/qt/QtStdCtrlPeers.h"
#include "vcl/qt/QtTimerPeer.h"

namespace vcl::qt {

// Supplies the VCL side with its native objects behind the abstract WidgetSet interface. Each
// Create call binds a new Qt peer to the control it is given and passes ownership to the caller.
// Controls that sit on a form are built inside the widget ContainerOf finds for the parent's peer,
// so that peer has to exist first; forms and timers need none. The application peer is a member
// instead, lent by reference and living as long as this object.
class QtWidgetSet : public backend::WidgetSet {
public:
    backend::ApplicationPeer& Application() override { return application_; }

    std::unique_ptr<backend::FormPeer> CreateForm(TCustomForm& form) override {
        return std::make_unique<QtFormPeer>(form);
    }
    std::unique_ptr<backend::ControlPeer> CreateButton(TButton& button,
                                                       backend::ControlPeer& parent) override {
        return std::make_unique<QtButtonPeer>(button, QtWidgetPeer::ContainerOf(parent));
    }
    std::unique_ptr<backend::LabelPeer> CreateLabel(TLabel& label,
                                                    backend::ControlPeer& parent) override {
        return std::make_unique<QtLabelPeer>(label, QtWidgetPeer::ContainerOf(parent));
    }
    std::unique_ptr<backend::CheckBoxPeer> CreateCheckBox(TCheckBox& box,
                                                          backend::ControlPeer& parent) override {
        return std::make_unique<QtCheckBoxPeer>(box, QtWidgetPeer::ContainerOf(parent));
    }
    std::unique_ptr<backend::ControlPeer> CreateGroupBox(TGroupBox& box,
                                                         backend::ControlPeer& parent) override {
        return std::make_unique<QtGroupBoxPeer>(box, QtWidgetPeer::ContainerOf(parent));
    }
    std::unique_ptr<backend::TimerPeer> CreateTimer(TTimer& timer) override {
        return std::make_unique<QtTimerPeer>(timer);
    }

private:
    QtApplicationPeer application_;
};

} // namespace vcl::qt

namespace vcl::backend {

// Built on the first call, and the application peer with it; later calls return the same object.
WidgetSet& Backend() {
    static qt::QtWidgetSet widgets;
    return widgets;
}

} // namespace vcl::backend
