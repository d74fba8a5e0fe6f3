#pragma once

#include <array>
#include <utility>

namespace larkvane::lv2 {

// Presets shipped with the bundle: changes over the defaults, by port symbol.
struct BundlePreset {
    const char* slug;
    const char* label;
    std::array<std::pair<const char*, float>, 4> changes; // unused rows have a null symbol
};

constexpr std::array<BundlePreset, 3> kBundlePresets = {{
    {"default", "Default", {}},
    {"clean-and-dark",
     "Clean and dark",
     {{{"compres", 0.0f}, {"hspeakr", 0.4f}, {"lspeakr", 0.2f}}}},
    {"heavy-and-bright",
     "Heavy and bright",
     {{{"compres", 0.9f}, {"speed", 0.3f}, {"hspeakr", 1.0f}, {"lspeakr", 0.6f}}}},
}};

} // namespace larkvane::lv2
