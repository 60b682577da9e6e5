// PlaySoundA over the sound service: resource clips only, played asynchronously.
#include "services/ModuleResources.h"
#include "services/StartupTasks.h"
#include "services/sound/SoundService.h"
#include "vcl/MMSystem.h"
#include "vcl/Resources.h"

#include <string_view>

namespace vcl::services {
namespace {

// The sound service gets ready once the window is up: on a thread of its own it decodes the
// program's clips and opens its output, so that no press waits for them.
void WarmUpSound() {
    std::vector<std::span<const std::uint8_t>> clips;
    const auto& module = *reinterpret_cast<const Module*>(HInstance);
    for (const ResourceEntry& entry : std::span(module.entries, module.count)) {
        if (entry.type.name != nullptr && std::string_view(entry.type.name) == "WAVE") {
            clips.emplace_back(entry.data, entry.size);
        }
    }
    SoundService::Instance().WarmUp(std::move(clips));
}

const bool kWarmsUp = (RunAfterFirstPaint(&WarmUpSound), true);

} // namespace
} // namespace vcl::services

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) {
    // The program plays named clips from its own module; other sources are not offered here.
    if (!pszSound || (fdwSound & SND_RESOURCE) != SND_RESOURCE || !(fdwSound & SND_ASYNC)) {
        return FALSE;
    }
    HRSRC res = FindResourceA(hmod, pszSound, "WAVE");
    if (!res) {
        return FALSE;
    }
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hmod, res)));
    return vcl::services::SoundService::Instance().Play(data, SizeofResource(hmod, res)) ? TRUE
                                                                                         : FALSE;
}
