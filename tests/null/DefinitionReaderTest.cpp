// Reading stored definitions into a form: what is built from valid text, and how every kind
// of fault is reported with the file and line.
#include "forms/Unit2.h"
#include "forms/e.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormLoader.h"
#include "vcl/Forms.h"
#include "vcl/Peers.h"
#include "vcl/Resources.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace vcl;

namespace {

// Target form for the definition texts below: it publishes three fields and two handlers of
// different signatures, which the reader finds by name. Tests create it through Read or hand it to
// a loading function, then inspect what was bound. A text that is meant to be accepted must create
// Button1, Label1 and GroupBox1, since a published field left without a component is a fault.
class TProbeForm : public TForm {
public:
    // The fields start as null so that a test can tell a bound field from one the reader never
    // reached.
    TButton* Button1 = nullptr;
    TLabel* Label1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    int clicks = 0;
    // Button, menu item and timer events are all bound to this handler in the tests, so the count
    // is the sum over every sender.
    void Button1Click(TObject*) { ++clicks; }
    // The body is empty because the signature is what counts: the extra parameter makes this
    // handler wrong for OnClick, just as Button1Click is wrong for OnClose.
    void FormClose(TObject*, TCloseAction&) {}

    // Construction passes on the table and reads no definition, so the caller has to do the
    // reading afterwards.
    explicit TProbeForm(TComponent* owner) : TForm(owner, Table()) {}

private:
    static const TPublished<TProbeForm>& Table() {
        // Built on the first call and then shared by every form of the class, so the returned
        // reference stays valid for all of them. The strings are the names the definition texts
        // use; another Field entry here would oblige every accepted text for this form to create
        // that component too.
        static const auto table = TPublished<TProbeForm>("TProbeForm")
                                      .Field("Button1", &TProbeForm::Button1)
                                      .Field("Label1", &TProbeForm::Label1)
                                      .Field("GroupBox1", &TProbeForm::GroupBox1)
                                      .Method("Button1Click", &TProbeForm::Button1Click)
                                      .Method("FormClose", &TProbeForm::FormClose);
        return table;
    }
};

class DefinitionReader : public ::testing::Test {
protected:
    // The application has to exist before any form, because each form in these tests is created
    // with it as owner.
    void SetUp() override { app = std::make_unique<TApplication>(); }
    void TearDown() override { app.reset(); }

    // Creates a form owned by the application and reads the text into it. "probe.dfm" serves as
    // the name in error messages, while the content comes from the string. When reading throws,
    // the new form stays with its owner, and callers must not delete the returned one either.
    TProbeForm* Read(const std::string& text) {
        auto* form = new TProbeForm(app.get());
        ReadFormDefinition(*form, text, "probe.dfm");
        return form;
    }

    std::unique_ptr<TApplication> app;
};

// `levels` objects, each inside the one before; the innermost has one property. Without
// `closed` the text stops there, with no 'end' at all.
std::string NestedObjects(int levels, bool closed = true) {
    std::string text;
    for (int i = 1; i <= levels; ++i) {
        text += "object O" + std::to_string(i) + ": TGroupBox\n";
    }
    text += "Tag = 7\n";
    for (int i = 0; closed && i < levels; ++i) {
        text += "end\n";
    }
    return text;
}

// The text without the object of that name: from its `object` line to the `end` at the same
// indentation, both included.
std::string WithoutObject(const std::string& text, const std::string& name) {
    // The colon after the name makes the match exact: looking for N2 does not stop at an object
    // called N20. A name that is not found gives the text back unchanged, which the caller must
    // check for.
    const std::size_t at = text.find("object " + name + ": ");
    if (at == std::string::npos) {
        return text;
    }
    // When the object stands on the very first line, rfind returns npos, and adding 1 wraps it to
    // 0, the start of the text.
    const std::size_t begin = text.rfind('\n', at) + 1;
    // The copied indentation picks the right end. For an object indented by four spaces the search
    // is for a newline, exactly four spaces and "end", so the ends of objects nested inside it,
    // indented further, do not match.
    const std::string end = "\n" + text.substr(begin, at - begin) + "end\n";
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) {
        return text;
    }
    // The match starts at the newline before the indentation and its length includes the newline
    // after "end", so the rest resumes at the start of the next line and no blank line is left
    // behind.
    return text.substr(0, begin) + text.substr(stop + end.size());
}

