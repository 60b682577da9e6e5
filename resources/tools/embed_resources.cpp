// Build tool: reads the module's resource list, written in the resource compiler's syntax, and
// writes a C++ source holding every resource with the bytes the resource compiler gives it, a
// lookup table and the module handle the program finds its resources through.
//
// What the list may hold:
//   LANGUAGE primary, sub            the language of the statements that follow
//   NAME TYPE "file"                 a file as it stands (TYPE a name, RCDATA or RT_MANIFEST)
//   NAME ICON "file.ico"             each image of the icon file as an icon resource, numbered
//                                    from 1 on, and a group icon NAME listing them
//   NAME RCDATA { items }            strings ("..." as written, L"..." as UTF-16) and numbers
//                                    (a WORD each, a DWORD with the suffix L)
//   ID VERSIONINFO fixed-info { BLOCK "..." { VALUE "key", "text" or numbers ... } ... }
// BEGIN and END stand for braces; comments and preprocessor lines (#include, #pragma) are
// skipped. Narrow strings are UTF-8 (the list carries #pragma code_page(65001) for the
// resource compiler); the version block stores its strings as UTF-16.
//
// usage: embed_resources LIST OUTPUT.cpp SEARCH_DIR...
#include "little_endian.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Entry {
    std::string type; // a number, or a name in upper case
    std::string name;
    unsigned language;
    std::string bytes;
    std::string origin;
};

constexpr std::uint32_t kMaxWord = 0xFFFF;
constexpr std::uint32_t kMaxDword = 0xFFFFFFFF;
// Real version blocks nest three deep; this bounds the reader's recursion.
constexpr int kMostVersionDepth = 32;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
    std::cerr << where << ": " << why << "\n";
    std::exit(1);
}

// The whole of a file that must be a regular file; a folder or a read error ends the run with
// a message rather than an exception.
std::string ReadWhole(const std::string& path, const std::string& where) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        Fail(where, path + " is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(where, "cannot open " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad() || bytes.bad()) {
        Fail(where, "cannot read " + path);
    }
    return bytes.str();
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string Upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Predefined types become their numbers; any other type is a name.
std::string TypeId(const std::string& type) {
    static const std::map<std::string, std::string> ids = {{"ICON", "3"},
                                                           {"RCDATA", "10"},
                                                           {"GROUP_ICON", "14"},
                                                           {"VERSIONINFO", "16"},
                                                           {"RT_MANIFEST", "24"}};
    auto it = ids.find(type);
    return it == ids.end() ? type : it->second;
}

