/*
 * Connects forms to their native windows and runs the application around them. Property changes
 * reach a window through the callbacks set in the form's constructor, and InitPeer copies over the
 * values already stored. Create loads the definition, during which Loaded sets the tab order, and
 * then calls OnCreate. Closing the main form ends the application, whereas other forms are hidden.
 * Exceptions from handlers run through Dispatch end in HandleException, which reports them by
 * event, error box or stderr.
 */
#include "vcl/Forms.h"

#include "vcl/Definition.h"
#include "vcl/FormLoader.h"
#include "vcl/IconResource.h"
#include "vcl/Peers.h"
#include "vcl/PropertyTable.h"
#include "vcl/WinTypes.h"

#include <cstdio>
#include <map>

// Run reads this for the first showing of the main form; left alone, it gives a normal window.
int CmdShow = SW_SHOWNORMAL;

namespace vcl {

TApplication* Application = nullptr;

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    Visible.Sync(false);
    // The callbacks go straight to the window, so these properties must not change before
    // AttachPeer below has supplied one. Left and Top are sent as a pair because the window takes
    // a whole position.
    Left.OnChange([this] { FormPeer().SetPosition(Left, Top); });
    Top.OnChange([this] { FormPeer().SetPosition(Left, Top); });
    ClientWidth.OnChange([this] { FormPeer().SetClientSize(ClientWidth, ClientHeight); });
    ClientHeight.OnChange([this] { FormPeer().SetClientSize(ClientWidth, ClientHeight); });
    BorderStyle.OnChange([this] { UpdateBorder(); });
    BorderIcons.OnChange([this] { UpdateBorder(); });
    Menu.OnChange([this] { FormPeer().SetMenu(Menu); });
    // A form has its native window from the start: controls read from its definition are
    // placed on it as they are created.
    AttachPeer(backend::Backend().CreateForm(*this));
}

TCustomForm::~TCustomForm() {
    // Controls go before the window that holds them.
    DestroyComponents();
}

// The parent peer is ignored: a form gets a window of its own from the backend.
std::unique_ptr<backend::ControlPeer> TCustomForm::CreatePeer(backend::ControlPeer&) {
    return backend::Backend().CreateForm(*this);
}

// Needed because the callbacks carry over only later changes, not the values a form already holds
// when it gets a window.
void TCustomForm::InitPeer() {
    auto& peer = FormPeer();
    peer.SetFont(Font);
    peer.SetCaption(Caption);
    peer.SetColor(Color);
    peer.SetEnabled(Enabled);
    peer.SetPosition(Left, Top);
    peer.SetClientSize(ClientWidth, ClientHeight);
    UpdateBorder();
}

// The cast is to a reference, so a peer of another kind raises std::bad_cast.
backend::FormPeer& TCustomForm::FormPeer() const {
    return dynamic_cast<backend::FormPeer&>(*Peer());
}

// Minimize and maximize depend on the system menu and are dropped for dialogs. With biSystemMenu
// and biMinimize, bsSizeable gives sizeable, minimize and menu but no maximize; bsDialog with the
// same icons keeps only the menu. Without biSystemMenu all three are off.
void TCustomForm::UpdateBorder() {
    bool sizeable = BorderStyle == TFormBorderStyle::bsSizeable ||
                    BorderStyle == TFormBorderStyle::bsSizeToolWin;
    bool dialog = BorderStyle == TFormBorderStyle::bsDialog;
    const TBorderIcons& icons = BorderIcons;
    bool systemMenu = icons.count(TBorderIcon::biSystemMenu) != 0;
    FormPeer().SetBorder(sizeable, systemMenu && !dialog && icons.count(TBorderIcon::biMinimize),
                         systemMenu && !dialog && icons.count(TBorderIcon::biMaximize), systemMenu);
}

// OnCreate may itself be set by the definition, so it is tested only after loading; its handler
// finds the form's components already bound. If loading throws, it is not called.
void TCustomForm::Create() {
    LoadFormDefinition(*this);
    if (OnCreate) {
        OnCreate(this);
    }
}

// The order can be worked out only now: during reading, controls further down the definition would
// still be absent from it.
void TCustomForm::Loaded() {
    TWinControl::Loaded();
    std::vector<TWinControl*> order;
    CollectTabOrder(order);
    std::vector<backend::ControlPeer*> peers;
    for (TWinControl* c : order) {
        peers.push_back(c->Peer());
    }
    FormPeer().SetTabOrder(peers);
}

