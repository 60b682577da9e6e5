/*
 * Looks up the names a definition uses for colours, cursors and font attributes and turns them
 * into the platform's constants. The tables are local statics, built on the first call and shared
 * by later ones. ReadFontProperty goes through a table of setters keyed by property name, and its
 * Color entry reuses ColorFromIdentifier. A value that names no known constant raises EReadError,
 * while an unknown font property is reported by returning false.
 */
#include "vcl/DefinitionIdentifiers.h"

#include <functional>
#include <map>

namespace vcl {

TColor ColorFromIdentifier(const TDefinitionValue& value) {
    static const std::map<String, TColor> names = {
        {"clBlack", clBlack},           {"clGreen", clGreen},
        {"clOlive", clOlive},           {"clBlue", clBlue},
        {"clWhite", clWhite},           {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    };
    // A colour written as a number bypasses the table; AsInteger raises EReadError if it does not
    // fit an int.
    if (value.kind == TDefinitionValue::Kind::Integer) {
        return static_cast<TColor>(value.AsInteger());
    }
    return value.AsNamed(names, "colour");
}

TCursor CursorFromIdentifier(const TDefinitionValue& value) {
    static const std::map<String, TCursor> names = {
        {"crDefault", TCursor::crDefault},
        {"crHandPoint", TCursor::crHandPoint},
    };
    return value.AsNamed(names, "cursor");
}

bool ReadFontProperty(TFont& font, const String& property, const TDefinitionValue& value) {
    using Apply = std::function<void(TFont&, const TDefinitionValue&)>;
    static const std::map<String, TFontStyle> styles = {
        {"fsBold", TFontStyle::fsBold},
        {"fsItalic", TFontStyle::fsItalic},
        {"fsUnderline", TFontStyle::fsUnderline},
        {"fsStrikeOut", TFontStyle::fsStrikeOut},
    };
    // The setters capture nothing: styles is static, so the Style entry can still use it on later
    // calls.
    static const std::map<String, Apply> properties = {
        {"Name", [](TFont& f, const TDefinitionValue& v) { f.Name = v.AsString(); }},
        {"Height", [](TFont& f, const TDefinitionValue& v) { f.Height = v.AsInteger(); }},
        {"Color", [](TFont& f, const TDefinitionValue& v) { f.Color = ColorFromIdentifier(v); }},
        {"Charset",
         [](TFont&, const TDefinitionValue& v) {
             // Texts are Unicode here; the character set only names the code page they came
             // from.
             const String& id = v.AsIdentifier();
             if (id != "DEFAULT_CHARSET" && id != "RUSSIAN_CHARSET") {
                 throw EReadError("unsupported character set " + id);
             }
         }},
        {"Style",
         [](TFont& f, const TDefinitionValue& v) { f.Style = v.AsNamedSet(styles, "font style"); }},
    };
    auto it = properties.find(property);
    if (it == properties.end()) {
        return false;
    }
    // An EReadError from the setter passes to the caller, so false stands only for an unknown
    // property name, not for a bad value.
    it->second(font, value);
    return true;
}

} // namespace vcl