unsigned Get16(const std::string& in, std::size_t at) {
    return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

std::uint32_t Get32(const std::string& in, std::size_t at) {
    return Get16(in, at) | static_cast<std::uint32_t>(Get16(in, at + 2)) << 16;
}

void PutUtf16(std::string& out, const std::u16string& text) {
    for (char16_t c : text) {
        Put16(out, c);
    }
}

// ---- Reading the list -------------------------------------------------------------------

struct Token {
    enum Kind { kWord, kNumber, kString, kWideString, kPunct, kEnd } kind;
    std::string text;       // word, punctuation, or a narrow string's bytes
    std::u16string wide;    // a string's characters
    std::uint32_t value{0}; // a number's value
    bool isLong{false};     // a number with the suffix L
    int line{0};
};

class Lexer {
public:
    Lexer(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

    std::string Where(int line) const { return path_ + ":" + std::to_string(line); }

    Token Next() {
        SkipSpace();
        Token t{Token::kEnd, "", u"", 0, false, line_};
        if (pos_ >= text_.size()) {
            return t;
        }
        char c = text_[pos_];
        if (c == '"' || ((c == 'L' || c == 'l') && Peek(1) == '"')) {
            bool wide = c != '"';
            pos_ += wide ? 2 : 1;
            t.kind = wide ? Token::kWideString : Token::kString;
            ReadString(t, wide);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = pos_;
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) {
                ++pos_;
            }
            std::string digits = text_.substr(start, pos_ - start);
            if (digits.back() == 'L' || digits.back() == 'l') {
                t.isLong = true;
                digits.pop_back();
            }
            std::size_t used = 0;
            unsigned long long value = 0;
            try {
                value = std::stoull(digits, &used, 0);
            } catch (const std::out_of_range&) {
                used = digits.size();
                value = kMaxDword + 1ULL;
            } catch (const std::invalid_argument&) {
                used = 0;
            }
            if (used != digits.size()) {
                Fail(Where(line_), "bad number " + digits);
            }
            if (value > kMaxDword) {
                Fail(Where(line_), "number " + digits + " does not fit in 32 bits");
            }
            t.value = static_cast<std::uint32_t>(value);
            t.kind = Token::kNumber;
            t.text = digits;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
                ++pos_;
            }
            t.kind = Token::kWord;
            t.text = text_.substr(start, pos_ - start);
        } else if (c == '{' || c == '}' || c == ',') {
            ++pos_;
            t.kind = Token::kPunct;
            t.text = std::string(1, c);
        } else {
            Fail(Where(line_), std::string("unexpected '") + c + "'");
        }
        // BEGIN and END are the braces in words.
        if (t.kind == Token::kWord && (t.text == "BEGIN" || t.text == "END")) {
            t.kind = Token::kPunct;
            t.text = t.text == "BEGIN" ? "{" : "}";
        }
        return t;
    }

private:
    char Peek(std::size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void SkipSpace() {
        bool lineStart = pos_ == 0 || text_[pos_ - 1] == '\n';
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '#' && lineStart) {
                // A preprocessor line, for the resource compiler's preprocessor.
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (c == '/' && Peek(1) == '*') {
                std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) {
                    Fail(Where(line_), "unterminated comment");
                }
                for (; pos_ < end + 2; ++pos_) {
                    line_ += text_[pos_] == '\n';
                }
            } else {
                return;
            }
        }
    }

    // One UTF-8 sequence of the list as a code point.
    char32_t DecodeUtf8() {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Peek(i)); };
        unsigned char b = byte(0);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) {
            Fail(Where(line_), "the list is not UTF-8");
        }
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((byte(i) & 0xC0) != 0x80) {
                Fail(Where(line_), "the list is not UTF-8");
            }
            cp = cp << 6 | (byte(i) & 0x3F);
        }
        pos_ += 1 + extra;
        return cp;
    }

    void ReadString(Token& t, bool wide) {
        auto add = [&](char32_t cp, std::string raw) {
            t.text += raw;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                t.wide += static_cast<char16_t>(0xD800 + (cp >> 10));
                t.wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                t.wide += static_cast<char16_t>(cp);
            }
        };
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                Fail(Where(line_), "unterminated string");
            }
            char c = text_[pos_];
            if (c == '"') {
                if (Peek(1) != '"') {
                    ++pos_;
                    return;
                }
                pos_ += 2; // a doubled quote stands for one
                add('"', "\"");
            } else if (c == '\\') {
                char e = Peek(1);
                pos_ += 2;
                static const std::map<char, char> simple = {{'n', '\n'}, {'r', '\r'},  {'t', '\t'},
                                                            {'a', '\a'}, {'\\', '\\'}, {'"', '"'}};
                if (auto it = simple.find(e); it != simple.end()) {
                    add(static_cast<unsigned char>(it->second), std::string(1, it->second));
                } else if (e >= '0' && e <= '7') {
                    unsigned v = e - '0';
                    for (int i = 0; i < 2 && Peek(0) >= '0' && Peek(0) <= '7'; ++i) {
                        v = v * 8 + (text_[pos_++] - '0');
                    }
                    add(v, std::string(1, static_cast<char>(v)));
                } else if (e == 'x' || e == 'X') {
                    unsigned v = 0;
                    int digits = 0;
                    for (; digits < (wide ? 4 : 2) &&
                           std::isxdigit(static_cast<unsigned char>(Peek(0)));
                         ++digits) {
                        v = v * 16 + std::stoul(std::string(1, text_[pos_++]), nullptr, 16);
                    }
                    if (digits == 0) {
                        Fail(Where(line_), "\\x needs hexadecimal digits");
                    }
                    add(v, std::string(1, static_cast<char>(v)));
                } else {
                    Fail(Where(line_), std::string("unknown escape \\") + e);
                }
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                // The resource compiler does not read UTF-8 into wide strings: such text
                // must be written with \x escapes there, so it is refused here too.
                if (wide) {
                    Fail(Where(line_), "write characters beyond ASCII in L\"...\" as \\x escapes");
                }
                std::size_t start = pos_;
                char32_t cp = DecodeUtf8();
                add(cp, text_.substr(start, pos_ - start));
            } else {
                ++pos_;
                add(static_cast<unsigned char>(c), std::string(1, c));
            }
        }
    }

    std::string path_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

