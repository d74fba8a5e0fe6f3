// Writes the plug-in's identity as shell assignments, for the scripts that check what hosts see:
// they read the build's own description rather than restating it.

#include "core/PluginIdentity.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// Single quotes keep every character as it is; a quote inside is closed, escaped and reopened.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkvane-identity FILE\n");
        return 2;
    }
    using namespace larkvane;
    std::string text =
        "# The plug-in's identity, written by the build from core/PluginIdentity.h\n";
    const auto line = [&text](const char* name, const std::string& value) {
        text += std::string("larkvane_") + name + "=" + quoted(value) + "\n";
    };
    char number[64];
    line("name", kPluginName);
    line("vendor", kVendorName);
    line("product", kProductName);
    line("version", kVersionText);
    line("vendor_version", std::to_string(kVendorVersion));
    line("vst2_id", std::to_string(kVst2UniqueId));
    std::snprintf(number, sizeof number, "0x%08" PRIx32, static_cast<uint32_t>(kVst2UniqueId));
    line("vst2_id_hex", number);
    line("lv2_uri", kLv2Uri);
    line("lv2_version", std::to_string(kLv2MinorVersion) + "." + std::to_string(kLv2MicroVersion));
    line("ladspa_id", std::to_string(kLadspaUniqueId));
    line("ladspa_label", kLadspaLabel);
    std::snprintf(number, sizeof number, "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32,
                  kVst3ClassId[0], kVst3ClassId[1], kVst3ClassId[2], kVst3ClassId[3]);
    line("vst3_class_id", number);
    line("clap_id", kClapId);

    std::FILE* out = std::fopen(argv[1], "wb");
    const bool written =
        out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "larkvane-identity: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
