#pragma once

#include "tools/host/PluginHost.h"

#include <string>
#include <vector>

namespace larkvane::render {

// One --set value: "NAME=VALUE" or a comma-separated list of them, names as the host shows them
// (any case), values from 0 to 1, set in order. Throws UsageError naming the bad item.
void applySettings(host::PluginHost& plugin, const std::string& text);

// Every parameter with its index, name, value and display text, one per line.
std::string parameterTable(const host::PluginHost& plugin);

} // namespace larkvane::render
