// The properties a stored definition may set on a class, by name, with how each value is read
// and applied. Each class with properties of its own has one table, which extends its base
// class's: a name the class does not list is looked up in the base's table.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Definition.h"
#include "vcl/Property.h"

#include <functional>
#include <map>
#include <set>

namespace vcl {

class TPropertyTable {
public:
    // Reads the value and applies it to a component of the table's class (or one derived).
    using Apply = std::function<void(TComponent&, const TDefinitionValue&, TPropertyReader&)>;

    // The table of a class without properties, the root of every other.
    TPropertyTable() = default;

    // How to apply the named property; nullptr when the class has no such property.
    const Apply* Find(const String& name) const;

protected:
    explicit TPropertyTable(const TPropertyTable* base) : base_(base) {}
    // An empty apply withdraws a base class's property.
    void Add(const String& name, Apply apply);

private:
    const TPropertyTable* base_ = nullptr;
    std::map<String, Apply> entries_;
};

// The table of class C, made from its base class's table and filled in with one call per
// property, such as .Value("AutoSize", &TLabel::AutoSize, &TDefinitionValue::AsBoolean).
template <class C> class TProperties : public TPropertyTable {
public:
    using Read = std::function<void(C&, const TDefinitionValue&, TPropertyReader&)>;

    explicit TProperties(const TPropertyTable& base) : TPropertyTable(&base) {}

    // Any property: `read` takes the value and applies it.
    TProperties& Custom(const String& name, Read read) {
        Add(name, [read](TComponent& c, const TDefinitionValue& v, TPropertyReader& reader) {
            read(static_cast<C&>(c), v, reader);
        });
        return *this;
    }

    // A property holding the value as `get` (an accessor of TDefinitionValue, or a function
    // taking one) reads it.
    template <class T, class Get>
    TProperties& Value(const String& name, TProperty<T> C::*member, Get get) {
        return Custom(name, [member, get](C& c, const TDefinitionValue& v, TPropertyReader&) {
            c.*member = std::invoke(get, v);
        });
    }

    // An enumeration written as one of its identifiers; another is an unknown `what`.
    template <class T>
    TProperties& Enumeration(const String& name, TProperty<T> C::*member,
                             const std::map<String, T>& names, const char* what) {
        return Custom(name,
                      [member, names, what](C& c, const TDefinitionValue& v, TPropertyReader&) {
                          c.*member = v.AsNamed(names, what);
                      });
    }

    // A set written as [identifier, ...]; a member naming none of `names` is an unknown `what`.
    template <class T>
    TProperties& Set(const String& name, TProperty<std::set<T>> C::*member,
                     const std::map<String, T>& names, const char* what) {
        return Custom(name,
                      [member, names, what](C& c, const TDefinitionValue& v, TPropertyReader&) {
                          c.*member = v.AsNamedSet(names, what);
                      });
    }

    // A component of the form, named by the value; it may be defined further down, so it is
    // assigned once the whole definition is read, and must be of class T (`className`).
    template <class T>
    TProperties& Reference(const String& name, TProperty<T*> C::*member, const char* className) {
        return Custom(
            name, [member, className](C& c, const TDefinitionValue& v, TPropertyReader& reader) {
                reader.Reference(v, [&c, member, className](TComponent& target) {
                    auto* typed = dynamic_cast<T*>(&target);
                    if (!typed) {
                        throw EReadError(target.Name + " is not a " + className);
                    }
                    c.*member = typed;
                });
            });
    }

    // Event properties: the value names a handler of the form with the event's parameters.
    TProperties& Handler(const String& name, TNotifyEvent C::*member) {
        return Custom(name, [member](C& c, const TDefinitionValue& v, TPropertyReader& reader) {
            c.*member = reader.NotifyHandler(v);
        });
    }
    TProperties& Handler(const String& name, TCloseEvent C::*member) {
        return Custom(name, [member](C& c, const TDefinitionValue& v, TPropertyReader& reader) {
            c.*member = reader.CloseHandler(v);
        });
    }

    // Designer bookkeeping with no effect at run time: accepted whatever the value and ignored.
    TProperties& DesignerOnly(const String& name) {
        return Custom(name, [](C&, const TDefinitionValue&, TPropertyReader&) {});
    }
    // The same for a value the designer writes in one form only, which `check` (an accessor
    // of TDefinitionValue, or a function taking one) accepts or refuses.
    template <class Check> TProperties& DesignerOnly(const String& name, Check check) {
        return Custom(name, [check](C&, const TDefinitionValue& v, TPropertyReader&) {
            std::invoke(check, v);
        });
    }

    // A base class's property that definitions may not set on this class.
    TProperties& Withdrawn(const String& name) {
        Add(name, Apply());
        return *this;
    }
};

} // namespace vcl
