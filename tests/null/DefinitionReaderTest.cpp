// Reading stored definitions into a form: what is built from valid text, and how every kind
// of fault is reported with the file and line.
#include "vcl/FormLoader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace vcl;

namespace {

class TProbeForm : public TForm {
public:
    TButton* Button1 = nullptr;
    TLabel* Label1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    int clicks = 0;
    void Button1Click(TObject*) { ++clicks; }
    void FormClose(TObject*, TCloseAction&) {}

    using TForm::TForm;
    String ClassName() const override { return "TProbeForm"; }
    bool BindField(const String& name, TComponent& c) override {
        return Table().BindField(*this, name, c);
    }
    TMethod FindMethod(const String& name) override { return Table().FindMethod(*this, name); }

private:
    static const TPublished<TProbeForm>& Table() {
        static const auto table = TPublished<TProbeForm>()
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
    void SetUp() override { app = std::make_unique<TApplication>(); }
    void TearDown() override { app.reset(); }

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
    for (int i = 1; i <= levels; ++i)
        text += "object O" + std::to_string(i) + ": TGroupBox\n";
    text += "Tag = 7\n";
    for (int i = 0; closed && i < levels; ++i)
        text += "end\n";
    return text;
}

// A form whose second line is `Name = ` and then `levels` openers of a bracketed value.
std::string NestedValue(const char* name, const std::string& open, int levels) {
    std::string text = "object P: TProbeForm\n  " + std::string(name) + " = ";
    for (int i = 0; i < levels; ++i)
        text += open;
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
    const TSize text = form->Label1->Peer()->TextExtent("Текст", form->Label1->Font());
    EXPECT_EQ(form->Label1->Width(), text.cx);
    EXPECT_EQ(form->Label1->Height(), text.cy);
    form->Button1->Click();
    EXPECT_EQ(form->clicks, 1);
}

TEST_F(DefinitionReader, FaultsNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"unknown class", "object P: TProbeForm\n  object X: TSpinEdit\n  end\nend\n",
         "probe.dfm:2: unknown class TSpinEdit"},
        {"unknown property", "object P: TProbeForm\n  Caption = 'x'\n  Colour = clWhite\nend\n",
         "probe.dfm:3: unknown property Colour of P: TProbeForm"},
        {"unknown handler",
         "object P: TProbeForm\n  object Button1: TButton\n    OnClick = Button9Click\n  "
         "end\nend\n",
         "probe.dfm:3: unknown handler Button9Click in TProbeForm"},
        {"handler of another kind",
         "object P: TProbeForm\n  object Button1: TButton\n    OnClick = FormClose\n  end\nend\n",
         "probe.dfm:3: handler FormClose has the wrong parameters for this event"},
        {"field of another class", "object P: TProbeForm\n  object Button1: TLabel\n  end\nend\n",
         "probe.dfm:2: field Button1 of TProbeForm is not a TLabel"},
        {"value of the wrong kind",
         "object P: TProbeForm\n  Caption = 'x'\n  ClientWidth = 'wide'\nend\n",
         "probe.dfm:3: expected a number, found a string"},
        {"missing end", "object P: TProbeForm\n  object Button1: TButton\n  end\n",
         "probe.dfm:4: missing 'end' for P"},
        {"unterminated string", "object P: TProbeForm\n  Caption = 'abc\nend\n",
         "probe.dfm:2: unterminated string"},
        {"missing equals sign", "object P: TProbeForm\n  Caption 'abc'\nend\n",
         "probe.dfm:2: expected '=' after Caption"},
        {"reference to nothing", "object P: TProbeForm\n\n  Menu = MainMenu9\nend\n",
         "probe.dfm:3: no component named MainMenu9"},
        {"definition of another form", "object P: TForm9\nend\n",
         "probe.dfm:1: the definition is for TForm9, not TProbeForm"},
        {"unknown colour", "object P: TProbeForm\n  Color = clChartreuse\nend\n",
         "probe.dfm:2: unknown colour clChartreuse"},
        {"unknown font style", "object P: TProbeForm\n  Font.Style = [fsBlink]\nend\n",
         "probe.dfm:2: unknown font style fsBlink"},
        {"duplicate name",
         "object P: TProbeForm\n  object Label1: TLabel\n  end\n  object Label1: TLabel\n  "
         "end\nend\n",
         "probe.dfm:4: a component named Label1 exists already"},
        {"text after the end", "object P: TProbeForm\nend\nobject Q: TProbeForm\nend\n",
         "probe.dfm:3: text after the final 'end'"},
        {"empty", "\n\n", "probe.dfm:3: empty definition"},
        {"binary data", "object P: TProbeForm\n  Icon.Data = {0000}\nend\n",
         "probe.dfm:2: unsupported value"},
        {"number past an int", "object P: TProbeForm\n  ClientWidth = 4294967396\nend\n",
         "probe.dfm:2: number 4294967396 out of range"},
        {"colour number past an int", "object P: TProbeForm\n  Color = -2147483649\nend\n",
         "probe.dfm:2: number -2147483649 out of range"},
        {"high surrogate alone", "object P: TProbeForm\n  Caption = 'a'#55357'b'\nend\n",
         "probe.dfm:2: unpaired surrogate #55357"},
        {"high surrogate ending the string",
         "object P: TProbeForm\n  Caption = 'a'#55357\n  Tag = 1\nend\n",
         "probe.dfm:2: unpaired surrogate #55357"},
        {"high surrogate before a continued piece",
         "object P: TProbeForm\n  Caption = #55357 +\n    'b'\nend\n",
         "probe.dfm:2: unpaired surrogate #55357"},
        {"two high surrogates", "object P: TProbeForm\n  Caption = #55357#55357\nend\n",
         "probe.dfm:2: unpaired surrogate #55357"},
        {"low surrogate alone", "object P: TProbeForm\n\n  Caption = 'a'#56832\nend\n",
         "probe.dfm:3: unpaired surrogate #56832"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(DefinitionReader, DefinitionMissingFromTheModuleIsReported) {
    auto* form = new TProbeForm(app.get());
    try {
        LoadFormDefinition(*form);
        ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Resource TPROBEFORM not found");
    }
}

TEST(DefinitionNesting, ObjectsAsDeepAsTheLimitAreRead) {
    const TDefinitionObject root = ParseDefinition(NestedObjects(kMaxDefinitionDepth), "deep.dfm");
    const TDefinitionObject* innermost = &root;
    int depth = 1;
    while (!innermost->children.empty()) {
        ASSERT_EQ(innermost->children.size(), 1u);
        innermost = &innermost->children.front();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxDefinitionDepth);
    EXPECT_EQ(innermost->name, "O" + std::to_string(kMaxDefinitionDepth));
    EXPECT_EQ(innermost->line, kMaxDefinitionDepth);
    ASSERT_EQ(innermost->properties.size(), 1u);
    EXPECT_EQ(innermost->properties[0].value.AsInteger(), 7);
}

// Nesting past the limit is a definition fault like any other, whatever construct nests and
// however deep: the reader must stop with an error, not recurse until the stack runs out.
TEST(DefinitionNesting, DeeperNestingIsAFault) {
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
        const char* utf8;
    };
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
        EXPECT_EQ(value.integer, std::stoll(c.text));
        if (c.fits) {
            EXPECT_EQ(value.AsInteger(), std::stoll(c.text));
        } else {
            EXPECT_THROW(value.AsInteger(), EReadError);
        }
    }
}
