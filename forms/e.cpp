/*
 * Plays one of six sound resources when its button is clicked and, if CheckBox1 is ticked, repeats
 * it from a timer. Each button handler starts its clip and then writes the Enabled state of all
 * six timers, which leaves at most one running; that timer's tick handler plays the same resource
 * again. The menu handlers change the background colour, close the window or bring up Form2, whose
 * close handler enables this window again. Form1 and Form2 must point to live forms before N3Click
 * runs.
 */
#include "forms/e.h"

#include "forms/Unit2.h"
#include "vcl/MMSystem.h"

using namespace vcl;

TForm1* Form1 = nullptr;

namespace {
// Pairs each name used in the form definition with the member it stands for. The strings have to
// match e.dfm, so a component or handler renamed or added there needs the same change here.
const TPublished<TForm1>& Published() {
    // Being a function-local static, the table is built on the first call, and later calls return
    // the same object.
    static const auto table = TPublished<TForm1>("TForm1")
                                  .Field("Button1", &TForm1::Button1)
                                  .Field("Button2", &TForm1::Button2)
                                  .Field("Button3", &TForm1::Button3)
                                  .Field("Button4", &TForm1::Button4)
                                  .Field("Button5", &TForm1::Button5)
                                  .Field("Button6", &TForm1::Button6)
                                  .Field("Label1", &TForm1::Label1)
                                  .Field("Label2", &TForm1::Label2)
                                  .Field("Label3", &TForm1::Label3)
                                  .Field("Label4", &TForm1::Label4)
                                  .Field("Label5", &TForm1::Label5)
                                  .Field("Label6", &TForm1::Label6)
                                  .Field("MainMenu1", &TForm1::MainMenu1)
                                  .Field("N1", &TForm1::N1)
                                  .Field("N3", &TForm1::N3)
                                  .Field("N4", &TForm1::N4)
                                  .Field("CheckBox1", &TForm1::CheckBox1)
                                  .Field("Timer1", &TForm1::Timer1)
                                  .Field("Timer2", &TForm1::Timer2)
                                  .Field("Timer3", &TForm1::Timer3)
                                  .Field("Timer4", &TForm1::Timer4)
                                  .Field("Timer5", &TForm1::Timer5)
                                  .Field("Timer6", &TForm1::Timer6)
                                  .Field("N2", &TForm1::N2)
                                  .Field("N5", &TForm1::N5)
                                  .Field("N6", &TForm1::N6)
                                  .Field("N7", &TForm1::N7)
                                  .Field("N8", &TForm1::N8)
                                  .Method("Button1Click", &TForm1::Button1Click)
                                  .Method("Button2Click", &TForm1::Button2Click)
                                  .Method("Button3Click", &TForm1::Button3Click)
                                  .Method("Button4Click", &TForm1::Button4Click)
                                  .Method("Button5Click", &TForm1::Button5Click)
                                  .Method("Button6Click", &TForm1::Button6Click)
                                  .Method("N4Click", &TForm1::N4Click)
                                  .Method("N3Click", &TForm1::N3Click)
                                  .Method("Timer1Timer", &TForm1::Timer1Timer)
                                  .Method("FormCreate", &TForm1::FormCreate)
                                  .Method("Timer2Timer", &TForm1::Timer2Timer)
                                  .Method("Timer3Timer", &TForm1::Timer3Timer)
                                  .Method("Timer4Timer", &TForm1::Timer4Timer)
                                  .Method("Timer5Timer", &TForm1::Timer5Timer)
                                  .Method("Timer6Timer", &TForm1::Timer6Timer)
                                  .Method("N5Click", &TForm1::N5Click)
                                  .Method("N6Click", &TForm1::N6Click)
                                  .Method("N7Click", &TForm1::N7Click)
                                  .Method("N8Click", &TForm1::N8Click);
    return table;
}
} // namespace

// The base constructor runs before the null initialisers of this class's fields, so the component
// pointers have to be bound after construction; a value stored in them earlier would be
// overwritten.
TForm1::TForm1(TComponent* Owner) : TForm(Owner, Published()) {}

