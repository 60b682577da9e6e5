#include "services/sound/AudioOutput.h"
#include "services/sound/FallbackOutput.h"
#include "services/sound/PulseLibrary.h"
#include "services/sound/PulseOutput.h"

#include <array>

namespace vcl::services {
namespace {

constexpr std::array kDrivers = {
    AudioDriver{
        "pulse",
        [] { return PulseLibrary::Get() != nullptr; },
        [](OutputListener& listener) -> std::unique_ptr<AudioOutput> {
            return std::make_unique<PulseOutput>(listener);
        },
    },
    // Its device module is loaded on the output's own thread, so it is always worth a try.
    AudioDriver{
        "sdl",
        [] { return true; },
        [](OutputListener& listener) -> std::unique_ptr<AudioOutput> {
            return std::make_unique<FallbackOutput>(listener);
        },
    },
};

} // namespace

std::span<const AudioDriver> AudioDrivers() {
    return kDrivers;
}

} // namespace vcl::services
