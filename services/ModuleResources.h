// How an executable carries its resources on this platform: a table compiled into it,
// generated at build time from the module's resource list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vcl::services {

struct ResourceId {
    const char* name; // upper case; nullptr when the id is a number
    std::uint16_t number;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::uint16_t language;
    const unsigned char* data;
    std::size_t size;
    const char* origin; // the file it was built from
};

struct Module {
    const ResourceEntry* entries;
    std::size_t count;
};

} // namespace vcl::services