unsigned LanguagePart(const Token& word, const std::string& where) {
    static const std::map<std::string, unsigned> names = {
        {"LANG_NEUTRAL", 0x00}, {"LANG_RUSSIAN", 0x19}, {"LANG_ENGLISH", 0x09},
        {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1},
    };
    if (word.kind == Token::kNumber) {
        return word.value;
    }
    if (auto it = names.find(word.text); it != names.end()) {
        return it->second;
    }
    Fail(where, "unknown language " + word.text);
}

// A node of the version block: a key with a text value, a value of WORDs, or children.
struct VersionNode {
    std::u16string key;
    bool isText = false;
    std::u16string text;
    std::vector<std::uint16_t> words;
    std::vector<VersionNode> children;
};

class ListReader {
public:
    ListReader(const std::string& path, std::string text, std::vector<std::string> dirs)
        : lex_(path, std::move(text)), dirs_(std::move(dirs)) {
        Advance();
    }

    std::vector<Entry> Read() {
        while (tok_.kind != Token::kEnd) {
            Token first = Take();
            if (first.kind == Token::kWord && first.text == "LANGUAGE") {
                Token primary = Take();
                Expect(",");
                Token sub = Take();
                language_ = LanguagePart(primary, Where(primary)) | LanguagePart(sub, Where(sub))
                                                                        << 10;
                continue;
            }
            if (first.kind != Token::kWord && first.kind != Token::kNumber) {
                Fail(Where(first), "expected a resource name");
            }
            std::string name =
                first.kind == Token::kNumber ? std::to_string(first.value) : Upper(first.text);
            Token type = Take();
            if (type.kind != Token::kWord) {
                Fail(Where(type), "expected a resource type after " + name);
            }
            std::string typeName = Upper(type.text);
            if (typeName == "VERSIONINFO") {
                VersionInfo(name, type);
            } else if (typeName == "ICON") {
                Icon(name);
            } else if (typeName == "RCDATA" && IsPunct("{")) {
                DataBlock(name, type);
            } else {
                File(name, TypeId(typeName));
            }
        }
        return entries_;
    }

private:
    std::string Where(const Token& t) const { return lex_.Where(t.line); }

    void Advance() { tok_ = lex_.Next(); }

    Token Take() {
        Token t = tok_;
        if (t.kind == Token::kEnd) {
            Fail(Where(t), "unexpected end of the list");
        }
        Advance();
        return t;
    }

    bool IsPunct(const char* p) const { return tok_.kind == Token::kPunct && tok_.text == p; }

    void Expect(const char* p) {
        if (!IsPunct(p)) {
            Fail(Where(tok_), std::string("expected '") + p + "'");
        }
        Advance();
    }

    Token TakeString() {
        Token t = Take();
        if (t.kind != Token::kString && t.kind != Token::kWideString) {
            Fail(Where(t), "expected a string");
        }
        return t;
    }