// A form whose second line is `Name = ` and then `levels` openers of a bracketed value.
std::string NestedValue(const char* name, const std::string& open, int levels) {
    std::string text = "object P: TProbeForm\n  " + std::string(name) + " = ";
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    return text + "\nend\n";
}

} // namespace

TEST_F(DefinitionReader, BuildsNestedControlsBindsFieldsAndHandlers) {
    TProbeForm* form = Read(R"(object Probe: TProbeForm
  ClientWidth = 200
  ClientHeight = 100
  Caption = 'It''s '#1058#1077#1089#1090 +
    ' ok'
  OnClose = FormClose
  object GroupBox1: TGroupBox
    Left = 8
    Top = 0
    Width = 180
    Height = 90
    object Label1: TLabel
      Left = 8
      Top = 16
      Caption = 'Текст'
    end
    object Button1: TButton
      Left = 8
      Top = 40
      Caption = 'Go'
      TabOrder = 0
      OnClick = Button1Click
    end
  end
end
)");
    EXPECT_EQ(form->Name, "Probe");
    // The caption is joined from four kinds of piece: the doubled quote stands for one quote, the
    // codes 1058, 1077, 1089 and 1090 are the letters of "Тест", and the plus sign carries the
    // string on to the next line, where ' ok' is added.
    EXPECT_EQ(form->Caption(), "It's Тест ok");
    ASSERT_NE(form->Button1, nullptr);
    ASSERT_NE(form->Label1, nullptr);
    ASSERT_NE(form->GroupBox1, nullptr);
    EXPECT_EQ(form->Button1->Parent(), form->GroupBox1);
    EXPECT_EQ(form->Label1->Parent(), form->GroupBox1);
    EXPECT_TRUE(form->OnClose);
    EXPECT_FALSE(form->Label1->Loading());
    // The label took the size of its text once everything was read.
    EXPECT_GT(form->Label1->Width(), 0);
    EXPECT_NE(form->Label1->Width(), 65);
    // The expected size is measured through the label's own peer and font, so the test holds
    // whatever text metrics the backend uses.
    const TSize text = form->Label1->Peer()->TextExtent("Текст", form->Label1->Font());
    EXPECT_EQ(form->Label1->Width(), text.cx);
    EXPECT_EQ(form->Label1->Height(), text.cy);
    form->Button1->Click();
    EXPECT_EQ(form->clicks, 1);
}

