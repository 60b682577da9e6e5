// The About window: what the program is for, how to use it, and the maker's contact links.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm2 : public vcl::TForm {
public: // Components and handlers named in Unit2.dfm
    vcl::TGroupBox* GroupBox1 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Label5 = nullptr;
    vcl::TLabel* Label6 = nullptr;
    vcl::TLabel* Label7 = nullptr;
    vcl::TLabel* Label8 = nullptr;
    vcl::TLabel* Label9 = nullptr;
    vcl::TLabel* Label10 = nullptr;
    vcl::TLabel* Label11 = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TLabel* Label12 = nullptr;
    void Label11Click(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void Label12Click(vcl::TObject* Sender);

public:
    explicit TForm2(vcl::TComponent* Owner);
};

extern TForm2* Form2;
