#pragma once

#include "tools/host/PluginHost.h"

#include <string>
#include <vector>

namespace larkvane::render {

struct ParameterSetting {
    int index = -1;
    float value = 0.0f;
};

// "NAME=VALUE" with a name as the host shows it (any case) and a number from 0 to 1.
// Throws RenderError for an unknown name (listing the known ones) or a value that is not such
// a number.
ParameterSetting parseSetting(const host::PluginHost& plugin, const std::string& text);

// Every parameter with its index, name, value and display text, one per line.
std::string parameterTable(const host::PluginHost& plugin);

} // namespace larkvane::render
