#include "vcl/DefinitionIdentifiers.h"

#include <map>

namespace vcl {

TColor ColorFromIdentifier(const TDefinitionValue& value) {
    static const std::map<String, TColor> names = {
        {"clBlack", clBlack},           {"clGreen", clGreen},
        {"clOlive", clOlive},           {"clBlue", clBlue},
        {"clWhite", clWhite},           {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    };
    if (value.kind == TDefinitionValue::Kind::Integer)
        return static_cast<TColor>(value.AsInteger());
    auto it = names.find(value.AsIdentifier());
    if (it == names.end())
        throw EReadError("unknown colour " + value.text);
    return it->second;
}

TCursor CursorFromIdentifier(const TDefinitionValue& value) {
    const String& id = value.AsIdentifier();
    if (id == "crDefault")
        return TCursor::crDefault;
    if (id == "crHandPoint")
        return TCursor::crHandPoint;
    throw EReadError("unknown cursor " + id);
}

bool ReadFontProperty(TFont& font, const String& property, const TDefinitionValue& value) {
    if (property == "Name") {
        font.Name = value.AsString();
    } else if (property == "Height") {
        font.Height = value.AsInteger();
    } else if (property == "Color") {
        font.Color = ColorFromIdentifier(value);
    } else if (property == "Charset") {
        // Texts are Unicode here; the character set only names the code page they came from.
        const String& id = value.AsIdentifier();
        if (id != "DEFAULT_CHARSET" && id != "RUSSIAN_CHARSET")
            throw EReadError("unsupported character set " + id);
    } else if (property == "Style") {
        static const std::map<String, TFontStyle> styles = {
            {"fsBold", TFontStyle::fsBold},
            {"fsItalic", TFontStyle::fsItalic},
            {"fsUnderline", TFontStyle::fsUnderline},
            {"fsStrikeOut", TFontStyle::fsStrikeOut},
        };
        font.Style.clear();
        for (const String& item : value.AsSet()) {
            auto it = styles.find(item);
            if (it == styles.end())
                throw EReadError("unknown font style " + item);
            font.Style.insert(it->second);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace vcl
