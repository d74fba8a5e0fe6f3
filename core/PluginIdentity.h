#pragma once

// Throw-away stand-in until the plug-in description lands in core/.

#include <array>
#include <cstdint>

namespace larkvane {

constexpr const char* kPluginName = "Larkvane";
constexpr const char* kVendorName = "Moorwright";
constexpr const char* kProductName = "Moorwright Larkvane";
constexpr const char* kVersionText = "1.0.0";
constexpr int32_t kVendorVersion = 1000;
constexpr int32_t kVst2UniqueId = 0x6c6b766e;
constexpr const char* kLv2Uri = "urn:moorwright:larkvane";
constexpr uint32_t kLadspaUniqueId = 7042670;
constexpr const char* kLadspaLabel = "larkvane";
constexpr std::array<uint32_t, 4> kVst3ClassId = {0x0547CD82, 0xD84AE970, 0x24CE75E8, 0xF8E7CC79};
constexpr const char* kClapId = "moorwright.larkvane";

} // namespace larkvane
