/*
 * Parses the text form of a stored definition into a tree of objects, properties and typed values.
 * ParseRoot reads one outermost object; ParseObject calls itself for nested objects and
 * ParseProperty for the other lines, and ParseValue picks the kind of value from its first
 * character. These methods share one read position and one line counter, and the first error ends
 * the parse with an exception naming file and line. The As... accessors run later, when a property
 * is applied, and check that a value has the kind its reader wants.
 */
#include "vcl/Definition.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace vcl {

namespace {

[[noreturn]] void Fail(const String& file, int line, const String& why) {
    throw EReadError(file, line, why);
}

const char* KindName(TDefinitionValue::Kind k) {
    switch (k) {
    case TDefinitionValue::Kind::Integer:
        return "a number";
    case TDefinitionValue::Kind::String:
        return "a string";
    case TDefinitionValue::Kind::Identifier:
        return "an identifier";
    case TDefinitionValue::Kind::Set:
        return "a set";
    }
    // Reached for a kind outside the enumerators, so the message still has a noun.
    return "a value";
}

// Attaches no file or line, unlike Fail: a value carries its line but not its file.
[[noreturn]] void WrongKind(const TDefinitionValue& v, const char* wanted) {
    throw EReadError(String("expected ") + wanted + ", found " + KindName(v.kind));
}

// Encodes one code point in one to four bytes: 0x41F gives D0 9F. Surrogates must be joined or
// rejected beforehand, since the three-byte branch would encode them as they are.
void AppendUtf8(String& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(long long code) {
    return code >= 0xD800 && code <= 0xDBFF;
}
bool IsLowSurrogate(long long code) {
    return code >= 0xDC00 && code <= 0xDFFF;
}

bool IsIdentStart(char c) {
    // The cast matters: bytes from 0x80 up may be negative as char, and isalpha is undefined for
    // those.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Recursive descent over a view of the text. Both the text and the file name are held by reference
// and must outlive the parser. SkipBlank alone steps over line feeds and counts them, so line_
// stays right as long as no other method consumes one.
class Parser {
public:
    Parser(std::string_view text, const String& file) : text_(text), file_(file) {}

    TDefinitionObject ParseRoot() {
        SkipBlank();
        if (AtEnd()) {
            Fail(file_, line_, "empty definition");
        }
        TDefinitionObject root = ParseObject(1);
        SkipBlank();
        if (!AtEnd()) {
            Fail(file_, line_, "text after the final 'end'");
        }
        return root;
    }

private:
    // Objects are the only construct that nests; depth counts the outermost as 1.
    TDefinitionObject ParseObject(int depth) {
        TDefinitionObject obj;
        obj.line = line_;
        // Checked before anything is read, which bounds the recursion on deeply nested input.
        if (depth > kMaxDefinitionDepth) {
            Fail(file_, obj.line,
                 "objects nested deeper than " + std::to_string(kMaxDefinitionDepth) + " levels");
        }
        if (Word() != "object") {
            Fail(file_, obj.line, "expected 'object'");
        }
        SkipSpaces();
        obj.name = Word();
        if (obj.name.empty()) {
            Fail(file_, line_, "expected a component name");
        }
        SkipSpaces();
        if (!Eat(':')) {
            Fail(file_, line_, "expected ':' after the component name");
        }
        SkipSpaces();
        obj.className = Word();
        if (obj.className.empty()) {
            Fail(file_, line_, "expected a class name");
        }
        EndOfLine();
        for (;;) {
            SkipBlank();
            if (AtEnd()) {
                Fail(file_, line_, "missing 'end' for " + obj.name);
            }
            // Looks one word ahead. A property name may have dots, so the position is put back and
            // DottedName reads it again from the start. Word cannot cross a line end, so line_
            // needs no restoring.
            std::size_t save = pos_;
            String word = Word();
            if (word == "end") {
                EndOfLine();
                return obj;
            }
            pos_ = save;
            if (word == "object") {
                obj.children.push_back(ParseObject(depth + 1));
                continue;
            }
            obj.properties.push_back(ParseProperty());
        }
    }

    TDefinitionProperty ParseProperty() {
        TDefinitionProperty prop;
        // Taken before the value is read, because a string continued with '+' moves line_ on.
        // Errors and the stored value then point to the line where the property starts.
        int line = line_;
        prop.name = DottedName();
        if (prop.name.empty()) {
            Fail(file_, line, "expected a property name");
        }
        SkipSpaces();
        if (!Eat('=')) {
            Fail(file_, line, "expected '=' after " + prop.name);
        }
        SkipSpaces();
        prop.value = ParseValue();
        prop.value.line = line;
        EndOfLine();
        return prop;
    }

    TDefinitionValue ParseValue() {
        TDefinitionValue v;
        char c = Peek();
        if (c == '\'' || c == '#') {
            v.kind = TDefinitionValue::Kind::String;
            v.text = StringLiteral();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = TDefinitionValue::Kind::Integer;
            v.integer = Number();
        } else if (c == '[') {
            v.kind = TDefinitionValue::Kind::Set;
            ++pos_;
            SkipSpaces();
            // [a, b] gives the items a and b, and [] gives none. SkipSpaces stops at a line end,
            // so a set has to close on the line where it opens.
            while (!Eat(']')) {
                String item = Word();
                if (item.empty()) {
                    Fail(file_, line_, "malformed set");
                }
                v.items.push_back(item);
                SkipSpaces();
                if (Eat(',')) {
                    SkipSpaces();
                } else if (Peek() != ']') {
                    Fail(file_, line_, "malformed set");
                }
            }
        } else if (IsIdentStart(c)) {
            v.kind = TDefinitionValue::Kind::Identifier;
            v.text = DottedName();
        } else {
            Fail(file_, line_, "unsupported value");
        }
        return v;
    }

    // 'text' and #code pieces joined together; '' stands for one quote; a line may end
    // with '+' to continue the string on the next line. Codes are UTF-16 units: a character
    // past U+FFFF is a high and a low surrogate in two adjacent codes, perhaps split by '+'.
    String StringLiteral() {
        String out;
        long long high = 0; // a high surrogate waiting for its low half
        int highLine = 0;
        for (;;) {
            // After a high surrogate just another # code may follow. Checking at the top of each
            // round also catches a quoted piece or the end of the string.
            if (high && Peek() != '#') {
                Fail(file_, highLine, "unpaired surrogate #" + std::to_string(high));
            }
            if (Eat('\'')) {
                for (;;) {
                    if (AtEnd() || Peek() == '\n') {
                        Fail(file_, line_, "unterminated string");
                    }
                    char c = text_[pos_++];
                    if (c == '\'') {
                        // A second quote right after the first is text, so 'it''s' reads as it's;
                        // a single one closes the piece.
                        if (Eat('\'')) {
                            out += '\'';
                        } else {
                            break;
                        }
                    } else {
                        out += c;
                    }
                }
            } else if (Eat('#')) {
                long long code = Number();
                // Number accepts a minus sign and large values, so the range of a 16-bit unit is
                // enforced here.
                if (code < 0 || code > 0xFFFF) {
                    Fail(file_, line_, "bad character code");
                }
                if (high && IsLowSurrogate(code)) {
                    // Each half carries ten bits. For #55357#56832 (0xD83D, 0xDE00) the sum is
                    // 0x10000 + 0xF400 + 0x200 = 0x1F600, stored as one four-byte character.
                    AppendUtf8(out, static_cast<unsigned>(0x10000 + ((high - 0xD800) << 10) +
                                                          (code - 0xDC00)));
                    high = 0;
                } else if (high || IsLowSurrogate(code)) {
                    Fail(file_, high ? highLine : line_,
                         "unpaired surrogate #" + std::to_string(high ? high : code));
                } else if (IsHighSurrogate(code)) {
                    high = code;
                    // The low half may stand on a later line, so the line is kept for the error
                    // message.
                    highLine = line_;
                } else {
                    AppendUtf8(out, static_cast<unsigned>(code));
                }
            } else {
                break;
            }
            // Pieces separated by spaces on one line are joined as well; '+' is needed to go on to
            // the next line.
            SkipSpaces();
            if (Eat('+')) {
                // Steps over the line end and counts it. A piece must follow, so a dangling '+' is
                // an error.
                SkipBlank();
                if (Peek() != '\'' && Peek() != '#') {
                    Fail(file_, line_, "expected a string after '+'");
                }
            }
        }
        return out;
    }

    long long Number() {
        std::size_t start = pos_;
        if (Peek() == '-') {
            ++pos_;
        }
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) {
            ++pos_;
        }
        long long value = 0;
        // Checks what the scan let through: a lone '-' or no digits at all is invalid, and a value
        // too large for long long is out of range. Each is reported as malformed.
        auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (ec != std::errc() || ptr != text_.data() + pos_) {
            Fail(file_, line_, "malformed number");
        }
        return value;
    }

    // Returns an empty string and does not move when no identifier starts here; callers test for
    // that to report what they expected.
    String Word() {
        std::size_t start = pos_;
        if (!AtEnd() && IsIdentStart(Peek())) {
            while (!AtEnd() && IsIdentChar(Peek())) {
                ++pos_;
            }
        }
        return String(text_.substr(start, pos_ - start));
    }

    // Reads names such as Font.Height whole. A dot must be followed by another word, so "Font."
    // fails, while a missing first word gives an empty name.
    String DottedName() {
        String name = Word();
        while (!name.empty() && Peek() == '.') {
            ++pos_;
            String part = Word();
            if (part.empty()) {
                Fail(file_, line_, "malformed name");
            }
            name += "." + part;
        }
        return name;
    }

    // Leaves the line feed itself unread, for SkipBlank to count.
    void EndOfLine() {
        SkipSpaces();
        if (!AtEnd() && Peek() != '\n') {
            Fail(file_, line_, "unexpected text '" + String(1, Peek()) + "'");
        }
    }

    void SkipSpaces() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) {
            ++pos_;
        }
    }
    void SkipBlank() {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) {
            if (Peek() == '\n') {
                ++line_;
            }
            ++pos_;
        }
    }
    bool Eat(char c) {
        if (!AtEnd() && Peek() == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Gives '\0' at the end of the text, so callers can compare the next character without
    // checking AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool AtEnd() const { return pos_ >= text_.size(); }

    std::string_view text_;
    const String& file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

int TDefinitionValue::AsInteger() const {
    if (kind != Kind::Integer) {
        WrongKind(*this, "a number");
    }
    // The parser keeps numbers as long long, so 2147483648 parses but is refused here instead of
    // wrapping when narrowed.
    if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max()) {
        throw EReadError("number " + std::to_string(integer) + " out of range");
    }
    return static_cast<int>(integer);
}

// The result refers into this value and is valid only as long as the value is; AsIdentifier and
// AsSet work the same way.
const String& TDefinitionValue::AsString() const {
    if (kind != Kind::String) {
        WrongKind(*this, "a string");
    }
    return text;
}

const String& TDefinitionValue::AsIdentifier() const {
    if (kind != Kind::Identifier) {
        WrongKind(*this, "an identifier");
    }
    return text;
}

bool TDefinitionValue::AsBoolean() const {
    const String& id = AsIdentifier();
    // The spelling must match exactly: "true" or "TRUE" is an error.
    if (id == "True") {
        return true;
    }
    if (id == "False") {
        return false;
    }
    throw EReadError("expected True or False, found " + id);
}

const std::vector<String>& TDefinitionValue::AsSet() const {
    if (kind != Kind::Set) {
        WrongKind(*this, "a set");
    }
    return items;
}

TDefinitionObject ParseDefinition(std::string_view text, const String& fileName) {
    return Parser(text, fileName).ParseRoot();
}

} // namespace vcl
