/*
 * Builds the LV2 bundle's Turtle files as strings from the shared tables of ports, parameters and
 * factory presets. manifestTurtle declares the plug-in, its editor and its presets and points to
 * larkvane.ttl and presets.ttl, whose details come from pluginTurtle and presetsTurtle. The
 * subjects must be the same URIs on both sides, so both take them from the same constants and from
 * presetUri. Port and preset numbers go through turtleDecimal, so a host reads back the exact
 * floats of the tables.
 */
#include "BundleTurtle.h"

#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "core/PluginIdentity.h"
#include "core/PortNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace larkvane::lv2 {

namespace {

// The blank line at the end is relied on: prefixesWithUi cuts one of the two newlines.
constexpr const char* kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

constexpr const char* kUiPrefix = "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";

// The prefixes with ui: added, for the files that name the editor.
std::string prefixesWithUi() {
    std::string text = kPrefixes;
    // Drops the second newline so that the ui: line joins the block; kUiPrefix brings its own
    // blank line.
    text.erase(text.size() - 1);
    return text + kUiPrefix;
}

std::string presetUri(const FactoryPreset& preset) {
    return std::string("<") + kLv2PresetUriPrefix + preset.slug + ">";
}

// Returns a bare node without separator; the caller puts the commas between ports. Names and
// symbols go between quotes as they stand, so the tables must hold none that needs escaping.
std::string audioPort(const AudioPortName& port) {
    const char* direction = isAudioInput(port.port) ? "InputPort" : "OutputPort";
    return std::string("[\n        a lv2:AudioPort , lv2:") + direction + " ;\n        lv2:index " +
           std::to_string(port.port) + " ;\n        lv2:symbol \"" + port.symbol +
           "\" ;\n        lv2:name \"" + port.name + "\"\n    ]";
}

std::string controlPort(int parameter) {
    const ParameterInfo& row = kParameterTable[parameter];
    // Control ports follow the parameter table's order from kPortFirstControl on, the same sum
    // Lv2Editor uses to address them.
    return std::string("[\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index ") +
           std::to_string(kPortFirstControl + parameter) + " ;\n        lv2:symbol \"" +
           row.symbol + "\" ;\n        lv2:name \"" + row.name + "\" ;\n        lv2:default " +
           turtleDecimal(row.defaultValue) + " ;\n        lv2:minimum " +
           turtleDecimal(row.minimum) + " ;\n        lv2:maximum " + turtleDecimal(row.maximum) +
           "\n    ]";
}

} // namespace

std::string turtleDecimal(float value) {
    char text[32];
    // Tries more digits until the text reads back as the same float; nine are enough for any
    // finite one. 0.6 is done at one digit, while 0.25 first gives 0.2 and needs two.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    std::string result = text;
    // Turns "1" into "1.0". A text with an exponent, such as "1e-05", is left alone, as ".0" after
    // it would not be a number.
    if (result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

std::string manifestTurtle(const std::string& binaryFile, const std::string& uiBinaryFile) {
    std::string text = prefixesWithUi();
    text += std::string("<") + kLv2Uri + ">\n    a lv2:Plugin ;\n    lv2:binary <" + binaryFile +
            "> ;\n    rdfs:seeAlso <larkvane.ttl> .\n";
    text += std::string("\n<") + kLv2UiUri + ">\n    a ui:X11UI ;\n    ui:binary <" + uiBinaryFile +
            "> ;\n    rdfs:seeAlso <larkvane.ttl> .\n";
    // Each preset is only announced here; its values are in presets.ttl, which a host can read
    // later.
    for (const FactoryPreset& preset : kFactoryPresets) {
        text += "\n" + presetUri(preset) + "\n    a pset:Preset ;\n    lv2:appliesTo <" + kLv2Uri +
                "> ;\n    rdfs:label \"" + preset.programName +
                "\" ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return text;
}

std::string pluginTurtle() {
    std::string text = prefixesWithUi();
    text += std::string("<") + kLv2Uri +
            ">\n    a lv2:Plugin , lv2:SimulatorPlugin , doap:Project ;\n"
            "    doap:name \"" +
            kPluginName +
            "\" ;\n"
            "    doap:maintainer [\n        a foaf:Organization ;\n"
            "        foaf:name \"" +
            kVendorName +
            "\"\n    ] ;\n"
            "    lv2:minorVersion " +
            std::to_string(kLv2MinorVersion) + " ;\n    lv2:microVersion " +
            std::to_string(kLv2MicroVersion) +
            " ;\n"
            "    lv2:optionalFeature lv2:hardRTCapable ;\n"
            "    ui:ui <" +
            kLv2UiUri +
            "> ;\n"
            "    lv2:port ";
    // Empty for the first port only. Each control port below starts with a comma, so at least one
    // audio port must come before them.
    const char* separator = "";
    for (const AudioPortName& port : kAudioPortNames) {
        text += separator + audioPort(port);
        separator = " , ";
    }
    for (int i = 0; i < kParameterCount; ++i) {
        text += " , " + controlPort(i);
    }
    text += " .\n";
    // The editor needs the host's idle calls; the parent, resizing, touch and the instance (for
    // the meters) it uses where given.
    text += std::string("\n<") + kLv2UiUri +
            ">\n    a ui:X11UI ;\n"
            "    lv2:requiredFeature ui:idleInterface ;\n"
            "    lv2:optionalFeature ui:parent , ui:resize , ui:touch ,\n"
            "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
            "    lv2:extensionData ui:idleInterface .\n";
    return text;
}

std::string presetsTurtle() {
    std::string text = kPrefixes;
    for (const FactoryPreset& preset : kFactoryPresets) {
        text += presetUri(preset) + "\n    a pset:Preset ;\n    lv2:appliesTo <" + kLv2Uri +
                "> ;\n    rdfs:label \"" + preset.programName + "\" ;\n    lv2:port ";
        // Lists every parameter, even those at their default, so that applying a preset leaves
        // nothing over from the one before.
        for (int i = 0; i < kParameterCount; ++i) {
            text += std::string(i == 0 ? "" : " , ") + "[\n        lv2:symbol \"" +
                    kParameterTable[i].symbol + "\" ;\n        pset:value " +
                    turtleDecimal(preset.values[i]) + "\n    ]";
        }
        text += " .\n\n";
    }
    // Cuts one of the two closing newlines, so the file ends in a single one.
    text.pop_back();
    return text;
}

} // namespace larkvane::lv2
