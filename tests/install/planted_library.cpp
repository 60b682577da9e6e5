// A library planted in the folder the program is started from, under the name of one the
// program loads: once loaded, its constructor appends its own file name to the file that
// TONELLA_PLANTED_MARKER names.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::constructor]] void Planted() {
    const char* marker = std::getenv("TONELLA_PLANTED_MARKER");
    Dl_info self{};
    if (marker == nullptr || dladdr(reinterpret_cast<void*>(&Planted), &self) == 0) {
        return;
    }
    if (std::FILE* out = std::fopen(marker, "a")) {
        std::fprintf(out, "%s\n", self.dli_fname);
        std::fclose(out);
    }
}

} // namespace