    std::string FindFile(const std::string& file) const {
        for (const auto& dir : dirs_) {
            std::string path = dir + "/" + file;
            if (std::ifstream(path)) {
                return path;
            }
        }
        Fail(file, "not found in any search folder");
    }

    std::string ReadFile(const std::string& file, const Token& listedAt) const {
        return ReadWhole(FindFile(file), Where(listedAt));
    }

    // A number written without the suffix L is a WORD.
    std::uint16_t Word(const Token& number) const {
        if (number.value > kMaxWord) {
            Fail(Where(number), "number " + number.text + " does not fit in a WORD (16 bits); " +
                                    "write " + number.text + "L for a DWORD");
        }
        return static_cast<std::uint16_t>(number.value);
    }

    void Add(const std::string& type, const std::string& name, std::string bytes,
             const std::string& origin) {
        for (const Entry& e : entries_) {
            if (e.type == type && e.name == name && e.language == language_) {
                Fail(origin, "resource " + name + " of type " + type + " is given twice");
            }
        }
        entries_.push_back({type, name, language_, std::move(bytes), origin});
    }

    void File(const std::string& name, const std::string& type) {
        Token file = TakeString();
        Add(type, name, ReadFile(file.text, file), file.text);
    }

    // An icon file becomes one icon resource per image and a group icon resource that lists
    // them: its directory with each image's offset replaced by the image's resource number.
    void Icon(const std::string& name) {
        Token file = TakeString();
        std::string ico = ReadFile(file.text, file);
        if (ico.size() < 6 || Get16(ico, 0) != 0 || Get16(ico, 2) != 1) {
            Fail(file.text, "not an icon file");
        }
        unsigned count = Get16(ico, 4);
        if (ico.size() < 6 + 16 * count) {
            Fail(file.text, "the icon file's directory is cut short");
        }
        std::string group;
        Put16(group, 0);
        Put16(group, 1);
        Put16(group, count);
        for (unsigned i = 0; i < count; ++i) {
            std::size_t at = 6 + 16 * i;
            std::uint32_t size = Get32(ico, at + 8);
            std::uint32_t offset = Get32(ico, at + 12);
            if (offset > ico.size() || size > ico.size() - offset) {
                Fail(file.text, "an image lies outside the icon file");
            }
            unsigned number = ++iconCount_;
            Add(TypeId("ICON"), std::to_string(number), ico.substr(offset, size), file.text);
            group += ico.substr(at, 12); // size, colours, planes, bits and bytes
            Put16(group, number);
        }
        Add(TypeId("GROUP_ICON"), name, group, file.text);
    }

    void DataBlock(const std::string& name, const Token& type) {
        Expect("{");
        std::string bytes;
        while (!IsPunct("}")) {
            Token item = Take();
            if (item.kind == Token::kString) {
                bytes += item.text;
            } else if (item.kind == Token::kWideString) {
                PutUtf16(bytes, item.wide);
            } else if (item.kind == Token::kNumber) {
                if (item.isLong) {
                    Put32(bytes, item.value);
                } else {
                    Put16(bytes, Word(item));
                }
            } else {
                Fail(Where(item), "expected a string or a number");
            }
            if (IsPunct(",")) {
                Advance();
            }
        }
        Expect("}");
        Add(TypeId("RCDATA"), name, bytes, Where(type));
    }

