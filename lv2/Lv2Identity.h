#pragma once

namespace larkvane::lv2 {

// Our own URN: there is no web address behind the plug-in, and an LV2 URI need not resolve.
constexpr const char* kPluginUri = "urn:moorwright:larkvane";
constexpr const char* kPresetUriPrefix = "urn:moorwright:larkvane:preset:";

// LV2 versions have no major number; minor 0 and odd numbers mean a development build, so the
// first release is 2.0. A change of the ports needs a new minor version.
constexpr int kMinorVersion = 2;
constexpr int kMicroVersion = 0;

} // namespace larkvane::lv2
