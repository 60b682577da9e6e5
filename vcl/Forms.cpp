#include "vcl/Forms.h"

#include "vcl/Definition.h"
#include "vcl/FormLoader.h"
#include "vcl/IconResource.h"

namespace vcl {

TApplication* Application = nullptr;

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    Visible.Sync(false);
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

std::unique_ptr<backend::ControlPeer> TCustomForm::CreatePeer(backend::ControlPeer&) {
    return backend::Backend().CreateForm(*this);
}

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

backend::FormPeer& TCustomForm::FormPeer() const {
    return dynamic_cast<backend::FormPeer&>(*Peer());
}

void TCustomForm::UpdateBorder() {
    bool sizeable = BorderStyle == TFormBorderStyle::bsSizeable ||
                    BorderStyle == TFormBorderStyle::bsSizeToolWin;
    bool dialog = BorderStyle == TFormBorderStyle::bsDialog;
    const TBorderIcons& icons = BorderIcons;
    bool systemMenu = icons.count(TBorderIcon::biSystemMenu) != 0;
    FormPeer().SetBorder(sizeable, systemMenu && !dialog && icons.count(TBorderIcon::biMinimize),
                         systemMenu && !dialog && icons.count(TBorderIcon::biMaximize), systemMenu);
}

void TCustomForm::Create() {
    LoadFormDefinition(*this);
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    std::vector<TWinControl*> order;
    CollectTabOrder(order);
    std::vector<backend::ControlPeer*> peers;
    for (TWinControl* c : order)
        peers.push_back(c->Peer());
    FormPeer().SetTabOrder(peers);
}

void TCustomForm::Show() {
    Visible = true;
    if (!FormPeer().HasFocusedControl()) {
        // The first control in tab order takes the focus when the form opens without one.
        std::vector<TWinControl*> order;
        CollectTabOrder(order);
        for (TWinControl* c : order)
            if (c->CanFocus()) {
                c->SetFocus();
                break;
            }
    }
    FormPeer().Activate();
}

void TCustomForm::Hide() {
    Visible = false;
}

void TCustomForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == TCloseAction::caHide || action == TCloseAction::caFree)
        Hide(); // forms live until the application ends; a freed form only goes away
}

bool TCustomForm::ReadProperty(const String& name, const TDefinitionValue& value,
                               TPropertyReader& reader) {
    if (name == "ClientWidth") {
        ClientWidth = value.AsInteger();
    } else if (name == "ClientHeight") {
        ClientHeight = value.AsInteger();
    } else if (name == "BorderStyle") {
        static const std::map<String, TFormBorderStyle> styles = {
            {"bsNone", TFormBorderStyle::bsNone},
            {"bsSingle", TFormBorderStyle::bsSingle},
            {"bsSizeable", TFormBorderStyle::bsSizeable},
            {"bsDialog", TFormBorderStyle::bsDialog},
            {"bsToolWindow", TFormBorderStyle::bsToolWindow},
            {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin},
        };
        auto it = styles.find(value.AsIdentifier());
        if (it == styles.end())
            throw EReadError("unknown border style " + value.text);
        BorderStyle = it->second;
    } else if (name == "BorderIcons") {
        static const std::map<String, TBorderIcon> names = {
            {"biSystemMenu", TBorderIcon::biSystemMenu},
            {"biMinimize", TBorderIcon::biMinimize},
            {"biMaximize", TBorderIcon::biMaximize},
            {"biHelp", TBorderIcon::biHelp},
        };
        TBorderIcons icons;
        for (const String& item : value.AsSet()) {
            auto it = names.find(item);
            if (it == names.end())
                throw EReadError("unknown border icon " + item);
            icons.insert(it->second);
        }
        BorderIcons = icons;
    } else if (name == "Menu") {
        reader.Reference(value, [this](TComponent& c) {
            auto* menu = dynamic_cast<TMainMenu*>(&c);
            if (!menu)
                throw EReadError(c.Name + " is not a TMainMenu");
            Menu = menu;
        });
    } else if (name == "OnCreate") {
        OnCreate = reader.NotifyHandler(value);
    } else if (name == "OnClose") {
        OnClose = reader.CloseHandler(value);
    } else if (name == "Position") {
        if (value.AsIdentifier() != "poDesigned")
            throw EReadError("only poDesigned is supported, found " + value.text);
    } else if (name == "PixelsPerInch") {
        // Layouts are designed at 96 dpi; the backend scales them to the screen.
        if (value.AsInteger() != 96)
            throw EReadError("definitions must be designed at 96 pixels per inch");
    } else if (name == "TextHeight" || name == "OldCreateOrder") {
        // Designer bookkeeping with no effect at run time.
    } else if (name == "Width" || name == "Height" || name == "Visible") {
        return false; // forms are sized by ClientWidth/ClientHeight and shown by code
    } else {
        return TWinControl::ReadProperty(name, value, reader);
    }
    return true;
}

TApplication::TApplication() : TComponent(nullptr) {
    if (Application)
        throw Exception("There is only one application object");
    Application = this;
    auto& peer = backend::Backend().Application();
    title_ =
        TitleFromExeName(peer.ExeName(), [&peer](const String& s) { return peer.LowerCase(s); });
    peer.SetTitle(title_);
    // The module's icon, for the taskbar and both windows, as the platform's application
    // object loads it.
    peer.SetIcon(LoadIconFile(HInstance, "MAINICON"));
}

TApplication::~TApplication() {
    DestroyComponents();
    Application = nullptr;
}

void TApplication::Run() {
    if (mainForm_)
        mainForm_->Show();
    if (!terminated_)
        backend::Backend().Application().Run();
}

void TApplication::Terminate() {
    terminated_ = true;
    backend::Backend().Application().Terminate();
}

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
    // A second failure while the first report is open is dropped rather than stacking boxes.
    if (reporting_)
        return;
    reporting_ = true;
    try {
        ShowException(e);
    } catch (...) {
    }
    reporting_ = false;
}

void TApplication::ShowException(const std::exception& e) {
    String message = e.what();
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    backend::Backend().Application().ShowErrorBox(title_, message);
}

String TitleFromExeName(const String& exePath, const std::function<String(const String&)>& lower) {
    String name = exePath.substr(exePath.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return name;
    // Keep the whole first character (it may take several bytes).
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80)
        ++first;
    return name.substr(0, first) + lower(name.substr(first));
}

} // namespace vcl
