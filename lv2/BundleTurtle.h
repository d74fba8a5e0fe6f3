#pragma once

#include <string>

namespace larkvane::lv2 {

// The bundle's description, made from the parameter table so that names, symbols, ranges and
// defaults cannot drift from what the other formats show.
std::string manifestTurtle(const std::string& binaryFile, const std::string& uiBinaryFile);
std::string pluginTurtle();
std::string presetsTurtle();

// The shortest decimal that reads back as exactly this float, always with a decimal point.
std::string turtleDecimal(float value);

} // namespace larkvane::lv2
