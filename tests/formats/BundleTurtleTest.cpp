// The bundle's description: every number reads back as the float the plug-in holds, and every
// parameter appears with its symbol, name and default.

#include "lv2/BundleTurtle.h"
#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

using larkvane::lv2::turtleDecimal;

// Both directions are pinned: the exact text, so the bundle's output stays stable, and the strtof
// round trip, compared without tolerance, so no bit of the float is lost on the way.
TEST(TurtleDecimal, ShortestTextThatReadsBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.123456789f needs only eight digits to be told from its neighbours, so the rest are
    // dropped. Whole numbers keep ".0" because Turtle would read a bare 1 as an integer, and very
    // small values switch to an exponent.
    const Case cases[] = {{0.6f, "0.6"},
                          {0.0f, "0.0"},
                          {1.0f, "1.0"},
                          {0.3f, "0.3"},
                          {0.123456789f, "0.12345679"},
                          {1e-30f, "1e-30"},
                          {-0.25f, "-0.25"},
                          {16777216.0f, "16777216.0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(turtleDecimal(c.value), c.text);
        EXPECT_EQ(std::strtof(turtleDecimal(c.value).c_str(), nullptr), c.value);
    }
    for (const auto& row : larkvane::kParameterTable) {
        EXPECT_EQ(std::strtof(turtleDecimal(row.defaultValue).c_str(), nullptr), row.defaultValue)
            << row.name;
    }
}

TEST(BundleTurtle, EveryParameterIsAControlPortWithItsSymbolNameAndDefault) {
    const std::string plugin = larkvane::lv2::pluginTurtle();
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        const auto& row = larkvane::kParameterTable[i];
        // The four audio ports take indices 0 to 3, so parameter 0 is port 4 and parameter i is
        // port 4 + i. The text is matched as one piece, spaces and line breaks included, so a
        // change in the generator's layout or property order fails here too.
        const std::string port = "lv2:index " + std::to_string(4 + i) +
                                 " ;\n        lv2:symbol \"" + row.symbol +
                                 "\" ;\n        lv2:name \"" + row.name +
                                 "\" ;\n        lv2:default " + turtleDecimal(row.defaultValue) +
                                 " ;\n        lv2:minimum 0.0 ;\n        lv2:maximum 1.0";
        EXPECT_NE(plugin.find(port), std::string::npos) << row.name;
    }
    EXPECT_NE(plugin.find("lv2:optionalFeature lv2:hardRTCapable"), std::string::npos);
    // In LV2, inPlaceBroken tells hosts never to pass one buffer as input and output. Its absence
    // promises that in-place processing works.
    EXPECT_EQ(plugin.find("inPlaceBroken"), std::string::npos);
    // Version 2.0: LV2 counts a minor version of 0 as a development build.
    EXPECT_NE(plugin.find("lv2:minorVersion 2 ;\n    lv2:microVersion 0 ;"), std::string::npos);
}

// Each preset sets all ten ports to its values.
TEST(BundleTurtle, PresetsSetEveryPortToTheirValues) {
    const std::string presets = larkvane::lv2::presetsTurtle();
    const std::string manifest = larkvane::lv2::manifestTurtle("larkvane.so", "larkvane_ui.so");
    for (const auto& preset : larkvane::kFactoryPresets) {
        // The closing bracket belongs to the search text: without it, a slug that begins another
        // slug would match the longer one.
        const std::string uri = std::string("<urn:moorwright:larkvane:preset:") + preset.slug + ">";
        EXPECT_NE(manifest.find(uri), std::string::npos) << preset.programName;
        const std::size_t start = presets.find(uri);
        // Fatal, because substr throws when its start is npos.
        ASSERT_NE(start, std::string::npos) << preset.programName;
        // Cuts out this preset's statement, up to the first full stop that ends a line, so that
        // another preset's values cannot satisfy the checks below.
        const std::string body = presets.substr(start, presets.find(" .\n", start) - start);
        EXPECT_NE(body.find(std::string("rdfs:label \"") + preset.programName + "\""),
                  std::string::npos);
        for (int i = 0; i < larkvane::kParameterCount; ++i) {
            // The line break after the value ends the match: without it, an expected 0.5 would
            // also be found in 0.55.
            const std::string port =
                std::string("lv2:symbol \"") + larkvane::kParameterTable[i].symbol +
                "\" ;\n        pset:value " + turtleDecimal(preset.values[i]) + "\n";
            EXPECT_NE(body.find(port), std::string::npos) << preset.programName << " " << port;
        }
    }
}

// The editor is an X11 UI in its own module, named in the manifest and linked from the plug-in;
// it needs the host's idle calls and uses the rest where given.
TEST(BundleTurtle, TheEditorIsAnX11UiInItsOwnModule) {
    const std::string manifest = larkvane::lv2::manifestTurtle("larkvane.so", "larkvane_ui.so");
    EXPECT_NE(
        manifest.find("<urn:moorwright:larkvane:editor>\n    a ui:X11UI ;\n"
                      "    ui:binary <larkvane_ui.so> ;\n    rdfs:seeAlso <larkvane.ttl> .\n"),
        std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> ."),
              std::string::npos);
    const std::string plugin = larkvane::lv2::pluginTurtle();
    EXPECT_NE(plugin.find("    ui:ui <urn:moorwright:larkvane:editor> ;\n"), std::string::npos);
    // The editor's URI also appears where the plug-in links to it, so the search includes the type
    // line, which only the editor's own description has.
    const std::size_t ui = plugin.find("<urn:moorwright:larkvane:editor>\n    a ui:X11UI");
    ASSERT_NE(ui, std::string::npos) << plugin;
    const std::string description = plugin.substr(ui);
    for (const char* line :
         {"lv2:requiredFeature ui:idleInterface ;",
          "lv2:optionalFeature ui:parent , ui:resize , ui:touch ,",
          "<http://lv2plug.in/ns/ext/instance-access> ;", "lv2:extensionData ui:idleInterface ."}) {
        EXPECT_NE(description.find(line), std::string::npos) << line;
    }
}

} // namespace
