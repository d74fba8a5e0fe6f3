#pragma once

#include "dsp/ParameterIndex.h"

#include <string>
#include <vector>

namespace larkvane::live {

// The parameters' names as a host shows them, in index order: what --set and the settings file
// name them by.
std::vector<std::string> parameterNames();

// The values `given` names on top of `current`, as the renderer loads a preset: a preset file,
// one installed under that name (the user's own first), else a factory preset of the core's
// table by name ("Heavy and bright") or file name ("heavy-and-bright"). `program` picks from a
// bank. Throws render::RenderError naming the preset and the cause.
ParameterValues withPreset(const ParameterValues& current, const std::string& given,
                           const std::string& program);

// One --set text applied to `values`. Throws render::UsageError naming the bad item.
void applySettingText(ParameterValues& values, const std::string& text);

// "compres=0.6,presnce=0.8,...": every value, in the words --set takes, exact when read back.
std::string settingText(const ParameterValues& values);

} // namespace larkvane::live
