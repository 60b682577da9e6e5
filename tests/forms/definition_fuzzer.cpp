// libFuzzer entry for the stored-definition reader. Any input must be read or refused with
// EReadError naming the file and a line of the input, never crash or recurse without bound. What is
// read must hold together: names present, lines inside the input, texts valid UTF-8 when the input
// is, values read back through their accessors unchanged, and the tree written out again as
// definition text must read back the same.
#include "vcl/Definition.h"
#include "vcl/DefinitionIdentifiers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vcl;

namespace {

const String kFile = "fuzz.dfm";

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "definition fuzzer: %s\n", what);
        std::abort();
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        unsigned least = 0;
        unsigned code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            least = 0x10000;
        } else {
            return false;
        }
        code = b & (0x3F >> extra);
        if (s.size() - i <= extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (c & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

struct Input {
    int lines;
    bool utf8;
};

void CheckLine(int line, const Input& in) {
    Check(line >= 1 && line <= in.lines, "line outside the input");
}

void CheckValue(const TDefinitionValue& v, const Input& in) {
    CheckLine(v.line, in);
    if (in.utf8) {
        Check(IsUtf8(v.text), "value text is not UTF-8");
    }
    // Each accessor gives the value unchanged or refuses it with the reader's own error.
    if (v.kind == TDefinitionValue::Kind::Integer) {
        try {
            Check(v.AsInteger() == v.integer, "AsInteger changed the number");
        } catch (const EReadError&) {
        }
    }
    try {
        const TColor colour = ColorFromIdentifier(v);
        Check(v.kind != TDefinitionValue::Kind::Integer || colour == v.integer,
              "a colour number changed");
    } catch (const EReadError&) {
    }
    for (const char* property : {"Name", "Height", "Color", "Charset", "Style"}) {
        try {
            TFont font;
            Check(ReadFontProperty(font, property, v), "a font property not known");
            Check(font.Style.size() <= v.items.size(), "more font styles than set members");
        } catch (const EReadError&) {
        }
    }
    for (const String& item : v.items) {
        Check(!item.empty(), "empty set member");
        if (in.utf8) {
            Check(IsUtf8(item), "set member is not UTF-8");
        }
    }
}

void CheckObject(const TDefinitionObject& obj, const Input& in, int depth, int parentLine) {
    Check(depth <= kMaxDefinitionDepth, "objects nested past the limit");
    Check(!obj.name.empty() && !obj.className.empty(), "object without a name or class");
    CheckLine(obj.line, in);
    Check(obj.line > parentLine, "object not below its parent");
    for (const auto& prop : obj.properties) {
        Check(!prop.name.empty(), "property without a name");
        Check(prop.value.line > obj.line, "property not below its object");
        CheckValue(prop.value, in);
    }
    for (const auto& child : obj.children) {
        CheckObject(child, in, depth + 1, obj.line);
    }
}

// Writes a string as quoted pieces, with #codes for the characters a quoted piece cannot hold.
void WriteString(String& out, const String& text) {
    bool quoted = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            if (quoted) {
                out += '\'';
            }
            quoted = false;
            out += '#' + std::to_string(byte);
            continue;
        }
        if (!quoted) {
            out += '\'';
        }
        quoted = true;
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    if (quoted || text.empty()) {
        out += text.empty() ? "''" : "'";
    }
}

void WriteObject(String& out, const TDefinitionObject& obj) {
    out += "object " + obj.name + ": " + obj.className + "\n";
    for (const auto& prop : obj.properties) {
        out += prop.name + " = ";
        const TDefinitionValue& v = prop.value;
        switch (v.kind) {
        case TDefinitionValue::Kind::Integer:
            out += std::to_string(v.integer);
            break;
        case TDefinitionValue::Kind::String:
            WriteString(out, v.text);
            break;
        case TDefinitionValue::Kind::Identifier:
            out += v.text;
            break;
        case TDefinitionValue::Kind::Set:
            out += '[';
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                out += (i ? ", " : "") + v.items[i];
            }
            out += ']';
            break;
        }
        out += '\n';
    }
    for (const auto& child : obj.children) {
        WriteObject(out, child);
    }
    out += "end\n";
}

bool Same(const TDefinitionObject& a, const TDefinitionObject& b) {
    if (a.name != b.name || a.className != b.className ||
        a.properties.size() != b.properties.size() || a.children.size() != b.children.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.properties.size(); ++i) {
        const auto& p = a.properties[i];
        const auto& q = b.properties[i];
        if (p.name != q.name || p.value.kind != q.value.kind ||
            p.value.integer != q.value.integer || p.value.text != q.value.text ||
            p.value.items != q.value.items) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        if (!Same(a.children[i], b.children[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Input in{1, IsUtf8(text)};
    for (const char c : text) {
        in.lines += c == '\n';
    }

    TDefinitionObject root;
    try {
        root = ParseDefinition(text, kFile);
    } catch (const EReadError& e) {
        Check(e.FileName() == kFile, "error without the file name");
        // The end of the input may be reported on the line after a final newline.
        CheckLine(e.Line(), in);
        Check(!e.Reason().empty(), "error without a reason");
        // what() ends at a NUL byte that the reason may quote from the input.
        const String message = kFile + ":" + std::to_string(e.Line()) + ": " + e.Reason();
        Check(std::string_view(e.what()) == message.c_str(),
              "error message other than file:line: reason");
        return 0;
    }
    CheckObject(root, in, 1, 0);

    String written;
    WriteObject(written, root);
    try {
        Check(Same(root, ParseDefinition(written, kFile)), "written out, read back different");
    } catch (const EReadError& e) {
        std::fprintf(stderr, "%s\n--- written ---\n%s", e.what(), written.c_str());
        Check(false, "written out, could not be read back");
    }
    return 0;
}
