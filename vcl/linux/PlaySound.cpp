// PlaySoundA over the sound service: resource clips only, played asynchronously.
#include "vcl/MMSystem.h"
#include "vcl/Resources.h"
#include "vcl/linux/ModuleResources.h"
#include "vcl/linux/sound/SoundService.h"

#include <string_view>

namespace vcl::services {
namespace {

// The sound service warms up with the program: it opens its output and decodes the program's
// clips on a thread of its own while the window comes up, so that no press waits for them.
const bool kWarmingUp = [] {
    std::vector<std::span<const std::uint8_t>> clips;
    const Module& module = ProgramModule();
    for (const ResourceEntry& entry : std::span(module.entries, module.count)) {
        if (entry.type.name != nullptr && std::string_view(entry.type.name) == "WAVE") {
            clips.emplace_back(entry.data, entry.size);
        }
    }
    SoundService::Instance().WarmUp(std::move(clips));
    return true;
}();

} // namespace
} // namespace vcl::services

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) {
    // The program plays named clips from its own module; other sources are not offered here.
    if (!pszSound || (fdwSound & SND_RESOURCE) != SND_RESOURCE || !(fdwSound & SND_ASYNC))
        return FALSE;
    HRSRC res = FindResourceA(hmod, pszSound, "WAVE");
    if (!res)
        return FALSE;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hmod, res)));
    return vcl::services::SoundService::Instance().Play(data, SizeofResource(hmod, res)) ? TRUE
                                                                                         : FALSE;
}
