// Forms and the application object.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <functional>
#include <set>

namespace vcl {

namespace backend {
class FormPeer;
}

class NativeEvents;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = std::set<TBorderIcon>;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The handler of an exception that escapes an event handler, in place of the error box.
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TProperty<int> ClientWidth{0}, ClientHeight{0};
    TProperty<TFormBorderStyle> BorderStyle{TFormBorderStyle::bsSizeable};
    TProperty<TBorderIcons> BorderIcons{
        {TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize}};
    TProperty<TMainMenu*> Menu{nullptr};
    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

    void Show();
    void Hide();
    // The close operation: OnClose decides the action; the main form ends the application.
    void Close();

    // Reads the form's stored definition, then runs OnCreate.
    void Create();

    // The form class's published fields and handlers, for the definition reader. Every field
    // named by FieldNames must be bound by the definition.
    virtual bool BindField(const String& name, TComponent& component) = 0;
    virtual TMethod FindMethod(const String& name) = 0;
    virtual std::vector<String> FieldNames() const = 0;

    backend::FormPeer& FormPeer() const;

    const TPropertyTable& Properties() const override;
    void Loaded() override;

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
    void InitPeer() override;

private:
    friend class TApplication;
    void UpdateBorder();
    // Shows the form in the given state, gives the focus to its first control when it opens
    // (or when none has it), and brings it to the front.
    void ShowInState(TWindowState state);
};

// Form classes of the program derive from TForm, handing it their published table.
class TForm : public TCustomForm {
public:
    TForm(TComponent* owner, const TFormClass& published)
        : TCustomForm(owner), published_(published) {}

    String ClassName() const final { return published_.ClassName(); }
    bool BindField(const String& name, TComponent& component) final {
        return published_.BindField(*this, name, component);
    }
    TMethod FindMethod(const String& name) final { return published_.FindMethod(*this, name); }
    std::vector<String> FieldNames() const final { return published_.FieldNames(); }

private:
    const TFormClass& published_;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    String ClassName() const override { return "TApplication"; }

    void Initialize() {}

    // Creates a form of class T, stores it in ref before its definition is read (so its
    // handlers may use the global), then reads the definition and runs OnCreate. The first
    // form created becomes the main form.
    template <class T> void CreateForm(T*& ref) {
        auto* form = new T(this);
        ref = form;
        if (!mainForm_) {
            mainForm_ = form;
        } else {
            OwnByMainForm(*form);
        }
        form->Create();
    }

    // Shows the main form and dispatches messages until Terminate. The first run shows it in the
    // state the program was started with (CmdShow): minimised, maximised or normal.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    TCustomForm* MainForm() const { return mainForm_; }
    // The executable's file name without folder, cut at the first dot, every letter after the
    // first in lower case: the caption of error reports and the name the desktop shows.
    const String& Title() const { return title_; }

    // Runs instead of the error box when assigned.
    TExceptionEvent OnException;

    // Reports an exception that escaped a handler: OnException, or else ShowException. One
    // report at a time: an exception that comes while one is open, and a report that fails,
    // go to the standard error stream instead.
    void HandleException(const std::exception& e);
    // The error box: the application's title over the message.
    void ShowException(const std::exception& e);

private:
    friend class NativeEvents;
    // Every form after the first belongs to the main form's window.
    void OwnByMainForm(TCustomForm& form);
    // Runs the handler of a native event and reports whatever it throws, so that nothing
    // unwinds through the native event loop. Backends come in through NativeEvents.
    void Dispatch(const std::function<void()>& handler);
    // One line on the standard error stream: the title, then the message.
    void WriteToStderr(const String& message) const;

    TCustomForm* mainForm_ = nullptr;
    String title_;
    bool terminated_ = false;
    bool reporting_ = false;
    bool launchStateShown_ = false;
};

extern TApplication* Application;

// The title rule applied to an executable path.
String TitleFromExeName(const String& exePath, const std::function<String(const String&)>& lower);

} // namespace vcl