void TCustomForm::Show() {
    ShowInState(TWindowState::wsNormal);
}

void TCustomForm::ShowInState(TWindowState state) {
    // The peer shows the window itself, in the state asked for.
    const bool opening = !Visible;
    // opening had to be taken before this line, which makes Visible true in either case.
    Visible.Sync(true);
    FormPeer().Show(state);
    if (opening || !FormPeer().HasFocusedControl()) {
        // Each opening starts on the first control in tab order; a form that is only brought
        // to the front again keeps the control that had the focus.
        std::vector<TWinControl*> order;
        CollectTabOrder(order);
        for (TWinControl* c : order) {
            // Controls that cannot take the focus are passed over; if none can, no focus is set.
            if (c->CanFocus()) {
                c->SetFocus();
                break;
            }
        }
    }
    FormPeer().Activate();
}

void TCustomForm::Hide() {
    Visible = false;
}

// Hiding is the default, and OnClose may change action through its reference parameter. caNone
// keeps even the main form open; with any other action the main form ends the application.
void TCustomForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        // The token must be taken before the handler runs. Afterwards this may be gone, so only
        // the local token may be consulted until it has proved the form alive.
        auto alive = LifeToken();
        OnClose(this, action);
        if (alive.expired()) {
            return; // the handler freed the form: nothing is left to close
        }
    }
    if (action == TCloseAction::caNone) {
        return;
    }
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == TCloseAction::caHide || action == TCloseAction::caFree) {
        Hide(); // forms live until the application ends; a freed form only goes away
    }
}

// Extends the table of TWinControl with the form's own properties. The name maps are static and
// declared first, so they outlive the table built from them.
const TPropertyTable& TCustomForm::Properties() const {
    static const std::map<String, TFormBorderStyle> borderStyles = {
        {"bsNone", TFormBorderStyle::bsNone},
        {"bsSingle", TFormBorderStyle::bsSingle},
        {"bsSizeable", TFormBorderStyle::bsSizeable},
        {"bsDialog", TFormBorderStyle::bsDialog},
        {"bsToolWindow", TFormBorderStyle::bsToolWindow},
        {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin},
    };
    static const std::map<String, TBorderIcon> borderIcons = {
        {"biSystemMenu", TBorderIcon::biSystemMenu},
        {"biMinimize", TBorderIcon::biMinimize},
        {"biMaximize", TBorderIcon::biMaximize},
        {"biHelp", TBorderIcon::biHelp},
    };
    static const auto table =
        TProperties<TCustomForm>(TWinControl::Properties())
            .Value("ClientWidth", &TCustomForm::ClientWidth, &TDefinitionValue::AsInteger)
            .Value("ClientHeight", &TCustomForm::ClientHeight, &TDefinitionValue::AsInteger)
            .Enumeration("BorderStyle", &TCustomForm::BorderStyle, borderStyles, "border style")
            .Set("BorderIcons", &TCustomForm::BorderIcons, borderIcons, "border icon")
            .Reference("Menu", &TCustomForm::Menu, "TMainMenu")
            .Handler("OnCreate", &TCustomForm::OnCreate)
            .Handler("OnClose", &TCustomForm::OnClose)
            // The form opens where Left and Top place it.
            .Custom("Position",
                    [](TCustomForm&, const TDefinitionValue& value, TPropertyReader&) {
                        if (value.AsIdentifier() != "poDesigned") {
                            throw EReadError("only poDesigned is supported, found " + value.text);
                        }
                    })
            // Layouts are designed at 96 dpi; the backend scales them to the screen.
            .DesignerOnly("PixelsPerInch",
                          [](const TDefinitionValue& value) {
                              if (value.AsInteger() != 96) {
                                  throw EReadError(
                                      "definitions must be designed at 96 pixels per inch");
                              }
                          })
            .DesignerOnly("TextHeight")
            .DesignerOnly("OldCreateOrder")
            // Forms are sized by ClientWidth/ClientHeight and shown by code.
            .Withdrawn("Width")
            .Withdrawn("Height")
            .Withdrawn("Visible");
    return table;
}

