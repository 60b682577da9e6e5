#include "forms/Unit2.h"

#include "forms/e.h"
#include "vcl/ShellAPI.h"

using namespace vcl;

TForm2* Form2 = nullptr;

namespace {
const TPublished<TForm2>& Published() {
    static const auto table = TPublished<TForm2>("TForm2")
                                  .Field("GroupBox1", &TForm2::GroupBox1)
                                  .Field("Label1", &TForm2::Label1)
                                  .Field("Label2", &TForm2::Label2)
                                  .Field("Label3", &TForm2::Label3)
                                  .Field("Label4", &TForm2::Label4)
                                  .Field("Label5", &TForm2::Label5)
                                  .Field("Label6", &TForm2::Label6)
                                  .Field("Label7", &TForm2::Label7)
                                  .Field("Label8", &TForm2::Label8)
                                  .Field("Label9", &TForm2::Label9)
                                  .Field("Label10", &TForm2::Label10)
                                  .Field("Label11", &TForm2::Label11)
                                  .Field("Button1", &TForm2::Button1)
                                  .Field("Label12", &TForm2::Label12)
                                  .Method("Label11Click", &TForm2::Label11Click)
                                  .Method("Button1Click", &TForm2::Button1Click)
                                  .Method("FormClose", &TForm2::FormClose)
                                  .Method("Label12Click", &TForm2::Label12Click);
    return table;
}
} // namespace

TForm2::TForm2(TComponent* Owner) : TForm(Owner, Published()) {}

// The e-mail label shows the bare address; the mail program gets it as a mailto: target.
void TForm2::Label11Click(TObject* /*Sender*/) {
    String target = "mailto:" + Label11->Caption();
    ShellExecuteA(nullptr, "open", target.c_str(), "", "", SW_SHOW);
}

void TForm2::Button1Click(TObject* /*Sender*/) {
    Close();
}

// Hiding, the default for this window, keeps it for the next opening.
void TForm2::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    Form1->Enabled = true;
}

// The web label shows the full address, and that same text goes to the browser.
void TForm2::Label12Click(TObject* /*Sender*/) {
    ShellExecuteA(nullptr, "open", Label12->Caption().c_str(), "", "", SW_SHOW);
}
