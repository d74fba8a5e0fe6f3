#include "ParameterSettings.h"

#include "RenderError.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace larkvane::render {

namespace {

std::string knownNames(const host::PluginHost& plugin) {
    std::string names;
    for (int i = 0; i < plugin.parameterCount(); ++i) {
        names += (i == 0 ? "" : ", ") + plugin.parameterName(i);
    }
    return names;
}

} // namespace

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
                          "'; the parameters are " + knownNames(plugin));
    }
    const char* begin = number.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (number.empty() || end != begin + number.size() || errno == ERANGE ||
        !std::isfinite(value)) {
        throw RenderError("--set '" + text + "': '" + number + "' is not a number");
    }
    if (value < 0.0 || value > 1.0) {
        throw RenderError("--set '" + text + "': " + plugin.parameterName(setting.index) +
                          " takes a value from 0 to 1");
    }
    setting.value = static_cast<float>(value);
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