void TForm1::Button1Click(TObject* /*Sender*/) {
    // SND_ASYNC returns at once, so the window stays responsive, and starting a clip cuts off one
    // that is still sounding. SND_RESOURCE makes the string a resource name in HInstance instead
    // of a file path.
    PlaySoundA("CLIP1", HInstance, SND_RESOURCE | SND_ASYNC);
    // The box is read at the moment of the click, so a later change to it reaches the timers at
    // the next button click.
    if (CheckBox1->Checked) {
        // The clip was already started above, so the first tick, one interval later, gives the
        // second playing.
        Timer1->Enabled = true;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    } else {
        // With the box clear, a repeat left over from an earlier click stops too, whichever button
        // began it.
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    PlaySoundA("CLIP2", HInstance, SND_RESOURCE | SND_ASYNC);
    if (CheckBox1->Checked) {
        // If Button1 was repeating, this ends it, so the two clips do not alternate once Timer2
        // runs.
        Timer1->Enabled = false;
        Timer2->Enabled = true;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    } else {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::Button3Click(TObject* /*Sender*/) {
    PlaySoundA("CLIP3", HInstance, SND_RESOURCE | SND_ASYNC);
    if (CheckBox1->Checked) {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        // One timer on and five off keeps the at-most-one rule; a further string would need its
        // timer handled in both branches of each button handler.
        Timer3->Enabled = true;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    } else {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    PlaySoundA("CLIP4", HInstance, SND_RESOURCE | SND_ASYNC);
    if (CheckBox1->Checked) {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        // No handler here sets the timer's interval, so the repeat rate is the one the timer
        // already has.
        Timer4->Enabled = true;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    } else {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::Button5Click(TObject* /*Sender*/) {
    PlaySoundA("CLIP5", HInstance, SND_RESOURCE | SND_ASYNC);
    if (CheckBox1->Checked) {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = true;
        Timer6->Enabled = false;
    } else {
        // Clicking with the box clear therefore also ends a repeat: this clip plays once and no
        // tick follows.
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::Button6Click(TObject* /*Sender*/) {
    PlaySoundA("CLIP6", HInstance, SND_RESOURCE | SND_ASYNC);
    if (CheckBox1->Checked) {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = true;
    } else {
        Timer1->Enabled = false;
        Timer2->Enabled = false;
        Timer3->Enabled = false;
        Timer4->Enabled = false;
        Timer5->Enabled = false;
        Timer6->Enabled = false;
    }
}

void TForm1::N4Click(TObject* /*Sender*/) {
    // Close runs the form's normal closing events instead of ending the process directly.
    Close();
}

// The About window behaves like a modal dialog: the main window takes no input while it is open.
void TForm1::N3Click(TObject* /*Sender*/) {
    // Show returns immediately, unlike ShowModal, so the blocking of this window has to be done by
    // hand in the next step.
    Form2->Show();
    // TForm2::FormClose sets this back to true; hiding Form2 by a route that skips its close event
    // would leave this window without input.
    Form1->Enabled = false;
}

// The tick leaves the timer enabled, so the clip repeats until a button handler turns the timer
// off. An interval shorter than the clip would cut each playing short.
void TForm1::Timer1Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP1", HInstance, SND_RESOURCE | SND_ASYNC);
}

// The timers come out of the definition enabled: stop them before any tick can arrive.
void TForm1::FormCreate(TObject* /*Sender*/) {
    // From here on a timer starts when a button is clicked with the box ticked.
    Timer1->Enabled = false;
    Timer2->Enabled = false;
    Timer3->Enabled = false;
    Timer4->Enabled = false;
    Timer5->Enabled = false;
    Timer6->Enabled = false;
}

// The resource name must stay the same as in Button2Click, or the repeats would sound different
// from the first playing.
void TForm1::Timer2Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP2", HInstance, SND_RESOURCE | SND_ASYNC);
}

void TForm1::Timer3Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP3", HInstance, SND_RESOURCE | SND_ASYNC);
}

void TForm1::Timer4Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP4", HInstance, SND_RESOURCE | SND_ASYNC);
}

void TForm1::Timer5Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP5", HInstance, SND_RESOURCE | SND_ASYNC);
}

void TForm1::Timer6Timer(TObject* /*Sender*/) {
    PlaySoundA("CLIP6", HInstance, SND_RESOURCE | SND_ASYNC);
}

void TForm1::N5Click(TObject* /*Sender*/) {
    // Goes through the global Form1 and not through this, so the colour lands on whichever form
    // that pointer holds.
    Form1->Color = clGreen;
    // The check marks are moved by hand: this item gets its mark and the other three lose theirs,
    // so a new colour item has to be cleared here as well.
    N5->Checked = true;
    N6->Checked = false;
    N7->Checked = false;
    N8->Checked = false;
}

void TForm1::N6Click(TObject* /*Sender*/) {
    Form1->Color = clOlive;
    N5->Checked = false;
    N6->Checked = true;
    N7->Checked = false;
    N8->Checked = false;
}

void TForm1::N7Click(TObject* /*Sender*/) {
    Form1->Color = clWhite;
    N5->Checked = false;
    N6->Checked = false;
    N7->Checked = true;
    N8->Checked = false;
}

void TForm1::N8Click(TObject* /*Sender*/) {
    // clBtnFace is a system colour that follows the user's Windows settings, while the other three
    // handlers set fixed colours.
    Form1->Color = clBtnFace;
    N5->Checked = false;
    N6->Checked = false;
    N7->Checked = false;
    N8->Checked = false;
}
