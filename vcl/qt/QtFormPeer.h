// The Qt peer of a form: a top-level window with an optional menu bar above a client area
// of exactly the form's client size.
#pragma once

#include "vcl/Forms.h"
#include "vcl/qt/QtControlPeer.h"

#include <QMainWindow>

namespace vcl::qt {

class FormWindow;

class QtFormPeer : public QtControlPeer<backend::FormPeer> {
public:
    explicit QtFormPeer(TCustomForm& form);

    QWidget* Container() const override;
    FormWindow* Window() const;

    void SetBounds(int left, int top, int width, int height) override;
    void SetCaption(const String& text) override;
    void SetColor(TColor color) override;
    void SetFocus() override;
    bool Focused() const override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

    void SetOwner(backend::FormPeer* owner) override;
    void SetPosition(int left, int top) override;
    void SetClientSize(int width, int height) override;
    void SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) override;
    void SetMenu(TMainMenu* menu) override;
    void SetTabOrder(const std::vector<backend::ControlPeer*>& order) override;
    void Show(TWindowState state) override;
    void Activate() override;
    bool HasFocusedControl() const override;

private:
    // The window flags of the border and of an owned window.
    void ApplyFlags();
    // The modal state of the owned windows shown now, which holds while this window is disabled.
    void UpdateOwnedWindows();
    std::vector<FormWindow*> OwnedWindows() const;
    // Shows the window in the state asked for; an owned window's showing waits for the event
    // loop (ShowPending), so that it maps with its owner's state as the opening code left it.
    void ShowNow(TWindowState state);
    void ShowPending();

    FormWindow* owner_ = nullptr;
    Qt::WindowFlags borderFlags_ = Qt::WindowTitleHint;
    bool sizeable_ = true;
    bool showPending_ = false;
    int withdrawWaits_ = 0;
    TWindowState pendingState_ = TWindowState::wsNormal;
};

} // namespace vcl::qt
