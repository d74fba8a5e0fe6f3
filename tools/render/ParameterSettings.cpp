#include "ParameterSettings.h"

#include "RenderError.h"
#include "tools/host/ParameterValueText.h"

#include <cstdio>

namespace larkvane::render {

ParameterSetting parseSetting(const host::PluginHost& plugin, const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw RenderError("--set '" + text + "': expected NAME=VALUE, for example compres=0.7");
    }
    const std::string name = text.substr(0, equals);
    const std::string number = text.substr(equals + 1);
    ParameterSetting setting;
    setting.index = plugin.findParameter(name);
    if (setting.index < 0) {
        throw RenderError("--set '" + text + "': no parameter is called '" + name +
                          "'; the parameters are " + plugin.parameterNames());
    }
    switch (host::parseParameterValue(number, setting.value)) {
    case host::ParameterValueText::notANumber:
        throw RenderError("--set '" + text + "': '" + number + "' is not a number");
    case host::ParameterValueText::outOfRange:
        throw RenderError("--set '" + text + "': " + plugin.parameterName(setting.index) +
                          " takes a value from 0 to 1");
    case host::ParameterValueText::valid:
        break;
    }
    return setting;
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
    return table;
}

} // namespace larkvane::render
