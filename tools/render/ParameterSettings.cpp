/*
 * Sets parameters from the text of --set and prints the table of parameters. The whole list is
 * parsed before the first parameter is set, so a bad item anywhere in it leaves the plug-in as it
 * was.
 */
#include "ParameterSettings.h"

#include "RenderError.h"
#include "tools/text/ParameterAssignment.h"

#include <cstdio>

namespace larkvane::render {

void applySettings(host::PluginHost& plugin, const std::string& text) {
    std::vector<text::Assignment> assignments;
    std::string error;
    if (!text::parseAssignmentList(text, plugin.parameterNames(), assignments, error)) {
        throw UsageError("--set " + error);
    }
    // With the same parameter given twice, the later item wins, as the list is applied in order.
    for (const text::Assignment& a : assignments) {
        plugin.setParameter(a.index, a.value);
    }
}

std::string parameterTable(const host::PluginHost& plugin) {
    std::string table = " #  Name      Value        Display\n";
    for (int i = 0; i < plugin.parameterCount(); ++i) {
        char line[128];
        // Nine significant digits give back the exact 32-bit value when read again.
        std::snprintf(line, sizeof line, "%2d  %-8s  %-11.9g  %s\n", i,
                      plugin.parameterName(i).c_str(), static_cast<double>(plugin.getParameter(i)),
                      plugin.parameterDisplay(i).c_str());
        table += line;
    }
    const std::vector<std::string> names = plugin.parameterNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::vector<int> named = text::parametersNamed(names, names[i]);
        // Each group of equal names prints one line, at its front index: with parameters 2 and 5
        // sharing a name, i = 2 prints and i = 5 does not.
        if (named.size() > 1 && named.front() == static_cast<int>(i)) {
            table += "'" + names[i] + "' names parameters " + text::indexList(named) +
                     ": set one by its index (--set " + std::to_string(i) + "=VALUE)\n";
        }
    }
    return table;
}

} // namespace larkvane::render
