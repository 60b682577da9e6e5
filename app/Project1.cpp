// The main block: create the forms in order and run the application.
#include "forms/Unit2.h"
#include "forms/e.h"
#include "vcl/WinTypes.h"

using namespace vcl;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
    return 0;
}
