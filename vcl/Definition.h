// The text form of a stored definition: `object Name: TClass`, properties, nested objects, `end`.
#pragma once

#include "vcl/Classes.h"

#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace vcl {

class TDefinitionValue {
public:
    enum class Kind { Integer, String, Identifier, Set };

    Kind kind = Kind::Integer;
    long long integer = 0;
    String text;               // string contents or identifier
    std::vector<String> items; // set members
    int line = 0;

    // Each throws EReadError when the value is of another kind; AsInteger also when the number
    // does not fit an int.
    int AsInteger() const;
    const String& AsString() const;
    const String& AsIdentifier() const;
    bool AsBoolean() const;
    const std::vector<String>& AsSet() const;

    // The constant an identifier names; any other identifier is refused as "unknown <what> X".
    template <class T> T AsNamed(const std::map<String, T>& names, const char* what) const {
        auto it = names.find(AsIdentifier());
        if (it == names.end()) {
            throw EReadError(String("unknown ") + what + " " + text);
        }
        return it->second;
    }
    // The constants a set's members name, refused likewise at the first member naming none.
    template <class T>
    std::set<T> AsNamedSet(const std::map<String, T>& names, const char* what) const {
        std::set<T> result;
        for (const String& item : AsSet()) {
            auto it = names.find(item);
            if (it == names.end()) {
                throw EReadError(String("unknown ") + what + " " + item);
            }
            result.insert(it->second);
        }
        return result;
    }
};

struct TDefinitionProperty {
    String name; // may be dotted: "Font.Height"
    TDefinitionValue value;
};

struct TDefinitionObject {
    String name;
    String className;
    int line = 0;
    std::vector<TDefinitionProperty> properties;
    std::vector<TDefinitionObject> children;
};

// Deepest nesting of objects a definition may have, the outermost counted as 1. The program's
// own forms nest 4 deep; the limit keeps hostile text from exhausting the stack, since objects
// are read, loaded and destroyed recursively.
inline constexpr int kMaxDefinitionDepth = 64;

// Parses a whole definition; throws EReadError with the file and line on malformed text, on
// objects nested deeper than kMaxDefinitionDepth included.
TDefinitionObject ParseDefinition(std::string_view text, const String& fileName);

// What a component's ReadProperty needs beyond the value: the form's handlers by name and
// references to components that may be defined further down.
class TPropertyReader {
public:
    virtual ~TPropertyReader() = default;
    virtual TNotifyEvent NotifyHandler(const TDefinitionValue& v) = 0;
    virtual TCloseEvent CloseHandler(const TDefinitionValue& v) = 0;
    virtual void Reference(const TDefinitionValue& v, std::function<void(TComponent&)> assign) = 0;
};

} // namespace vcl