// Each fault names the file and line as fields, and the message reads "file:line: reason".
TEST_F(DefinitionReader, FaultsNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        // Counted from 1. A fault found at the end of the text has the line after the last
        // newline: "missing end" has three newlines and is reported on 4, "empty" has two and is
        // reported on 3.
        int line;
        const char* message;
    };
    // Nearly all these texts also leave published fields without a component, yet the fault of the
    // row must be the one reported, so the check for unbound fields has to come after the others.
    // References and handlers are reported at the property that names them, not at the component.
    // The number 4294967396 is 2^32 + 100: cut to 32 bits it would pass as a width of 100, so the
    // range has to be checked before narrowing.
    const Case cases[] = {
        // Malformed text, found by the parser.
        {"missing end", "object P: TProbeForm\n  object Button1: TButton\n  end\n", 4,
         "probe.dfm:4: missing 'end' for P"},
        {"unterminated string", "object P: TProbeForm\n  Caption = 'abc\nend\n", 2,
         "probe.dfm:2: unterminated string"},
        {"missing equals sign", "object P: TProbeForm\n  Caption 'abc'\nend\n", 2,
         "probe.dfm:2: expected '=' after Caption"},
        {"text after the end", "object P: TProbeForm\nend\nobject Q: TProbeForm\nend\n", 3,
         "probe.dfm:3: text after the final 'end'"},
        {"empty", "\n\n", 3, "probe.dfm:3: empty definition"},
        {"binary data", "object P: TProbeForm\n  Icon.Data = {0000}\nend\n", 2,
         "probe.dfm:2: unsupported value"},
        {"high surrogate alone", "object P: TProbeForm\n  Caption = 'a'#55357'b'\nend\n", 2,
         "probe.dfm:2: unpaired surrogate #55357"},
        {"high surrogate ending the string",
         "object P: TProbeForm\n  Caption = 'a'#55357\n  Tag = 1\nend\n", 2,
         "probe.dfm:2: unpaired surrogate #55357"},
        {"high surrogate before a continued piece",
         "object P: TProbeForm\n  Caption = #55357 +\n    'b'\nend\n", 2,
         "probe.dfm:2: unpaired surrogate #55357"},
        {"two high surrogates", "object P: TProbeForm\n  Caption = #55357#55357\nend\n", 2,
         "probe.dfm:2: unpaired surrogate #55357"},
        {"low surrogate alone", "object P: TProbeForm\n\n  Caption = 'a'#56832\nend\n", 3,
         "probe.dfm:3: unpaired surrogate #56832"},
        // Objects the form cannot take.
        {"unknown class", "object P: TProbeForm\n  object X: TSpinEdit\n  end\nend\n", 2,
         "probe.dfm:2: unknown class TSpinEdit"},
        {"field of another class", "object P: TProbeForm\n  object Button1: TLabel\n  end\nend\n",
         2, "probe.dfm:2: field Button1 of TProbeForm is not a TLabel"},
        {"definition of another form", "object P: TForm9\nend\n", 1,
         "probe.dfm:1: the definition is for TForm9, not TProbeForm"},
        {"duplicate name",
         "object P: TProbeForm\n  object Label1: TLabel\n  end\n  object Label1: TLabel\n  "
         "end\nend\n",
         4, "probe.dfm:4: a component named Label1 exists already"},
        {"control inside a menu",
         "object P: TProbeForm\n  object M: TMainMenu\n    object Button1: TButton\n    end\n"
         "  end\nend\n",
         3, "probe.dfm:3: TButton cannot be placed in a menu"},
        // Properties no table of the class or its bases lists.
        {"unknown property", "object P: TProbeForm\n  Caption = 'x'\n  Colour = clWhite\nend\n", 3,
         "probe.dfm:3: unknown property Colour of P: TProbeForm"},
        {"property of a sibling class",
         "object P: TProbeForm\n  object Button1: TButton\n    Checked = True\n  end\nend\n", 3,
         "probe.dfm:3: unknown property Checked of Button1: TButton"},
        {"unknown font property", "object P: TProbeForm\n  Font.Size = 8\nend\n", 2,
         "probe.dfm:2: unknown property Font.Size of P: TProbeForm"},
        {"control property a form withdraws", "object P: TProbeForm\n  Width = 300\nend\n", 2,
         "probe.dfm:2: unknown property Width of P: TProbeForm"},
        {"visibility of a form", "object P: TProbeForm\n  Visible = True\nend\n", 2,
         "probe.dfm:2: unknown property Visible of P: TProbeForm"},
        {"control property of a timer",
         "object P: TProbeForm\n  object T: TTimer\n    Caption = 'x'\n  end\nend\n", 3,
         "probe.dfm:3: unknown property Caption of T: TTimer"},
        {"negative timer interval",
         "object P: TProbeForm\n  object T: TTimer\n    Interval = -5\n  end\nend\n", 3,
         "probe.dfm:3: Interval -5 is out of range"},
        // Values a property refuses.
        {"value of the wrong kind",
         "object P: TProbeForm\n  Caption = 'x'\n  ClientWidth = 'wide'\nend\n", 3,
         "probe.dfm:3: expected a number, found a string"},
        {"number past an int", "object P: TProbeForm\n  ClientWidth = 4294967396\nend\n", 2,
         "probe.dfm:2: number 4294967396 out of range"},
        {"colour number past an int", "object P: TProbeForm\n  Color = -2147483649\nend\n", 2,
         "probe.dfm:2: number -2147483649 out of range"},
        {"unknown colour", "object P: TProbeForm\n  Color = clChartreuse\nend\n", 2,
         "probe.dfm:2: unknown colour clChartreuse"},
        {"unknown font style", "object P: TProbeForm\n  Font.Style = [fsBlink]\nend\n", 2,
         "probe.dfm:2: unknown font style fsBlink"},
        {"unsupported character set", "object P: TProbeForm\n  Font.Charset = OEM_CHARSET\nend\n",
         2, "probe.dfm:2: unsupported character set OEM_CHARSET"},
        {"unknown enumeration value", "object P: TProbeForm\n  BorderStyle = bsRound\nend\n", 2,
         "probe.dfm:2: unknown border style bsRound"},
        {"enumeration given as a set", "object P: TProbeForm\n  BorderStyle = [bsSingle]\nend\n", 2,
         "probe.dfm:2: expected an identifier, found a set"},
        {"unknown set member",
         "object P: TProbeForm\n  BorderIcons = [biSystemMenu, biClose]\nend\n", 2,
         "probe.dfm:2: unknown border icon biClose"},
        {"unknown cursor",
         "object P: TProbeForm\n  object Label1: TLabel\n    Cursor = crHourGlass\n  end\nend\n", 3,
         "probe.dfm:3: unknown cursor crHourGlass"},
        {"not a boolean", "object P: TProbeForm\n  Enabled = Yes\nend\n", 2,
         "probe.dfm:2: expected True or False, found Yes"},
        {"unsupported position", "object P: TProbeForm\n  Position = poScreenCenter\nend\n", 2,
         "probe.dfm:2: only poDesigned is supported, found poScreenCenter"},
        {"another density", "object P: TProbeForm\n  PixelsPerInch = 120\nend\n", 2,
         "probe.dfm:2: definitions must be designed at 96 pixels per inch"},
        {"designer position that is not a number",
         "object P: TProbeForm\n  object M: TMainMenu\n    Left = 'x'\n  end\nend\n", 3,
         "probe.dfm:3: expected a number, found a string"},
        // Handlers and references, resolved against the form.
        {"unknown handler",
         "object P: TProbeForm\n  object Button1: TButton\n    OnClick = Button9Click\n  "
         "end\nend\n",
         3, "probe.dfm:3: unknown handler Button9Click in TProbeForm"},
        {"handler of another kind",
         "object P: TProbeForm\n  object Button1: TButton\n    OnClick = FormClose\n  end\nend\n",
         3, "probe.dfm:3: handler FormClose has the wrong parameters for this event"},
        {"close handler of another kind", "object P: TProbeForm\n  OnClose = Button1Click\nend\n",
         2, "probe.dfm:2: handler Button1Click has the wrong parameters for this event"},
        {"reference to nothing", "object P: TProbeForm\n\n  Menu = MainMenu9\nend\n", 3,
         "probe.dfm:3: no component named MainMenu9"},
        {"reference to a component of another class",
         "object P: TProbeForm\n  Menu = Button1\n  object Button1: TButton\n  end\nend\n", 2,
         "probe.dfm:2: Button1 is not a TMainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Read(c.text);
            // Reached when Read returns without throwing. The failure is recorded and the loop
            // goes on, so one accepted text does not hide the results of the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            // Both sides are C strings, so the contents need EXPECT_STREQ; EXPECT_EQ would compare
            // the two addresses.
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.FileName(), "probe.dfm");
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ("probe.dfm:" + std::to_string(c.line) + ": " + e.Reason(), c.message);
        }
    }
}

