// The main window: six string buttons, their labels, the repeat check box and the menu.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

// The members are public because the Published() table in e.cpp takes pointers to them from
// outside the class. The handlers use the component pointers without a null check, so the
// components must be bound before an event arrives.
class TForm1 : public vcl::TForm {
public: // Components and handlers named in e.dfm
    vcl::TButton* Button1 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TButton* Button3 = nullptr;
    vcl::TButton* Button4 = nullptr;
    vcl::TButton* Button5 = nullptr;
    vcl::TButton* Button6 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Label5 = nullptr;
    vcl::TLabel* Label6 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N1 = nullptr;
    vcl::TMenuItem* N3 = nullptr;
    vcl::TMenuItem* N4 = nullptr;
    // Decides in the button handlers whether a clip repeats; the tick handlers do not look at it.
    vcl::TCheckBox* CheckBox1 = nullptr;
    // Timer1 to Timer6 pair with Button1 to Button6 by number, and after FormCreate at most one of
    // them is enabled.
    vcl::TTimer* Timer1 = nullptr;
    vcl::TTimer* Timer2 = nullptr;
    vcl::TTimer* Timer3 = nullptr;
    vcl::TTimer* Timer4 = nullptr;
    vcl::TTimer* Timer5 = nullptr;
    vcl::TTimer* Timer6 = nullptr;
    vcl::TMenuItem* N2 = nullptr;
    // N5 to N8 choose the window colour.
    vcl::TMenuItem* N5 = nullptr;
    vcl::TMenuItem* N6 = nullptr;
    vcl::TMenuItem* N7 = nullptr;
    vcl::TMenuItem* N8 = nullptr;
    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);
    void Button4Click(vcl::TObject* Sender);
    void Button5Click(vcl::TObject* Sender);
    void Button6Click(vcl::TObject* Sender);
    void N4Click(vcl::TObject* Sender);
    void N3Click(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);
    // Has to run before the message loop delivers timer ticks, since it is what stops the timers.
    void FormCreate(vcl::TObject* Sender);
    void Timer2Timer(vcl::TObject* Sender);
    void Timer3Timer(vcl::TObject* Sender);
    void Timer4Timer(vcl::TObject* Sender);
    void Timer5Timer(vcl::TObject* Sender);
    void Timer6Timer(vcl::TObject* Sender);
    void N5Click(vcl::TObject* Sender);
    void N6Click(vcl::TObject* Sender);
    void N7Click(vcl::TObject* Sender);
    void N8Click(vcl::TObject* Sender);

public:
    explicit TForm1(vcl::TComponent* Owner);
};

// Also used by TForm2::FormClose to give this window its input back.
extern TForm1* Form1;