    void VersionInfo(const std::string& name, const Token& type) {
        std::map<std::string, std::vector<std::uint32_t>> fixed;
        while (tok_.kind == Token::kWord) {
            std::string statement = Take().text;
            std::vector<std::uint32_t>& values = fixed[statement];
            const bool words = statement == "FILEVERSION" || statement == "PRODUCTVERSION";
            for (;;) {
                Token v = Take();
                if (v.kind != Token::kNumber) {
                    Fail(Where(v), "expected a number in " + statement);
                }
                values.push_back(words ? Word(v) : v.value);
                if (!IsPunct(",")) {
                    break;
                }
                Advance();
            }
        }
        auto one = [&](const char* statement) -> std::uint32_t {
            auto it = fixed.find(statement);
            if (it == fixed.end()) {
                return 0;
            }
            if (it->second.size() != 1) {
                Fail(Where(type), std::string(statement) + " takes one number");
            }
            return it->second[0];
        };
        auto version = [&](const char* statement, int half) -> std::uint32_t {
            auto it = fixed.find(statement);
            if (it == fixed.end()) {
                return 0;
            }
            std::vector<std::uint32_t> v = it->second;
            if (v.size() > 4) {
                Fail(Where(type), std::string(statement) + " takes up to four numbers");
            }
            v.resize(4, 0);
            return (v[2 * half] & 0xFFFF) << 16 | (v[2 * half + 1] & 0xFFFF);
        };
        for (const auto& [statement, values] : fixed) {
            if (statement != "FILEVERSION" && statement != "PRODUCTVERSION" &&
                statement != "FILEFLAGSMASK" && statement != "FILEFLAGS" && statement != "FILEOS" &&
                statement != "FILETYPE" && statement != "FILESUBTYPE") {
                Fail(Where(type), "unknown statement " + statement);
            }
        }

        VersionNode root;
        root.key = u"VS_VERSION_INFO";
        root.children = VersionChildren(1);
        std::string fixedInfo;
        for (std::uint32_t v :
             {std::uint32_t{0xFEEF04BD}, std::uint32_t{0x00010000}, version("FILEVERSION", 0),
              version("FILEVERSION", 1), version("PRODUCTVERSION", 0), version("PRODUCTVERSION", 1),
              one("FILEFLAGSMASK"), one("FILEFLAGS"), one("FILEOS"), one("FILETYPE"),
              one("FILESUBTYPE"), std::uint32_t{0}, std::uint32_t{0}}) {
            Put32(fixedInfo, v);
        }
        std::string bytes;
        WriteVersionNode(bytes, root, 0, &fixedInfo);
        Add(TypeId("VERSIONINFO"), name, bytes, Where(type));
    }

    std::vector<VersionNode> VersionChildren(int depth) {
        std::vector<VersionNode> children;
        if (depth > kMostVersionDepth) {
            Fail(Where(tok_),
                 "version block nested more than " + std::to_string(kMostVersionDepth) + " deep");
        }
        Expect("{");
        while (!IsPunct("}")) {
            Token word = Take();
            VersionNode node;
            node.key = TakeString().wide;
            if (word.kind == Token::kWord && word.text == "BLOCK") {
                node.children = VersionChildren(depth + 1);
            } else if (word.kind == Token::kWord && word.text == "VALUE") {
                while (IsPunct(",")) {
                    Advance();
                    Token v = Take();
                    if (v.kind == Token::kString || v.kind == Token::kWideString) {
                        if (node.isText || !node.words.empty()) {
                            Fail(Where(v), "a value is one string or a list of numbers");
                        }
                        // The resource compiler ends a value's text at its first zero
                        // character.
                        node.isText = true;
                        node.text = v.wide.substr(0, v.wide.find(u'\0'));
                    } else if (v.kind == Token::kNumber && !node.isText) {
                        if (v.isLong) {
                            node.words.push_back(static_cast<std::uint16_t>(v.value));
                            node.words.push_back(static_cast<std::uint16_t>(v.value >> 16));
                        } else {
                            node.words.push_back(Word(v));
                        }
                    } else {
                        Fail(Where(v), "a value is one string or a list of numbers");
                    }
                }
            } else {
                Fail(Where(word), "expected BLOCK or VALUE");
            }
            children.push_back(std::move(node));
        }
        Expect("}");
        return children;
    }