TApplication::TApplication() : TComponent(nullptr) {
    // Thrown before Application is assigned; as the destructor does not run for an unfinished
    // object, the first one stays registered.
    if (Application) {
        throw Exception("There is only one application object");
    }
    Application = this;
    auto& peer = backend::Backend().Application();
    title_ =
        TitleFromExeName(peer.ExeName(), [&peer](const String& s) { return peer.LowerCase(s); });
    peer.SetTitle(title_);
    // The module's icon, for the taskbar and both windows, as the platform's application
    // object loads it.
    peer.SetIcon(LoadIconFile(HInstance, "MAINICON"));
}

// mainForm_ must be set before this is called, since its window becomes the owner.
void TApplication::OwnByMainForm(TCustomForm& form) {
    form.FormPeer().SetOwner(&mainForm_->FormPeer());
}

TApplication::~TApplication() {
    // Components go while Application is still set, so code that runs during their destruction can
    // reach it.
    DestroyComponents();
    Application = nullptr;
}

namespace {

// The window state a show command given to WinMain asks for.
TWindowState WindowStateOfShowCommand(int command) {
    // Other commands, SW_HIDE among them, give a normal window.
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
        return TWindowState::wsMinimized;
    case SW_SHOWMAXIMIZED:
        return TWindowState::wsMaximized;
    default:
        return TWindowState::wsNormal;
    }
}

} // namespace

void TApplication::Run() {
    if (mainForm_) {
        TWindowState state = TWindowState::wsNormal;
        // The launch command counts for the first showing only; a later Run opens the form in the
        // normal state.
        if (!launchStateShown_) {
            state = WindowStateOfShowCommand(CmdShow);
        }
        launchStateShown_ = true;
        mainForm_->ShowInState(state);
    }
    // Terminate may be called before the loop starts, for example when the main form is closed
    // while being shown. The flag remembers that, and the loop is not entered.
    if (!terminated_) {
        backend::Backend().Application().Run();
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    backend::Backend().Application().Terminate();
}

// Turns what a handler throws into a report instead of passing it on to the caller. Something not
// derived from std::exception is replaced by an Exception, because HandleException needs a what()
// text.
void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception("Unknown exception"));
    }
}

void TApplication::HandleException(const std::exception& e) {
    // A second failure while the first report is open is written out rather than stacking
    // boxes.
    if (reporting_) {
        WriteToStderr(e.what());
        return;
    }
    reporting_ = true;
    try {
        if (OnException) {
            OnException(this, e);
        } else {
            ShowException(e);
        }
    } catch (const std::exception& failure) {
        // The original error is written first, because the report meant to show it has failed.
        WriteToStderr(e.what());
        WriteToStderr(failure.what());
    } catch (...) {
        WriteToStderr(e.what());
        WriteToStderr("Unknown exception");
    }
    // Reached after a failed report too, so one failure does not keep later errors from being
    // shown.
    reporting_ = false;
}

void TApplication::WriteToStderr(const String& message) const {
    String line = title_ + ": " + message;
    for (char& c : line) {
        // Keeps each message on one line of stderr: a CR LF pair inside it becomes two spaces.
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void TApplication::ShowException(const std::exception& e) {
    String message = e.what();
    // Adds a full stop after characters that sort above it, such as letters and digits: "Disk
    // full" becomes "Disk full.", while a text ending in '.', '!' or ')' stays as it is. The cast
    // makes bytes from 0x80 up count as above it even where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    backend::Backend().Application().ShowErrorBox(title_, message);
}

// For "C:\Apps\MY.TOOL.exe" the first step leaves "MY.TOOL.exe", the cut at the first dot "MY",
// and the result is "My". Without a separator find_last_of returns npos, and adding 1 wraps to 0,
// which keeps the whole text; without a dot the whole name stays.
String TitleFromExeName(const String& exePath, const std::function<String(const String&)>& lower) {
    String name = exePath.substr(exePath.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    // A file name that starts with a dot leaves nothing, and substr(1) on an empty string would
    // throw.
    if (name.empty()) {
        return name;
    }
    // Keep the whole first character (it may take several bytes).
    std::size_t first = 1;
    // UTF-8 continuation bytes have 10 as their top bits. For a letter stored as D0 9F, 9F & C0 is
    // 80, so first becomes 2 and the letter is not split.
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) {
        ++first;
    }
    return name.substr(0, first) + lower(name.substr(first));
}

} // namespace vcl
