// PlaySoundA over the sound service: resource clips only, played asynchronously.
#include "vcl/MMSystem.h"
#include "vcl/Resources.h"
#include "vcl/qt/ModuleResources.h"
#include "vcl/qt/PlaySoundObserver.h"
#include "vcl/qt/PrepareSound.h"
#include "vcl/qt/sound/SoundService.h"

#include <string_view>

namespace vcl::qt {

namespace {
PlaySoundObserver& Observer() {
    static PlaySoundObserver observer;
    return observer;
}
} // namespace

void SetPlaySoundObserver(PlaySoundObserver observer) {
    Observer() = std::move(observer);
}

// A null module still prepares the service but preloads nothing. Entries whose type has no name
// are skipped first, since the string_view needs a non-null pointer.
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

} // namespace vcl::qt

// Returns FALSE for a null name, a call without SND_ASYNC or a clip not found as a WAVE resource.
// SND_RESOURCE is compared as a whole mask because it has two bits, 0x00040004: flags with only
// 0x4, SND_MEMORY, must not pass.
BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) {
    // Runs before the checks, so the observer also sees calls that are then refused.
    if (auto& observer = vcl::qt::Observer())
        observer(pszSound, hmod, fdwSound);
    // The program plays named clips from its own module; other sources are not offered here.
    if (!pszSound || (fdwSound & SND_RESOURCE) != SND_RESOURCE || !(fdwSound & SND_ASYNC))
        return FALSE;
    HRSRC res = FindResourceA(hmod, pszSound, "WAVE");
    if (!res)
        return FALSE;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hmod, res)));
    return vcl::qt::SoundService::Instance().Play(data, SizeofResource(hmod, res)) ? TRUE : FALSE;
}
