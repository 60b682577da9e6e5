// The Win32 peer of a form: a top-level window of the program's own registered class, with an
// optional menu bar above a client area of exactly the form's client size. Its window procedure
// runs over the dialog manager's default one, so that IsDialogMessageW moves the focus with
// Tab and the arrow keys and Enter presses the focused button, as in the platform's dialogs.
#pragma once

#include "vcl/Forms.h"
#include "vcl/win32/Win32ControlPeer.h"

namespace vcl::win32 {

class Win32FormPeer : public Win32ControlPeer<backend::FormPeer> {
public:
    explicit Win32FormPeer(TCustomForm& form);
    ~Win32FormPeer() override;

    // Whether a window is one of the program's forms.
    static bool IsForm(HWND window);
    // Gives every form, present and future, the application's icon.
    static void SetApplicationIcon(HICON large, HICON small);

    void SetBounds(int left, int top, int width, int height) override;
    void SetColor(TColor color) override;
    void SetVisible(bool visible) override;
    void SetFocus() override;
    bool Focused() const override;

    void SetPosition(int left, int top) override;
    void SetClientSize(int width, int height) override;
    void SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) override;
    void SetOwner(backend::FormPeer* owner) override;
    void SetMenu(TMainMenu* menu) override;
    void SetTabOrder(const std::vector<backend::ControlPeer*>& order) override;
    void Show(TWindowState state) override;
    void Activate() override;
    bool HasFocusedControl() const override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog manager's handling, and the focus kept on a control across minimise, restore
    // and activation.
    LRESULT KeepFocus(UINT message, WPARAM wParam, LPARAM lParam);
    // Sizes the frame so that the client area has the form's client size at the screen's
    // density, under the menu bar as it wraps at that width.
    void ApplyClientSize();

    TCustomForm& form_;
    HMENU menuBar_ = nullptr;
    // In 96-dpi pixels.
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    HWND lastFocus_ = nullptr;
};

} // namespace vcl::win32
