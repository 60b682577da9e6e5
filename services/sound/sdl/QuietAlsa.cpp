#include "services/sound/sdl/QuietAlsa.h"

#include <dlfcn.h>

namespace vcl::services {
namespace {

// The handler type of snd_lib_error_set_handler, declared here so the module needs no ALSA
// headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void QuietAlsa() {
    // Kept loaded for the life of the process, so the handler stays in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;
    }
    if (auto set =
            reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&Silent);
    }
}

} // namespace vcl::services