// Every class takes its own properties and those of its bases, of every kind a table knows:
// values, enumerations, sets, a reference defined further down, handlers, and designer-only
// properties that change nothing.
TEST_F(DefinitionReader, ClassesReadTheirOwnAndTheirBasesProperties) {
    // Menu names MainMenu1 before that object appears, so references can be resolved only once the
    // objects exist. TextHeight takes a string although its name suggests a number, because its
    // value is not examined; Left of a menu, by contrast, must still be a number, as the fault
    // table shows.
    TProbeForm* form = Read(R"(object Probe: TProbeForm
  BorderIcons = [biSystemMenu, biHelp]
  BorderStyle = bsDialog
  Menu = MainMenu1
  Position = poDesigned
  PixelsPerInch = 96
  OldCreateOrder = False
  TextHeight = 'any value at all'
  object GroupBox1: TGroupBox
    Color = clWhite
    Font.Style = [fsItalic, fsBold]
    Font.Height = -20
    object Label1: TLabel
      AutoSize = False
      Transparent = False
      Width = 40
      Cursor = crHandPoint
    end
    object Button1: TButton
      TabStop = False
      Enabled = False
    end
    object CheckBox1: TCheckBox
      Checked = True
      TabOrder = 3
      ParentColor = False
    end
  end
  object MainMenu1: TMainMenu
    Left = 8
    Top = 8
    object Item1: TMenuItem
      Caption = 'File'
      Checked = True
      Enabled = False
      Visible = False
      OnClick = Button1Click
    end
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 250
    OnTimer = Button1Click
    Left = 40
    Top = 8
  end
end
)");
    EXPECT_EQ(form->BorderIcons(), TBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biHelp}));
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
    // The menu, check box and timer have no published field, so they are looked up by name. The
    // cast gives null for a missing component as well as for one of another class, and the
    // assertion after it stops the test before the pointer is used.
    auto* menu = dynamic_cast<TMainMenu*>(form->FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(form->Menu(), menu);

    // A colour or font property of its own stops a control following its parent's; the
    // children still follow the group box.
    EXPECT_EQ(form->GroupBox1->Color(), clWhite);
    EXPECT_FALSE(form->GroupBox1->ParentColor);
    EXPECT_FALSE(form->GroupBox1->ParentFont);
    EXPECT_EQ(form->GroupBox1->Font->Style,
              TFontStyles({TFontStyle::fsItalic, TFontStyle::fsBold}));
    EXPECT_EQ(form->GroupBox1->Font->Height, -20);
    EXPECT_EQ(form->Label1->Font(), form->GroupBox1->Font());
    EXPECT_EQ(form->Label1->Color(), clWhite);

    EXPECT_FALSE(form->Label1->AutoSize);
    EXPECT_FALSE(form->Label1->Transparent);
    EXPECT_EQ(form->Label1->Width(), 40);
    EXPECT_EQ(form->Label1->Cursor(), TCursor::crHandPoint);
    EXPECT_FALSE(form->Button1->TabStop);
    EXPECT_FALSE(form->Button1->Enabled);
    auto* box = dynamic_cast<TCheckBox*>(form->FindComponent("CheckBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Checked);
    EXPECT_EQ(box->TabOrder(), 3);
    // The box keeps the colour it had, the label follows its parent.
    form->GroupBox1->Color = clGreen;
    // The group box changed colour after reading was over, so this shows that the label goes on
    // following its parent instead of having copied the colour once.
    EXPECT_EQ(form->Label1->Color(), clGreen);
    EXPECT_EQ(box->Color(), clWhite);

    // The first Items() is the menu's root item and the second its list of children. The size is
    // asserted first because the next line indexes the list.
    ASSERT_EQ(menu->Items().Items().size(), 1u);
    TMenuItem* item = menu->Items().Items()[0];
    EXPECT_EQ(item->Caption(), "File");
    EXPECT_TRUE(item->Checked);
    EXPECT_FALSE(item->Enabled);
    EXPECT_FALSE(item->Visible);
    // The item was read as disabled and invisible, yet calling Click directly still runs its
    // handler, so the count goes from 0 to 1.
    item->Click();
    EXPECT_EQ(form->clicks, 1);

    auto* timer = dynamic_cast<TTimer*>(form->FindComponent("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->Enabled);
    EXPECT_EQ(timer->Interval(), 250u);
    // Tick is called directly, so the handler runs although the timer is disabled and no time
    // passes. It shares Button1Click with the menu item, which takes the count from 1 to 2.
    timer->Tick();
    EXPECT_EQ(form->clicks, 2);
}

// A published field the definition creates no component for would stay null until its first
// use; reading stops instead, naming the field and the file.
TEST_F(DefinitionReader, PublishedFieldWithoutAComponentIsAFault) {
    try {
        // Label1 alone is left out; the other two fields get their components, so just one field
        // can be named in the message.
        Read(R"(object Probe: TProbeForm
  object GroupBox1: TGroupBox
    object Button1: TButton
    end
  end
end
)");
        ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(),
                     "probe.dfm: field Label1 of TProbeForm has no component in the definition");
        EXPECT_EQ(e.FileName(), "probe.dfm");
        // No line of the text is at fault when something is absent, so the line is 0 and the
        // message goes from the file name straight to the reason.
        EXPECT_EQ(e.Line(), 0);
    }
}

// The program's own definitions create every published field of their forms; with one object
// cut out, the same text is refused, naming the field and the definition's file.
TEST_F(DefinitionReader, ProgramDefinitionsBindEveryPublishedField) {
    struct Case {
        const char* resource;
        const char* form;
        TCustomForm* (*make)(TComponent* owner);
        const char* cut; // the object cut out, whose field is reported
    };
    // The return type is spelled out because a lambda without captures converts only to a function
    // pointer with the same return type; deduced as TForm1*, it would not fit `make`.
    auto form1 = [](TComponent* owner) -> TCustomForm* { return new TForm1(owner); };
    auto form2 = [](TComponent* owner) -> TCustomForm* { return new TForm2(owner); };
    const Case cases[] = {
        {"TFORM1", "TForm1", form1, "Timer6"},
        // A menu item with items inside it.
        {"TFORM1", "TForm1", form1, "N2"},
        {"TFORM2", "TForm2", form2, "Label9"},
        // The group box holds everything else; the first field declared is reported.
        {"TFORM2", "TForm2", form2, "GroupBox1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " without " + c.cut);
        HRSRC res = FindResourceA(HInstance, c.resource, RT_RCDATA);
        ASSERT_NE(res, nullptr);
        // The length is taken from SizeofResource because resource data need not end in a zero
        // byte.
        const std::string text(static_cast<const char*>(LockResource(LoadResource(HInstance, res))),
                               SizeofResource(HInstance, res));
        const String file = ResourceOrigin(HInstance, res);

        // The uncut text is read first. Its success shows that the later refusal comes from the
        // cut and not from some other fault in the definition.
        TCustomForm* whole = c.make(app.get());
        ReadFormDefinition(*whole, text, file);
        // With no field names the loop below would pass without checking anything.
        ASSERT_FALSE(whole->FieldNames().empty());
        for (const String& field : whole->FieldNames()) {
            EXPECT_NE(whole->FindComponent(field), nullptr) << field;
        }

        const std::string cut = WithoutObject(text, c.cut);
        // WithoutObject returns the text unchanged when it finds no such object, so a renamed
        // component is caught here and not as a puzzling "accepted" further down.
        ASSERT_LT(cut.size(), text.size());
        try {
            // The cut text needs a form of its own: the first one already holds components with
            // these names, and a duplicate name is itself a fault.
            ReadFormDefinition(*c.make(app.get()), cut, file);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.what(), file + ": field " + c.cut + " of " + c.form +
                                    " has no component in the definition");
            EXPECT_EQ(e.FileName(), file);
            EXPECT_EQ(e.Line(), 0);
        }
    }
}

TEST_F(DefinitionReader, DefinitionMissingFromTheModuleIsReported) {
    auto* form = new TProbeForm(app.get());
    try {
        // No text is passed here: the resource name comes from the form's class, with TProbeForm
        // looked up as TPROBEFORM. The lookup fails before there is any definition to point into,
        // so the message has neither file nor line.
        LoadFormDefinition(*form);
        ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Resource TPROBEFORM not found");
    }
}

// A read error keeps file, line and reason apart, and its message names what is known.
TEST(ReadErrors, MessageNamesWhatIsKnown) {
    struct Case {
        const char* what;
        EReadError error;
        const char* file;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"file and line", EReadError("e.dfm", 12, "bad value"), "e.dfm", 12, "e.dfm:12: bad value"},
        {"file only", EReadError("e.dfm", 0, "bad value"), "e.dfm", 0, "e.dfm: bad value"},
        {"line only", EReadError("", 12, "bad value"), "", 12, "line 12: bad value"},
        {"reason only", EReadError("bad value"), "", 0, "bad value"},
        // Located fills in only what the error does not name already.
        {"located bare", EReadError("bad value").Located("a.dfm", 3), "a.dfm", 3,
         "a.dfm:3: bad value"},
        {"located with a line", EReadError("", 7, "bad value").Located("a.dfm", 3), "a.dfm", 7,
         "a.dfm:7: bad value"},
        {"located in full", EReadError("e.dfm", 7, "bad value").Located("a.dfm", 3), "e.dfm", 7,
         "e.dfm:7: bad value"},
        {"located in a file only", EReadError("bad value").Located("a.dfm", 0), "a.dfm", 0,
         "a.dfm: bad value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error.FileName(), c.file);
        EXPECT_EQ(c.error.Line(), c.line);
        EXPECT_EQ(c.error.Reason(), "bad value");
        EXPECT_STREQ(c.error.what(), c.message);
    }
}

TEST(DefinitionNesting, ObjectsAsDeepAsTheLimitAreRead) {
    const TDefinitionObject root = ParseDefinition(NestedObjects(kMaxDefinitionDepth), "deep.dfm");
    // Walks down the single chain of children, counting the root as depth 1. The pointer refers
    // into `root`, which must stay alive and unchanged for the whole walk.
    const TDefinitionObject* innermost = &root;
    int depth = 1;
    while (!innermost->children.empty()) {
        // More than one child would mean that an object was attached at the wrong level, which the
        // depth alone might not show.
        ASSERT_EQ(innermost->children.size(), 1u);
        innermost = &innermost->children.front();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxDefinitionDepth);
    EXPECT_EQ(innermost->name, "O" + std::to_string(kMaxDefinitionDepth));
    // NestedObjects puts one object on each line, so the innermost object's line equals its depth.
    EXPECT_EQ(innermost->line, kMaxDefinitionDepth);
    ASSERT_EQ(innermost->properties.size(), 1u);
    EXPECT_EQ(innermost->properties[0].value.AsInteger(), 7);
}

// Nesting past the limit is a definition fault like any other, whatever construct nests and
// however deep: the reader must stop with an error, not recurse until the stack runs out.
TEST(DefinitionNesting, DeeperNestingIsAFault) {
    // The first object past the limit is on line limit + 1, so one message serves for every depth.
    // The text without ends expects it too, which means that parsing stops right there, before the
    // missing ends could be noticed.
    const std::string tooDeep = "deep.dfm:" + std::to_string(kMaxDefinitionDepth + 1) +
                                ": objects nested deeper than " +
                                std::to_string(kMaxDefinitionDepth) + " levels";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"objects one past the limit", NestedObjects(kMaxDefinitionDepth + 1), tooDeep},
        {"20,000 objects", NestedObjects(20000), tooDeep},
        {"20,000 objects with no ends", NestedObjects(20000, false), tooDeep},
        // The constructs below are read flat or not at all; deep nesting of them must stay a
        // plain fault on its own line.
        {"20,000 nested sets", NestedValue("Font.Style", "[", 20000), "deep.dfm:2: malformed set"},
        {"20,000 nested parenthesised lists", NestedValue("Lines.Strings", "(", 20000),
         "deep.dfm:2: unsupported value"},
        {"20,000 nested item lists", NestedValue("Items", "<item Items = ", 20000),
         "deep.dfm:2: unsupported value"},
        {"20,000 nested binary blocks", NestedValue("Icon.Data", "{", 20000),
         "deep.dfm:2: unsupported value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ParseDefinition(c.text, "deep.dfm");
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(DefinitionReader, DeepNestingIsAFaultOfTheForm) {
    try {
        // The outermost object is a TGroupBox, which does not match the form's class. That the
        // nesting fault is expected all the same means the text is parsed in full before its class
        // is compared with the form.
        Read(NestedObjects(20000));
        ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.what(), "probe.dfm:" + std::to_string(kMaxDefinitionDepth + 1) +
                                ": objects nested deeper than " +
                                std::to_string(kMaxDefinitionDepth) + " levels");
    }
}

// Character codes are UTF-16 units, as the designer writes them: a character past U+FFFF comes
// as two codes, which may be split over a continued line.
TEST(DefinitionValues, CharacterCodesAreReadAsUtf16) {
    struct Case {
        const char* literal;
        // In the last case the literal is split after \x80 because b is a hexadecimal digit and
        // would otherwise be read as part of the escape.
        const char* utf8;
    };
    // The codes sit on both sides of each change in UTF-8 length (127 and 128, 2047 and 2048) and
    // of the surrogate range (55295 and 57344). A pair combines as 65536 + (high - 55296) * 1024 +
    // (low - 56320): 55357 and 56832 give 65536 + 62464 + 512 = 128512, which is U+1F600. The last
    // two unbroken pairs are the lowest and highest characters a pair can express, U+10000 and
    // U+10FFFF.
    const Case cases[] = {
        {"#65", "A"},
        {"#127#128", "\x7F\xC2\x80"},
        {"#2047#2048", "\xDF\xBF\xE0\xA0\x80"},
        {"#1058#1077#1089#1090", "Тест"},
        {"#55295#57344#65535", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {"#55357#56832", "\xF0\x9F\x98\x80"},
        {"#55296#56320", "\xF0\x90\x80\x80"},
        {"#56319#57343", "\xF4\x8F\xBF\xBF"},
        {"'a'#55357 +\n    #56832'b'", "a\xF0\x9F\x98\x80"
                                       "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        const TDefinitionObject root = ParseDefinition(
            "object P: TProbeForm\n  Caption = " + std::string(c.literal) + "\n  Tag = 1\nend\n",
            "codes.dfm");
        ASSERT_EQ(root.properties.size(), 2u);
        EXPECT_EQ(root.properties[0].value.AsString(), c.utf8);
        // Lines are still counted across a continued string.
        const std::string_view literal = c.literal;
        EXPECT_EQ(root.properties[1].value.line,
                  3 + std::count(literal.begin(), literal.end(), '\n'));
    }
}

TEST(DefinitionValues, AsIntegerTakesOnlyNumbersThatFitAnInt) {
    struct Case {
        const char* text;
        bool fits;
    };
    // The limits of a 32-bit int and their nearest neighbours outside. 4294967296 is 2^32, which
    // plain truncation would turn into a harmless-looking 0.
    const Case cases[] = {
        {"0", true},
        {"-2147483648", true},
        {"2147483647", true},
        {"-2147483649", false},
        {"2147483648", false},
        {"4294967296", false},
        {"9223372036854775807", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDefinitionObject root = ParseDefinition(
            "object P: TProbeForm\n  Tag = " + std::string(c.text) + "\nend\n", "numbers.dfm");
        const TDefinitionValue& value = root.properties.at(0).value;
        // Parsing keeps the full 64-bit number even when it does not fit an int; the range is
        // checked when AsInteger is called, so the faulty rows must get past ParseDefinition
        // without an error.
        EXPECT_EQ(value.integer, std::stoll(c.text));
        if (c.fits) {
            EXPECT_EQ(value.AsInteger(), std::stoll(c.text));
        } else {
            EXPECT_THROW(value.AsInteger(), EReadError);
        }
    }
}
