// The program with one handler that throws: the main block of app/Project1.cpp, with the first
// string's button raising an exception, so that a test sees the platform's report of it and
// the program going on afterwards.
#include "forms/Unit2.h"
#include "forms/e.h"
#include "vcl/WinTypes.h"

using namespace vcl;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->Button1->OnClick = [](TObject*) { throw Exception("Обработчик не справился"); };
    Application->Run();
    return 0;
}
