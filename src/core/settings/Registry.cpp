#include "settings/Registry.h"

#include "settings/MemoryRegistry.h"

namespace zel {

namespace {
TMemoryRegistry& processRegistry() {
    static TMemoryRegistry registry;
    return registry;
}
IRegistry* current = nullptr;
} // namespace

IRegistry& Registry() {
    return current ? *current : processRegistry();
}

void SetRegistry(IRegistry* registry) {
    current = registry;
}

} // namespace zel