    // Each node: its length, its value's length (characters with the terminating zero for
    // text, bytes otherwise), 1 for text or 0 for binary data, its key, then its value and
    // children, each starting on a 32-bit boundary. The length leaves out the padding after
    // the node's last byte.
    static void WriteVersionNode(std::string& out, const VersionNode& node, int depth,
                                 const std::string* fixedInfo) {
        auto align = [&out] {
            while (out.size() % 4) {
                out += '\0';
            }
        };
        std::size_t start = out.size();
        unsigned valueLength = 0;
        bool text = depth > 0 && (node.isText || node.words.empty());
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, text ? 1 : 0);
        PutUtf16(out, node.key);
        Put16(out, 0);
        align();
        if (fixedInfo) {
            out += *fixedInfo;
            valueLength = static_cast<unsigned>(fixedInfo->size());
        } else if (node.isText) {
            PutUtf16(out, node.text);
            Put16(out, 0);
            valueLength = static_cast<unsigned>(node.text.size() + 1);
        } else if (!node.words.empty()) {
            for (std::uint16_t w : node.words) {
                Put16(out, w);
            }
            valueLength = static_cast<unsigned>(2 * node.words.size());
        }
        for (const VersionNode& child : node.children) {
            align();
            WriteVersionNode(out, child, depth + 1, nullptr);
        }
        std::size_t length = out.size() - start;
        if (length > 0xFFFF) {
            Fail("VERSIONINFO", "the version block is too long");
        }
        out[start] = static_cast<char>(length & 0xFF);
        out[start + 1] = static_cast<char>(length >> 8);
        out[start + 2] = static_cast<char>(valueLength & 0xFF);
        out[start + 3] = static_cast<char>(valueLength >> 8);
    }

    Lexer lex_;
    std::vector<std::string> dirs_;
    Token tok_{Token::kEnd, "", u"", 0, false, 0};
    unsigned language_ = 0;
    unsigned iconCount_ = 0;
    std::vector<Entry> entries_;
};

std::string IdLiteral(const std::string& id) {
    return IsNumber(id) ? "{nullptr, " + id + "}" : "{\"" + id + "\", 0}";
}

// A string literal for the generated source.
std::string Quoted(const std::string& s) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20 || c >= 0x7F) {
            out << '\\' << std::oct << static_cast<unsigned>(c) / 64
                << static_cast<unsigned>(c) / 8 % 8 << static_cast<unsigned>(c) % 8 << std::dec;
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: embed_resources LIST OUTPUT.cpp SEARCH_DIR...\n";
        return 2;
    }
    std::string text = ReadWhole(argv[1], "embed_resources");
    std::vector<Entry> entries =
        ListReader(argv[1], std::move(text), std::vector<std::string>(argv + 3, argv + argc))
            .Read();

    std::ostringstream out;
    out << "// Generated from " << argv[1] << " by embed_resources. Do not edit.\n"
        << "#include \"vcl/WinTypes.h\"\n#include \"services/ModuleResources.h\"\n\n"
        << "namespace {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& bytes = entries[i].bytes;
        out << "const unsigned char kData" << i << "[] = {";
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            out << (b % 24 == 0 ? "\n" : "")
                << static_cast<unsigned>(static_cast<unsigned char>(bytes[b])) << ",";
        }
        out << "0};\n"; // a trailing zero keeps empty files valid and text files terminated
    }
    out << "const vcl::services::ResourceEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        out << "    {" << IdLiteral(e.type) << ", " << IdLiteral(e.name) << ", " << e.language
            << ", kData" << i << ", " << e.bytes.size() << ", " << Quoted(e.origin) << "},\n";
    }
    out << "};\n"
        << "const vcl::services::Module kModule = {kEntries, " << entries.size() << "};\n"
        << "} // namespace\n\n"
        << "HINSTANCE HInstance = "
           "reinterpret_cast<HINSTANCE>(const_cast<vcl::services::Module*>(&kModule));\n";

    std::string generated = out.str();
    std::ifstream old(argv[2]);
    std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (previous != generated) {
        std::ofstream(argv[2]) << generated;
    }
    return 0;
}
