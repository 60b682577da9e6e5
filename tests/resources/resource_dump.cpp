// Writes resources of the module it is linked with to files, found through the resource
// functions as the program finds them, so that a test can read them with a reader of its own.
//
// usage: resource_dump OUTPUT_DIR TYPE:NAME:LANGUAGE...
//   TYPE and NAME are numbers or names; LANGUAGE is a number. Each resource goes to
//   OUTPUT_DIR/TYPE_NAME_LANGUAGE.bin. Ends with 1 when a resource is not found.
#include "vcl/Resources.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool IsNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A number travels in the pointer itself, as MAKEINTRESOURCE makes it.
LPCSTR Id(const std::string& s) {
    return IsNumber(s) ? MAKEINTRESOURCEA(static_cast<WORD>(std::stoul(s))) : s.c_str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resource_dump OUTPUT_DIR TYPE:NAME:LANGUAGE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::string wanted = argv[i];
        std::size_t a = wanted.find(':');
        std::size_t b = wanted.rfind(':');
        if (a == std::string::npos || a == b) {
            std::fprintf(stderr, "bad resource %s\n", argv[i]);
            return 2;
        }
        std::string type = wanted.substr(0, a);
        std::string name = wanted.substr(a + 1, b - a - 1);
        WORD language = static_cast<WORD>(std::stoul(wanted.substr(b + 1), nullptr, 0));
        HRSRC res = FindResourceExA(HInstance, Id(type), Id(name), language);
        if (!res) {
            std::fprintf(stderr, "not found: %s\n", argv[i]);
            status = 1;
            continue;
        }
        const char* data = static_cast<const char*>(LockResource(LoadResource(HInstance, res)));
        std::string path = std::string(argv[1]) + "/" + type + "_" + name + "_" +
                           std::to_string(language) + ".bin";
        std::ofstream out(path, std::ios::binary);
        out.write(data, SizeofResource(HInstance, res));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
