#pragma once

#include "FourCharCode.h"

#include <array>
#include <cstdint>

namespace larkvane {

// Who the plug-in is, in every format. Hosts find saved sessions and presets by these values,
// so none of the IDs may ever change.

constexpr const char* kPluginName = "Larkvane";
constexpr const char* kVendorName = "Moorwright";
constexpr const char* kProductName = "Moorwright Larkvane";

// The one product version. The top-level CMakeLists.txt checks that project(VERSION) agrees.
constexpr const char* kVersionText = "1.0.0";

struct ProductVersion {
    int major;
    int minor;
    int patch;
};

// Reads "MAJOR.MINOR.PATCH"; anything else gives -1 in every place, which the checks below
// refuse.
constexpr ProductVersion parseVersionText(const char* text) {
    int numbers[3] = {0, 0, 0};
    int part = 0;
    bool digitSeen = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            numbers[part] = numbers[part] * 10 + (*p - '0');
            digitSeen = true;
        } else if (*p == '.' && digitSeen && part < 2) {
            ++part;
            digitSeen = false;
        } else {
            return {-1, -1, -1};
        }
    }
    if (part != 2 || !digitSeen) {
        return {-1, -1, -1};
    }
    return {numbers[0], numbers[1], numbers[2]};
}

constexpr ProductVersion kVersion = parseVersionText(kVersionText);
static_assert(kVersion.major >= 1, "the version text reads MAJOR.MINOR.PATCH");
// Both derived numbers below need one decimal digit of minor and two of patch to stay unique.
static_assert(kVersion.minor < 10 && kVersion.patch < 100, "the derived versions stay unique");

// VST 2.4: one integer that hosts compare to tell a newer module; major, minor and patch as
// decimal digits, so 1.0.0 is 1000.
constexpr int32_t vendorVersionOf(ProductVersion v) {
    return v.major * 1000 + v.minor * 100 + v.patch;
}
constexpr int32_t kVendorVersion = vendorVersionOf(kVersion);

constexpr int32_t kVst2UniqueId = fourCharCode('l', 'k', 'v', 'n');
static_assert(kVst2UniqueId == 0x6c6b766e, "the VST 2.4 code is 'lkvn'");

// Our own URN: there is no web address behind the plug-in, and an LV2 URI need not resolve.
constexpr const char* kLv2Uri = "urn:moorwright:larkvane";
constexpr const char* kLv2PresetUriPrefix = "urn:moorwright:larkvane:preset:";
// The LV2 bundle's editor, in its own module beside the plug-in's.
constexpr const char* kLv2UiUri = "urn:moorwright:larkvane:editor";

// LV2 versions have no major number, and a minor version of 0 or an odd one marks a development
// build. Each product minor release counts as one step from 1.0 onwards, doubled so the LV2
// minor stays even: 1.0.x is LV2 2.x, 1.1.x is 4.x, 2.0.x is 22.x. The micro version is the
// patch. A change of the ports needs a new minor version.
constexpr int lv2MinorVersionOf(ProductVersion v) {
    return 2 * (10 * (v.major - 1) + v.minor + 1);
}
constexpr int kLv2MinorVersion = lv2MinorVersionOf(kVersion);
constexpr int kLv2MicroVersion = kVersion.patch;
static_assert(kLv2MinorVersion > 0 && kLv2MinorVersion % 2 == 0, "a release has an even minor");

// LADSPA IDs come from a central register; hosts may assume they are below 0x1000000, and the
// SDK keeps 1 to 1000 for plug-ins in development. Unregistered, we take the low three
// characters of the VST 2.4 code 'lkvn': 'k', 'v', 'n', 0x6B766E.
constexpr unsigned long kLadspaUniqueId = 7042670;
static_assert(kLadspaUniqueId == (static_cast<uint32_t>(kVst2UniqueId) & 0xFFFFFFu),
              "the LADSPA ID is the low three characters of the VST 2.4 code");
constexpr const char* kLadspaLabel = "larkvane";

// Chosen once at random, never to change: a VST3 host finds the plug-in in saved sessions by
// it. The four 32-bit words in reading order.
constexpr std::array<uint32_t, 4> kVst3ClassId = {0x0547CD82, 0xD84AE970, 0x24CE75E8, 0xF8E7CC79};

// A dotted id, as CLAP asks; "moorwright" is no top-level domain, so it claims no domain that
// somebody else may hold.
constexpr const char* kClapId = "moorwright.larkvane";

} // namespace larkvane
