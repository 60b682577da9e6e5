// Forms and the application object.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <set>

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = std::set<TBorderIcon>;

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
    void UpdateBorder();
};

// Form classes of the program derive from TForm.
class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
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
        if (!mainForm_)
            mainForm_ = form;
        form->Create();
    }

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    TCustomForm* MainForm() const { return mainForm_; }
    // The executable's file name without folder, cut at the first dot, every letter after the
    // first in lower case: the caption of error reports and the name the desktop shows.
    const String& Title() const { return title_; }

    // The one door for events from the platform: runs the handler and reports whatever it
    // throws, so that nothing unwinds through the native event loop.
    void Dispatch(const std::function<void()>& handler);
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);

private:
    TCustomForm* mainForm_ = nullptr;
    String title_;
    bool terminated_ = false;
    bool reporting_ = false;
};

extern TApplication* Application;

// The title rule applied to an executable path.
String TitleFromExeName(const String& exePath, const std::function<String(const String&)>& lower);

} // namespace vcl
