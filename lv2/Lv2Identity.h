#pragma once

#include "dsp/EngineLimits.h"

#include <cstdint>

namespace larkvane::lv2 {

// Our own URN: there is no web address behind the plug-in, and an LV2 URI need not resolve.
constexpr const char* kPluginUri = "urn:moorwright:larkvane";
constexpr const char* kPresetUriPrefix = "urn:moorwright:larkvane:preset:";

// LV2 versions have no major number; minor 0 and odd numbers mean a development build, so the
// first release is 2.0. A port change needs a new minor version.
constexpr int kMinorVersion = 2;
constexpr int kMicroVersion = 0;

// Port indexes: the audio first, then one control input per parameter in parameter order.
enum AudioPort : uint32_t { kInputLeft = 0, kInputRight, kOutputLeft, kOutputRight };
constexpr uint32_t kFirstControlPort = 4;
constexpr uint32_t kPortCount = kFirstControlPort + kParameterCount;

} // namespace larkvane::lv2
