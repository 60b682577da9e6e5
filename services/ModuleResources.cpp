// Resource lookup over the module's compiled-in table.
#include "services/ModuleResources.h"

#include "vcl/Resources.h"

#include <cstring>

namespace {

using vcl::services::Module;
using vcl::services::ResourceEntry;
using vcl::services::ResourceId;

// Resource names compare without regard to case in ASCII only: the locale's case rules (a
// Turkish dotless i) must not decide whether the program finds its own resources.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Matches(const ResourceId& id, LPCSTR wanted) {
    if (IS_INTRESOURCE(wanted)) {
        return !id.name && id.number == reinterpret_cast<std::uintptr_t>(wanted);
    }
    if (!id.name) {
        return false;
    }
    const char* a = id.name;
    const char* b = wanted;
    for (; *a && *b; ++a, ++b) {
        if (AsciiUpper(*a) != AsciiUpper(*b)) {
            return false;
        }
    }
    return *a == *b;
}

const Module* ModuleOf(HMODULE module) {
    return reinterpret_cast<const Module*>(module);
}
const ResourceEntry* EntryOf(HRSRC res) {
    return reinterpret_cast<const ResourceEntry*>(res);
}
HRSRC HandleOf(const ResourceEntry& e) {
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&e));
}

} // namespace

HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
    const Module* m = ModuleOf(module);
    if (!m || !type || !name) {
        return nullptr;
    }
    for (std::size_t i = 0; i < m->count; ++i) {
        const ResourceEntry& e = m->entries[i];
        if (e.language == language && Matches(e.type, type) && Matches(e.name, name)) {
            return HandleOf(e);
        }
    }
    return nullptr;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // Neutral language first, then whatever language the module carries the resource in.
    if (HRSRC res = FindResourceExA(module, type, name, LANG_NEUTRAL_ID)) {
        return res;
    }
    const Module* m = ModuleOf(module);
    if (!m || !type || !name) {
        return nullptr;
    }
    for (std::size_t i = 0; i < m->count; ++i) {
        const ResourceEntry& e = m->entries[i];
        if (Matches(e.type, type) && Matches(e.name, name)) {
            return HandleOf(e);
        }
    }
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC res) {
    return res ? static_cast<DWORD>(EntryOf(res)->size) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
    return res ? const_cast<unsigned char*>(EntryOf(res)->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

namespace vcl {

String ResourceOrigin(HMODULE, HRSRC res) {
    return res ? EntryOf(res)->origin : String();
}

} // namespace vcl
