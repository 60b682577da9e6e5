#include "services/sound/PulseLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace vcl::services {
namespace {

std::unique_ptr<PulseLibrary> Load() {
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto pulse = std::make_unique<PulseLibrary>();
    bool complete = true;
#define TONELLA_PULSE_RESOLVE(name)                                                                \
    pulse->name = reinterpret_cast<decltype(pulse->name)>(dlsym(library, #name));                  \
    complete = complete && pulse->name != nullptr;
    TONELLA_PULSE_FUNCTIONS(TONELLA_PULSE_RESOLVE)
#undef TONELLA_PULSE_RESOLVE
    // The library stays loaded: its threads and the server's shared memory live in it.
    return complete ? std::move(pulse) : nullptr;
}

} // namespace

const PulseLibrary* PulseLibrary::Get() {
    // Never freed: outputs that outlive any other static object of the program (the sound
    // service's, say) still reach the library while they close.
    static const PulseLibrary* const pulse = Load().release();
    return pulse;
}

} // namespace vcl::services
