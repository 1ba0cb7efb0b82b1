#pragma once
// The hardware registry: named programmer types, each with a creator. The session's context
// holds one, filled at start-up before the main window exists. Names compare without regard to
// case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/ISPProgrammer.h"

namespace zel {

using THardwareCreator = std::function<std::unique_ptr<TISPProgrammer>()>;

struct THardware {
    bool Visible = false;
    std::string Name; // upper-cased at registration
    THardwareMask HardwareMask = 0;
    THardwareCreator Creator;
};

class THardwareRegistry {
public:
    void RegisterHardware(std::string_view name, THardwareMask mask, THardwareCreator creator,
                          bool visible);
    // Index of the last entry with that name, or -1.
    int FindHardware(std::string_view name) const;
    // A copy of the entry; a bad index raises "Internal error: Invalid Hardware Select".
    THardware GetHardware(int index) const;
    THardware GetHardwareByName(std::string_view name) const;
    // `name` when registered, otherwise the name of entry 0.
    std::string ValidHardwareName(std::string_view name) const;
    // A new, unconnected programmer whose HardwareName is the entry's name.
    std::unique_ptr<TISPProgrammer> CreateHardware(int index) const;
    // Names of the visible entries, in registry order.
    std::vector<std::string> HardwareNames() const;

    int LastIndex() const { return static_cast<int>(entries_.size()) - 1; }

private:
    std::vector<THardware> entries_;
};

inline constexpr std::string_view LptHardwareName = "AVR ZEL ISP (LPT)";
inline constexpr std::string_view ComHardwareName = "AVR ZEL ISP (COM)";

class TSessionContext;

// The start-up step: registers the two programmer types of this system in the context's
// registry, once; the programmers they make share that context. Installing the
// parallel-port backend is the caller's part (TSessionContext::SetLptDriver), since core
// reaches no operating-system port.
void RegisterHardwareTypes(TSessionContext& context);

} // namespace zel
