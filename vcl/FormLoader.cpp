/*
 * Builds a form's components from its definition: the text comes from a resource, is parsed into a
 * tree, and Reader walks that tree, creating, naming, binding and filling one component after
 * another. References are kept aside until the whole tree exists, because they may name components
 * defined further down. The Loaded calls come last, when properties, references and fields are
 * settled.
 */
#include "vcl/FormLoader.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Resources.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace vcl {

// The class name must match a table entry exactly. The lambdas capture nothing, which lets them
// convert to the plain function pointers the table holds.
TComponent* CreateComponentOfClass(const String& className, TComponent* owner) {
    using Factory = TComponent* (*)(TComponent*);
    static const std::map<String, Factory> classes = {
        {"TButton", [](TComponent* o) -> TComponent* { return new TButton(o); }},
        {"TLabel", [](TComponent* o) -> TComponent* { return new TLabel(o); }},
        {"TCheckBox", [](TComponent* o) -> TComponent* { return new TCheckBox(o); }},
        {"TGroupBox", [](TComponent* o) -> TComponent* { return new TGroupBox(o); }},
        {"TMainMenu", [](TComponent* o) -> TComponent* { return new TMainMenu(o); }},
        {"TMenuItem", [](TComponent* o) -> TComponent* { return new TMenuItem(o); }},
        {"TTimer", [](TComponent* o) -> TComponent* { return new TTimer(o); }},
    };
    auto it = classes.find(className);
    return it == classes.end() ? nullptr : it->second(owner);
}

namespace {

// Reads one definition into its form. Errors carry the line they concern; the file is added
// by ReadFormDefinition.
class Reader : public TPropertyReader {
public:
    explicit Reader(TCustomForm& form) : form_(form) {}

    void Read(const TDefinitionObject& root) {
        // Checked before the form is touched, so a definition for another class leaves it
        // unchanged.
        if (root.className != form_.ClassName()) {
            Fail(root.line,
                 "the definition is for " + root.className + ", not " + form_.ClassName());
        }
        form_.Name = root.name;
        form_.BeginLoading();
        // The form is entered first and components follow in definition order, so Loaded later
        // reaches a container before its children.
        loaded_.push_back(&form_);
        ReadProperties(form_, root);
        for (const auto& child : root.children) {
            ReadObject(form_, child);
        }
        // A form's Menu shows the need: it is read with the form's own properties, before the
        // TMainMenu child has been created. Here FindComponent can see them all.
        for (auto& fix : fixups_) {
            TComponent* target = form_.FindComponent(fix.value.text);
            if (!target) {
                Fail(fix.value.line, "no component named " + fix.value.text);
            }
            Guard(fix.value.line, [&] { fix.assign(*target); });
        }
        // A published field left null would fail only at its first use.
        for (const String& field : form_.FieldNames()) {
            // No line is given, since a missing component has no place in the text.
            if (!bound_.contains(field)) {
                throw EReadError("field " + field + " of " + form_.ClassName() +
                                 " has no component in the definition");
            }
        }
        // Ends what BeginLoading started. A TTimer, for example, starts its native timer only from
        // here, once its interval and handler are both in place.
        for (TComponent* c : loaded_) {
            c->Loaded();
        }
    }

    // Method has already refused unknown names, so a variant holding something other than
    // TNotifyEvent means the handler exists with another signature. CloseHandler works the same
    // way.
    TNotifyEvent NotifyHandler(const TDefinitionValue& v) override {
        TMethod m = Method(v);
        if (auto* h = std::get_if<TNotifyEvent>(&m)) {
            return *h;
        }
        throw EReadError("handler " + v.text + " has the wrong parameters for this event");
    }

    TCloseEvent CloseHandler(const TDefinitionValue& v) override {
        TMethod m = Method(v);
        if (auto* h = std::get_if<TCloseEvent>(&m)) {
            return *h;
        }
        throw EReadError("handler " + v.text + " has the wrong parameters for this event");
    }

