/*
 * Reads the identity and ports of one plug-in module and returns them as lines of a key, a tab and
 * a value. moduleFacts picks a reader by the kind's name; each reader fills a Facts of its own and
 * returns the lines in the order they were said. The VST, LADSPA, CLAP and VST3 readers load the
 * module and ask it, while the LV2 reader only searches the text of the bundle's description. What
 * can't be found is thrown as an exception, so a caller gets a complete list or none.
 */
#include "ModuleFacts.h"

#include "tools/host/ClapHost.h"
#include "tools/host/FormatInstance.h"
#include "tools/host/Module.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PortedModules.h"
#include "tools/host/Vst3Host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace formattest {

namespace {

using larkvane::host::FailurePolicy;

// Far beyond any limit of the interface, as a host's buffer is.
constexpr std::size_t kTextRoom = 255;

// Collects lines in call order and keeps repeated keys, which the readers rely on to give one
// "port" line per port. Values are written with the stream operator, so say("inputs", 2) gives
// "inputs", a tab and "2".
class Facts {
  public:
    template <typename Value> void say(const std::string& key, const Value& value) {
        std::ostringstream line;
        line << key << '\t' << value;
        lines_.push_back(line.str());
    }
    std::vector<std::string> lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

std::string yesNo(bool yes) {
    return yes ? "yes" : "no";
}

// The module is declared before the plug-in and so outlives it, which matters because closing the
// plug-in runs the module's code.
std::vector<std::string> vstFacts(const std::string& path) {
    const larkvane::host::Module module(path, FailurePolicy::raise);
    if (module.vstPluginMain() == nullptr) {
        throw std::runtime_error(path + ": no VSTPluginMain");
    }
    const larkvane::host::PluginInstance plugin(
        module.vstPluginMain(), larkvane::host::answerVersionOnly, FailurePolicy::raise, path);
    const vst::AEffect& e = *plugin.effect();
    const auto text = [&plugin](int32_t opcode) {
        return plugin.requestText(opcode, 0, kTextRoom);
    };
    // Sent before the texts and the descriptor's fields are read, so the facts describe an opened
    // plug-in.
    plugin.dispatch(vst::effOpen);
    char hex[16];
    // The cast gives %x the unsigned value it expects, and the padding keeps eight digits: an id
    // of 1 reads "0x00000001".
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(e.uniqueID));
    Facts facts;
    facts.say("name", text(vst::effGetEffectName));
    facts.say("vendor", text(vst::effGetVendorString));
    facts.say("product", text(vst::effGetProductString));
    facts.say("vendor_version", plugin.dispatch(vst::effGetVendorVersion));
    facts.say("vst_version", plugin.dispatch(vst::effGetVstVersion));
    facts.say("unique_id", e.uniqueID);
    facts.say("unique_id_hex", hex);
    facts.say("inputs", e.numInputs);
    facts.say("outputs", e.numOutputs);
    facts.say("params", e.numParams);
    facts.say("latency", e.initialDelay);
    facts.say("program_chunks", yesNo((e.flags & vst::effFlagsProgramChunks) != 0));
    facts.say("editor", yesNo((e.flags & vst::effFlagsHasEditor) != 0));
    return facts.lines();
}

// Describes only the plug-in at index 0. On failure the loader's own message is used if it left
// one, otherwise a general one with the path.
std::vector<std::string> ladspaFacts(const std::string& path) {
    std::string error;
    const LADSPA_Descriptor* d = larkvane::host::ladspaDescriptor(path, 0, error);
    if (d == nullptr) {
        throw std::runtime_error(error.empty() ? path + ": no LADSPA descriptor" : error);
    }
    Facts facts;
    facts.say("unique_id", d->UniqueID);
    facts.say("label", d->Label);
    facts.say("name", d->Name);
    facts.say("maker", d->Maker);
    facts.say("ports", d->PortCount);
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        facts.say("port", d->PortNames[p]);
    }
    return facts.lines();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Strips blanks, newlines and double quotes from both ends in any mix, and leaves those inside
// alone: a quoted "Dry Mix" with spaces round it gives Dry Mix. Text made up of nothing else gives
// an empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n\"");
    const std::size_t last = text.find_last_not_of(" \t\n\"");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::string firstMatch(const std::string& text, const std::regex& pattern, const char* what) {
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        throw std::runtime_error(std::string("the bundle's description has no ") + what);
    }
    // Returns the last group, so a pattern may use earlier groups for its own needs. The plug-in
    // pattern in lv2Facts has two, the line start and then the address, and the address is
    // returned.
    return match[match.size() - 1];
}

// The "lv2:KEY VALUE ;" statements of one port, values without their quotes.
std::vector<std::pair<std::string, std::string>> portFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::istringstream statements(body);
    // [\s\S] stands for any character including a newline, which a plain dot doesn't match. The
    // piece " lv2:index 0 " gives the pair index and 0; pieces with another prefix are passed
    // over. As the body is split at each semicolon, a value must not contain one.
    const std::regex field(R"(^\s*lv2:(\w+)\s+([\s\S]*)$)");
    for (std::string statement; std::getline(statements, statement, ';');) {
        std::smatch match;
        if (std::regex_match(statement, match, field)) {
            fields.emplace_back(match[1], trimmed(match[2]));
        }
    }
    return fields;
}

// The first field of that name wins if there are several. A missing one is an error, so each port
// must state all the fields that lv2Facts asks for.
std::string fieldOf(const std::vector<std::pair<std::string, std::string>>& fields,
                    const std::string& key) {
    for (const auto& [name, value] : fields) {
        if (name == key) {
            return value;
        }
    }
    throw std::runtime_error("a port of the bundle's description has no lv2:" + key);
}

