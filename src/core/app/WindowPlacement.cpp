/*
 * Loads and stores the main window's position, size and maximized state. Reading goes straight to
 * the registry, writing through the settings object; both use the same section and value names,
 * which must be kept in step.
 */
#include "app/WindowPlacement.h"

#include "base/TextCase.h"
#include "settings/ISPSettings.h"
#include "settings/Registry.h"

#include <charconv>
#include <string>

namespace zel {

namespace {

// The whole text must be a number once blanks are trimmed: " 120 " gives 120, while "12px", an
// empty text or one too large for int gives nothing.
std::optional<int> ReadNumber(const IRegistry& registry, const std::string& key,
                              std::string_view name) {
    const std::optional<std::string> text = registry.ReadString(key, name);
    if (!text)
        return std::nullopt;
    const std::string_view value = TrimBlanks(*text);
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<TWindowPlacement> ReadWindowPlacement(const IRegistry& registry) {
    std::string key(EnvironmentRegistryPath);
    key += '\\';
    key += WindowPlacementSection;
    const auto left = ReadNumber(registry, key, "Left");
    const auto top = ReadNumber(registry, key, "Top");
    const auto width = ReadNumber(registry, key, "Width");
    const auto height = ReadNumber(registry, key, "Height");
    // All four numbers are needed. Left and Top may be negative; a width or height of 0 or less
    // rejects the placement.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    const auto maximized = ReadNumber(registry, key, "Maximized");
    // A missing or unreadable Maximized counts as not maximized.
    return TWindowPlacement{*left, *top, *width, *height, maximized && *maximized != 0};
}

void PutWindowPlacement(TISPSettings& settings, const TWindowPlacement& placement) {
    const auto put = [&settings](std::string_view ident, int value) {
        settings.PutSetting(WindowPlacementSection, ident, EnvironmentStore, value);
    };
    put("Left", placement.Left);
    put("Top", placement.Top);
    put("Width", placement.Width);
    put("Height", placement.Height);
    put("Maximized", placement.Maximized ? 1 : 0);
}

} // namespace zel