    void Reference(const TDefinitionValue& v, std::function<void(TComponent&)> assign) override {
        // Called only for its check: a value of another kind fails now, and the later lookup can
        // rely on text being a name. The fixup keeps its own copy of the value.
        v.AsIdentifier();
        fixups_.push_back({v, std::move(assign)});
    }

private:
    struct Fixup {
        TDefinitionValue value;
        std::function<void(TComponent&)> assign;
    };

    TMethod Method(const TDefinitionValue& v) {
        TMethod m = form_.FindMethod(v.AsIdentifier());
        if (std::holds_alternative<std::monostate>(m)) {
            throw EReadError("unknown handler " + v.text + " in " + form_.ClassName());
        }
        return m;
    }

    // Creates one component and then, recursively, its children; ParseDefinition has already
    // limited the depth. The form owns components at every level, while container is only the
    // place they are inserted into. Names must be unique across the form, because fixups find
    // their targets by name alone.
    void ReadObject(TComponent& container, const TDefinitionObject& def) {
        if (form_.FindComponent(def.name)) {
            Fail(def.line, "a component named " + def.name + " exists already");
        }
        TComponent* c = CreateComponentOfClass(def.className, &form_);
        if (!c) {
            Fail(def.line, "unknown class " + def.className);
        }
        c->Name = def.name;
        // Must precede ReadProperties: while a component is loading, a change to one property does
        // not act on a half-read set of them.
        c->BeginLoading();
        loaded_.push_back(c);
        if (!form_.BindField(def.name, *c)) {
            Fail(def.line,
                 "field " + def.name + " of " + form_.ClassName() + " is not a " + def.className);
        }
        bound_.insert(def.name);
        Guard(def.line, [&] { container.InsertChild(*c); });
        ReadProperties(*c, def);
        for (const auto& child : def.children) {
            ReadObject(*c, child);
        }
    }

    void ReadProperties(TComponent& c, const TDefinitionObject& def) {
        for (const auto& prop : def.properties) {
            bool known = true;
            // Guard adds the line only to errors thrown by ReadProperty; an unknown name comes
            // back as false and is reported below.
            Guard(prop.value.line, [&] { known = c.ReadProperty(prop.name, prop.value, *this); });
            if (!known) {
                Fail(prop.value.line,
                     "unknown property " + prop.name + " of " + def.name + ": " + def.className);
            }
        }
    }

    // Gives an error raised while applying a value the line it was read from.
    template <class F> void Guard(int line, F&& f) {
        try {
            f();
        } catch (const EReadError& e) {
            throw e.Located(String(), line);
        }
    }

    [[noreturn]] void Fail(int line, const String& why) { throw EReadError(String(), line, why); }

    TCustomForm& form_;
    std::vector<Fixup> fixups_;
    std::vector<TComponent*> loaded_;
    std::set<String> bound_; // names of the components given to BindField
};

} // namespace

void ReadFormDefinition(TCustomForm& form, std::string_view text, const String& fileName) {
    try {
        Reader(form).Read(ParseDefinition(text, fileName));
    } catch (const EReadError& e) {
        // The 0 brings no line of its own; the parser or Reader has supplied one where the error
        // concerns a line.
        throw e.Located(fileName, 0);
    }
}

void LoadFormDefinition(TCustomForm& form) {
    String name = form.ClassName();
    // The class TMainForm looks for the resource TMAINFORM. The parameter is unsigned char because
    // toupper is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    HRSRC res = FindResourceA(HInstance, name.c_str(), RT_RCDATA);
    if (!res) {
        throw EReadError("Resource " + name + " not found");
    }
    auto* data = static_cast<const char*>(LockResource(LoadResource(HInstance, res)));
    // The length comes from SizeofResource because resource data need not end in a zero byte. The
    // view points straight into the module's memory, which needs no freeing.
    ReadFormDefinition(form, std::string_view(data, SizeofResource(HInstance, res)),
                       ResourceOrigin(HInstance, res));
}

} // namespace vcl
