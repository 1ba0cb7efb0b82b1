#include "programmer/HardwareRegistry.h"

#include "base/TextCase.h"

#include <algorithm>
#include <cctype>

#include "base/isperrors.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "programmer/SmartSerial.h"

namespace zel {

void THardwareRegistry::RegisterHardware(std::string_view name, THardwareMask mask,
                                         THardwareCreator creator, bool visible) {
    entries_.push_back(THardware{visible, UpperCaseAscii(name), mask, std::move(creator)});
}

int THardwareRegistry::FindHardware(std::string_view name) const {
    const std::string wanted = UpperCaseAscii(name);
    int found = -1;
    for (int i = 0; i <= LastIndex(); ++i)
        if (entries_[static_cast<std::size_t>(i)].Name == wanted)
            found = i;
    return found;
}

THardware THardwareRegistry::GetHardware(int index) const {
    if (index < 0 || index > LastIndex())
        throw EISPException("Internal error: Invalid Hardware Select");
    return entries_[static_cast<std::size_t>(index)];
}

THardware THardwareRegistry::GetHardwareByName(std::string_view name) const {
    return GetHardware(FindHardware(name));
}

std::string THardwareRegistry::ValidHardwareName(std::string_view name) const {
    try {
        if (FindHardware(name) >= 0)
            return std::string(name);
    } catch (const EISPException&) {
    }
    return GetHardware(0).Name;
}

std::unique_ptr<TISPProgrammer> THardwareRegistry::CreateHardware(int index) const {
    const THardware entry = GetHardware(index);
    auto programmer = entry.Creator();
    programmer->SetHardwareName(entry.Name);
    return programmer;
}

std::vector<std::string> THardwareRegistry::HardwareNames() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_)
        if (entry.Visible)
            names.push_back(entry.Name);
    return names;
}

void RegisterHardwareTypes(TSessionContext& context) {
    THardwareRegistry& registry = context.Hardware;
    if (registry.LastIndex() >= 0)
        return;
    registry.RegisterHardware(
        LptHardwareName, 4,
        [&context] {
            auto programmer = std::make_unique<TSmartParallel>(context);
            programmer->AltEdition = true;
            return std::unique_ptr<TISPProgrammer>(std::move(programmer));
        },
        true);
    registry.RegisterHardware(
        ComHardwareName, 4,
        [&context] {
            auto programmer = std::make_unique<TSmartSerial>(context);
            programmer->AltEdition = true;
            return std::unique_ptr<TISPProgrammer>(std::move(programmer));
        },
        true);
}

} // namespace zel
