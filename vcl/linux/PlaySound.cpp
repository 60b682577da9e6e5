// PlaySoundA over the sound service: resource clips only, played asynchronously.
#include "vcl/MMSystem.h"
#include "vcl/Resources.h"
#include "vcl/linux/ModuleResources.h"
#include "vcl/linux/PrepareSound.h"
#include "vcl/linux/sound/SoundService.h"

#include <string_view>

namespace vcl::services {

void PrepareSound(HMODULE module) {
    auto& service = SoundService::Instance();
    service.Prepare();
    const auto* table = reinterpret_cast<const Module*>(module);
    for (std::size_t i = 0; table && i < table->count; ++i) {
        const ResourceEntry& e = table->entries[i];
        if (e.type.name && std::string_view(e.type.name) == "WAVE")
            service.Preload(e.data, e.size);
    }
}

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