// Takes the bundle's folder, not a library, and loads no code. The patterns follow the layout in
// which the description is written, spaces and line breaks included, so a change of that layout
// has to be matched here.
std::vector<std::string> lv2Facts(const std::string& bundle) {
    const std::string manifest = fileText(bundle + "/manifest.ttl");
    const std::string ttl = fileText(bundle + "/larkvane.ttl");
    Facts facts;
    facts.say("uri", firstMatch(manifest, std::regex(R"((^|\n)<([^>]+)>\s*\n\s*a lv2:Plugin)"),
                                "plug-in"));
    // The longer delimiter re( is needed because the pattern itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    facts.say("name", firstMatch(ttl, std::regex(R"re(doap:name "([^"]*)")re"), "doap:name"));
    facts.say("author", firstMatch(ttl, std::regex(R"re(foaf:name "([^"]*)")re"), "foaf:name"));
    // Matches a port block with exactly two classes and ends at the first closing bracket, so no
    // bracket may stand inside a port.
    const std::regex port(R"(\[\s*a lv2:(\w+) , lv2:(\w+) ;([\s\S]*?)\])");
    for (auto it = std::sregex_iterator(ttl.begin(), ttl.end(), port); it != std::sregex_iterator();
         ++it) {
        const std::string kind = (*it)[1];
        const auto fields = portFields((*it)[3]);
        std::string line = fieldOf(fields, "index") + " " + kind + "," + (*it)[2].str() + " " +
                           fieldOf(fields, "symbol") + " " + fieldOf(fields, "name");
        // The first class decides, so a control port has to name ControlPort first. Index 4 with
        // symbol mix, name Mix, range 0 to 1 and default 0.5 gives "4 ControlPort,InputPort mix
        // Mix 0.000000 1.000000 0.500000".
        if (kind == "ControlPort") {
            for (const char* key : {"minimum", "maximum", "default"}) {
                char number[64];
                // Going through a number evens out the spelling: "1" and "1.0" both give 1.000000.
                // Text that isn't a number makes std::stod throw.
                std::snprintf(number, sizeof number, " %.6f", std::stod(fieldOf(fields, key)));
                line += number;
            }
        }
        facts.say("port", line);
    }
    return facts.lines();
}

std::vector<std::string> clapFacts(const std::string& path) {
    const larkvane::host::ClapModule module(path, FailurePolicy::raise);
    const clap::PluginFactory& factory = module.factory();
    Facts facts;
    facts.say("plugins", factory.getPluginCount(&factory));
    // The descriptor is asked for only if the factory counts at least one plug-in. Both an empty
    // factory and a null descriptor end in the error below.
    const clap::PluginDescriptor* d =
        factory.getPluginCount(&factory) > 0 ? factory.getPluginDescriptor(&factory, 0) : nullptr;
    if (d == nullptr) {
        throw std::runtime_error(path + ": describes no plug-in");
    }
    facts.say("id", d->id);
    facts.say("name", d->name);
    facts.say("vendor", d->vendor);
    std::string features;
    // The list ends at a null pointer, and a null list counts as empty. Two entries "audio-effect"
    // and "stereo" become "audio-effect stereo".
    for (const char* const* feature = d->features; feature != nullptr && *feature != nullptr;
         ++feature) {
        features += (features.empty() ? "" : " ") + std::string(*feature);
    }
    facts.say("features", features);
    return facts.lines();
}

std::string uidText(const vst3::TUID& uid) {
    std::string text;
    for (const char byte : uid) {
        char pair[3];
        // The step through uint8_t stops sign extension where char is signed: the byte 0x80 would
        // widen to FFFFFF80 and be cut to "FF" instead of giving "80".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<uint8_t>(byte)));
        text += pair;
    }
    return text;
}

std::vector<std::string> vst3Facts(const std::string& bundle) {
    vst3::IPluginFactory* factory =
        larkvane::host::vst3Factory(larkvane::host::moduleLibrary(bundle));
    // Zeroed first, so a text that the factory doesn't fill in reads as empty.
    vst3::PFactoryInfo info{};
    factory->getFactoryInfo(&info);
    Facts facts;
    facts.say("factory_vendor", info.vendor);
    const int32_t count = factory->countClasses();
    for (int32_t i = 0; i < count; ++i) {
        vst3::PClassInfo c{};
        factory->getClassInfo(i, &c);
        // Made a std::string so that the characters are compared, not the addresses. Only classes
        // of this category give a uid and a name; the "classes" line below counts those of every
        // category.
        if (std::string(c.category) == "Audio Module Class") {
            facts.say("uid", uidText(c.cid));
            facts.say("name", c.name);
        }
    }
    facts.say("classes", count);
    return facts.lines();
}

} // namespace

// Kinds are matched exactly, in lower case. For lv2 and vst3 the path is the bundle, for the
// others the module itself.
std::vector<std::string> moduleFacts(const std::string& kind, const std::string& path) {
    if (kind == "vst") {
        return vstFacts(path);
    }
    if (kind == "ladspa") {
        return ladspaFacts(path);
    }
    if (kind == "lv2") {
        return lv2Facts(path);
    }
    if (kind == "clap") {
        return clapFacts(path);
    }
    if (kind == "vst3") {
        return vst3Facts(path);
    }
    throw std::runtime_error("no kind of module '" + kind + "' (vst, ladspa, lv2, clap or vst3)");
}

} // namespace formattest
