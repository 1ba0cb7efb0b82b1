#pragma once
// The store's entries in order, each as "SECTION/Ident:store=value", for comparing whole
// stores in one expectation.

#include "settings/ISPSettings.h"

#include <string>
#include <vector>

namespace zel::test {

inline std::vector<std::string> Describe(const TISPSettings& s) {
    std::vector<std::string> out;
    for (const auto& e : s.Entries())
        out.push_back(e.Section + "/" + e.Ident + ":" + std::to_string(e.Store) + "=" +
                      e.Value.AsString());
    return out;
}

} // namespace zel::test
