// Components, events and the published tables through which stored definitions bind
// to a form's fields and handlers.
#pragma once

#include "vcl/System.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace vcl {

class TComponent;
class TDefinitionValue;
class TPropertyReader;
class TPropertyTable;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    String Name;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const String& name) const;
    // Frees every owned component; the owner's destructor does this too.
    void DestroyComponents();
    bool Loading() const { return loading_; }

    // The class name as written in stored definitions ("TButton").
    virtual String ClassName() const = 0;

    // The properties a stored definition may set on this class (vcl/PropertyTable.h). A class
    // with properties of its own overrides this with a table that extends its base's.
    virtual const TPropertyTable& Properties() const;
    // Applies one property from a stored definition; false when the class has no such property.
    bool ReadProperty(const String& name, const TDefinitionValue& value, TPropertyReader& reader);
    // Places a component read inside this one in a definition (a control in its container,
    // a menu item under its parent item).
    virtual void InsertChild(TComponent& child);

    // Loading brackets reading the definition; Loaded runs once everything is read.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }

    // A token that expires when this component is destroyed: code that runs a handler keeps
    // one to learn whether the handler freed the component, and touches it no more if so.
    std::weak_ptr<const void> LifeToken() const { return life_; }

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
    std::shared_ptr<const void> life_ = std::make_shared<char>();
};

// A form's handler, bound to the form instance, as a definition's event property needs it.
using TMethod = std::variant<std::monostate, TNotifyEvent, TCloseEvent>;

// What a form class publishes, as the definition reader asks for it: its name, its component
// fields and its handlers, by name.
class TFormClass {
public:
    virtual String ClassName() const = 0;
    // Assigns the field of that name; false when its class does not match. A component
    // without a field is fine: the form finds it by name.
    virtual bool BindField(TComponent& form, const String& name, TComponent& c) const = 0;
    virtual TMethod FindMethod(TComponent& form, const String& name) const = 0;
    // The names of the published fields, in the order they were declared.
    virtual const std::vector<String>& FieldNames() const = 0;

protected:
    ~TFormClass() = default;
};

// The published table of the form class Form, filled in, in declaration order, with Field and
// Method. The form passes it to TForm's constructor, which reads it for the definition reader.
template <class Form> class TPublished final : public TFormClass {
public:
    explicit TPublished(String className) : className_(std::move(className)) {}

    template <class C> TPublished& Field(const String& name, C* Form::*member) {
        fieldNames_.push_back(name);
        fields_[name] = [member](Form& form, TComponent& c) {
            auto* typed = dynamic_cast<C*>(&c);
            if (typed) {
                form.*member = typed;
            }
            return typed != nullptr;
        };
        return *this;
    }
    TPublished& Method(const String& name, void (Form::*m)(TObject*)) {
        methods_[name] = [m](Form& f) -> TMethod {
            return TNotifyEvent([&f, m](TObject* sender) { (f.*m)(sender); });
        };
        return *this;
    }
    TPublished& Method(const String& name, void (Form::*m)(TObject*, TCloseAction&)) {
        methods_[name] = [m](Form& f) -> TMethod {
            return TCloseEvent([&f, m](TObject* s, TCloseAction& a) { (f.*m)(s, a); });
        };
        return *this;
    }

    String ClassName() const override { return className_; }
    bool BindField(TComponent& form, const String& name, TComponent& c) const override {
        auto it = fields_.find(name);
        return it == fields_.end() || it->second(static_cast<Form&>(form), c);
    }
    TMethod FindMethod(TComponent& form, const String& name) const override {
        auto it = methods_.find(name);
        return it == methods_.end() ? TMethod{} : it->second(static_cast<Form&>(form));
    }
    const std::vector<String>& FieldNames() const override { return fieldNames_; }

private:
    String className_;
    std::vector<String> fieldNames_;
    std::map<String, std::function<bool(Form&, TComponent&)>> fields_;
    std::map<String, std::function<TMethod(Form&)>> methods_;
};

} // namespace vcl
