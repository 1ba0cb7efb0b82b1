// The window's size and place: stored with the environment, read back before it is loaded.
#include "app/WindowPlacement.h"

#include "settings/ISPSettings.h"
#include "settings/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

const std::string Key = std::string(EnvironmentRegistryPath) + "\\WINDOW";

TEST(WindowPlacement, SavedWithTheEnvironmentAndReadBack) {
    TMemoryRegistry registry;
    EXPECT_FALSE(ReadWindowPlacement(registry)); // a first run: nothing stored
    TISPSettings settings(&registry);
    settings.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    const TWindowPlacement placed{-1200, 40, 864, 560, true}; // on a screen left of the first
    PutWindowPlacement(settings, placed);
    settings.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(registry.ReadString(Key, "Width"), "864");
    EXPECT_EQ(ReadWindowPlacement(registry), placed);
}

TEST(WindowPlacement, AnIncompleteOrDamagedEntryIsIgnored) {
    struct Case {
        const char* Ident;
        const char* Value;
    };
    const Case cases[] = {{"Width", ""},    {"Width", "wide"}, {"Height", "0"},
                          {"Left", "12px"}, {"Top", "-"},      {"Height", "-560"}};
    for (const Case& c : cases) {
        TMemoryRegistry registry;
        for (const char* ident : {"Left", "Top", "Width", "Height"})
            registry.WriteString(Key, ident, "100");
        registry.WriteString(Key, c.Ident, c.Value);
        EXPECT_FALSE(ReadWindowPlacement(registry)) << c.Ident << "=" << c.Value;
    }
    TMemoryRegistry registry; // blanks around a number, no Maximized: a normal window
    for (const char* ident : {"Left", "Top", "Width", "Height"})
        registry.WriteString(Key, ident, " 300 ");
    EXPECT_EQ(ReadWindowPlacement(registry), (TWindowPlacement{300, 300, 300, 300, false}));
}

} // namespace
} // namespace zel
