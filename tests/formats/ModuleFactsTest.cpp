// The facts the host check holds the hosts to, against the identity the core describes: a fact
// that drifted from the module would let a host that shows the wrong thing pass.

#include "ModuleFacts.h"
#include "core/PluginIdentity.h"
#include "dsp/ParameterIndex.h"
#include "tools/text/FileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace formattest {
namespace {

// Each word prints as eight upper-case hex digits with leading zeros kept, so the words join
// without separators: a first word of 0x0547CD82 gives "0547CD82", not "547CD82".
std::string vst3ClassId() {
    std::string text;
    for (const uint32_t word : larkvane::kVst3ClassId) {
        // Eight digits and the terminating null.
        char part[9];
        std::snprintf(part, sizeof part, "%08X", static_cast<unsigned>(word));
        text += part;
    }
    return text;
}

// One module and the kind to ask it as. The expected lines are a subset: facts beyond them are not
// an error.
struct FactsCase {
    const char* kind;
    std::string module;
    std::vector<std::string> expected; // lines that must be among the facts
};

std::vector<FactsCase> factsCases() {
    // Three steps up from the module file: its architecture folder, then Contents, then the bundle
    // itself, which is what the vst3 kind takes.
    const std::string vst3Bundle = larkvane::text::folderName(
        larkvane::text::folderName(larkvane::text::folderName(LARKVANE_VST3_MODULE)));
    const std::string params = std::to_string(larkvane::kParameterCount);
    // The four audio ports, in and out for left and right, come before the controls, which is why
    // the first control in the lv2 row below is port 4.
    const std::string ports = std::to_string(4 + larkvane::kParameterCount);
    return {
        {"vst",
         LARKVANE_VST_MODULE,
         {std::string("name\t") + larkvane::kPluginName,
          std::string("vendor\t") + larkvane::kVendorName,
          std::string("product\t") + larkvane::kProductName,
          "vendor_version\t" + std::to_string(larkvane::kVendorVersion),
          "unique_id\t" + std::to_string(larkvane::kVst2UniqueId), "unique_id_hex\t0x6c6b766e",
          "inputs\t2", "outputs\t2", "params\t" + params, "program_chunks\tyes"}},
        {"ladspa",
         LARKVANE_LADSPA_MODULE,
         {"unique_id\t" + std::to_string(larkvane::kLadspaUniqueId),
          std::string("label\t") + larkvane::kLadspaLabel,
          std::string("name\t") + larkvane::kPluginName, "ports\t" + ports, "port\tIn L"}},
        {"lv2",
         larkvane::text::folderName(LARKVANE_LV2_MODULE),
         {std::string("uri\t") + larkvane::kLv2Uri, std::string("name\t") + larkvane::kPluginName,
          std::string("author\t") + larkvane::kVendorName, "port\t0 AudioPort,InputPort in_l In L",
          "port\t4 ControlPort,InputPort compres Compres 0.000000 1.000000 0.600000"}},
        {"clap",
         LARKVANE_CLAP_MODULE,
         {"plugins\t1", std::string("id\t") + larkvane::kClapId,
          std::string("name\t") + larkvane::kPluginName,
          std::string("vendor\t") + larkvane::kVendorName}},
        {"vst3",
         vst3Bundle,
         {std::string("factory_vendor\t") + larkvane::kVendorName, "uid\t" + vst3ClassId(),
          std::string("name\t") + larkvane::kPluginName}},
    };
}

// Lines are compared whole, key, tab and value, and their order does not matter. A missing line is
// reported by its text and the loop goes on, so one run shows every fact that drifted.
TEST(ModuleFacts, EachModuleSaysWhatTheCoreDescribes) {
    for (const FactsCase& c : factsCases()) {
        SCOPED_TRACE(c.kind);
        const std::vector<std::string> facts = moduleFacts(c.kind, c.module);
        for (const std::string& line : c.expected) {
            EXPECT_NE(std::find(facts.begin(), facts.end(), line), facts.end()) << line;
        }
    }
}

TEST(ModuleFacts, TheLv2PortsAreTheCountOfTheTable) {
    const std::vector<std::string> facts =
        moduleFacts("lv2", larkvane::text::folderName(LARKVANE_LV2_MODULE));
    // rfind with position 0 matches only at the start of a line, and the tab keeps a key such as
    // "ports" from being counted as a port.
    EXPECT_EQ(std::count_if(facts.begin(), facts.end(),
                            [](const std::string& line) { return line.rfind("port\t", 0) == 0; }),
              4 + larkvane::kParameterCount);
}

TEST(ModuleFacts, AModuleOfAnotherKindOrNoKindFails) {
    struct Refused {
        const char* kind;
        std::string module;
    };
    // The first four rows ask a real module as a kind it is not. The last pairs an unknown kind
    // with a module that loads as vst, so there the kind alone has to cause the throw.
    for (const Refused& r :
         {Refused{"vst", LARKVANE_LADSPA_MODULE}, Refused{"clap", LARKVANE_VST_MODULE},
          Refused{"lv2", LARKVANE_VST_MODULE}, Refused{"vst3", LARKVANE_CLAP_MODULE},
          Refused{"au", LARKVANE_VST_MODULE}}) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.module);
        EXPECT_THROW(moduleFacts(r.kind, r.module), std::runtime_error);
    }
}

} // namespace
} // namespace formattest
