// The About window: what the program is for, how to use it, and the maker's contact links.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

class TForm2 : public TForm {
public: // Components and handlers named in Unit2.dfm
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label12 = nullptr;
    void Label11Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Label12Click(TObject* Sender);

public:
    explicit TForm2(TComponent* Owner);
    String ClassName() const override { return "TForm2"; }
    bool BindField(const String& name, TComponent& component) override;
    TMethod FindMethod(const String& name) override;
    std::vector<String> FieldNames() const override;
};

extern TForm2* Form2;
