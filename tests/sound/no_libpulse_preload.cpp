// Preloaded into a process, makes loading libpulse by name fail, as on a machine where the
// library is not installed. Anything else loads as usual, libraries that bring libpulse in as
// a dependency of their own included.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
    using Dlopen = void* (*)(const char*, int);
    static const auto next = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strcmp(file, "libpulse.so.0") == 0) {
        return nullptr;
    }
    return next(file, mode);
}
