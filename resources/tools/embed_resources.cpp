// Build tool: reads the module's resource list (resource-script syntax: `LANGUAGE`
// statements and `NAME TYPE "file"` lines) and writes a C++ source holding every listed
// file, a lookup table and the module handle the program finds its resources through.
//
// usage: embed_resources LIST OUTPUT.cpp SEARCH_DIR...
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name; // upper case, or a number
    std::string type;
    unsigned language;
    std::string file;
};

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
    std::cerr << where << ": " << why << "\n";
    std::exit(1);
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

unsigned LanguagePart(const std::string& word, const std::string& where) {
    static const std::map<std::string, unsigned> names = {
        {"LANG_NEUTRAL", 0x00}, {"LANG_RUSSIAN", 0x19}, {"LANG_ENGLISH", 0x09},
        {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1},
    };
    if (auto it = names.find(word); it != names.end())
        return it->second;
    try {
        return static_cast<unsigned>(std::stoul(word, nullptr, 0));
    } catch (...) {
        Fail(where, "unknown language " + word);
    }
}

// Predefined types become their numbers; any other type is a name.
std::string TypeId(const std::string& type) {
    static const std::map<std::string, std::string> ids = {
        {"ICON", "3"}, {"RCDATA", "10"}, {"GROUP_ICON", "14"}, {"VERSIONINFO", "16"}};
    auto it = ids.find(type);
    return it == ids.end() ? type : it->second;
}

std::vector<Entry> ReadList(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        Fail(path, "cannot open");
    std::vector<Entry> entries;
    unsigned language = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        if (auto c = line.find("//"); c != std::string::npos)
            line.erase(c);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        if (first == "LANGUAGE") {
            std::string rest;
            std::getline(words, rest);
            auto comma = rest.find(',');
            if (comma == std::string::npos)
                Fail(where, "LANGUAGE needs a primary and a sub language");
            auto trim = [](std::string s) {
                s.erase(0, s.find_first_not_of(" \t"));
                s.erase(s.find_last_not_of(" \t\r") + 1);
                return s;
            };
            language = LanguagePart(trim(rest.substr(0, comma)), where) |
                       LanguagePart(trim(rest.substr(comma + 1)), where) << 10;
            continue;
        }
        Entry e{Upper(first), "", language, ""};
        std::string file;
        if (!(words >> e.type >> std::quoted(file)))
            Fail(where, "expected NAME TYPE \"file\"");
        e.type = TypeId(Upper(e.type));
        e.file = file;
        entries.push_back(e);
    }
    return entries;
}

std::string FindFile(const std::string& file, const std::vector<std::string>& dirs) {
    for (const auto& dir : dirs) {
        std::string path = dir + "/" + file;
        if (std::ifstream(path))
            return path;
    }
    Fail(file, "not found in any search folder");
}

std::string IdLiteral(const std::string& id) {
    return IsNumber(id) ? "{nullptr, " + id + "}" : "{\"" + id + "\", 0}";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: embed_resources LIST OUTPUT.cpp SEARCH_DIR...\n";
        return 2;
    }
    std::vector<std::string> dirs(argv + 3, argv + argc);
    std::vector<Entry> entries = ReadList(argv[1]);

    std::vector<std::size_t> sizes;
    std::ostringstream out;
    out << "// Generated from " << argv[1] << " by embed_resources. Do not edit.\n"
        << "#include \"vcl/WinTypes.h\"\n#include \"vcl/linux/ModuleResources.h\"\n\n"
        << "namespace {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::ifstream in(FindFile(entries[i].file, dirs), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out << "const unsigned char kData" << i << "[] = {";
        for (std::size_t b = 0; b < bytes.size(); ++b)
            out << (b % 24 == 0 ? "\n" : "")
                << static_cast<unsigned>(static_cast<unsigned char>(bytes[b])) << ",";
        out << "0};\n"; // a trailing zero keeps empty files valid and text files terminated
        sizes.push_back(bytes.size());
    }
    out << "const vcl::services::ResourceEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        out << "    {" << IdLiteral(e.type) << ", " << IdLiteral(e.name) << ", " << e.language
            << ", kData" << i << ", " << sizes[i] << ", \"" << e.file << "\"},\n";
    }
    out << "};\n"
        << "const vcl::services::Module kModule = {kEntries, " << entries.size() << "};\n"
        << "} // namespace\n\n"
        << "HINSTANCE HInstance = "
           "reinterpret_cast<HINSTANCE>(const_cast<vcl::services::Module*>(&kModule));\n";

    std::string text = out.str();
    std::ifstream old(argv[2]);
    std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (previous != text)
        std::ofstream(argv[2]) << text;
    return 0;
}
