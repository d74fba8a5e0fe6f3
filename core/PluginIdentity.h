#pragma once

// Stand-in until the core branch brings the real description.

#include <array>
#include <cstdint>

namespace larkvane {

constexpr const char* kPluginName = "Larkvane";
constexpr const char* kVendorName = "Moorwright";
constexpr const char* kProductName = "Moorwright Larkvane";
constexpr const char* kVersionText = "1.0.0";
constexpr std::array<uint32_t, 4> kVst3ClassId = {0x0547CD82, 0xD84AE970, 0x24CE75E8, 0xF8E7CC79};

} // namespace larkvane
