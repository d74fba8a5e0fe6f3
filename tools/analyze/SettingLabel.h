#pragma once

#include "tools/text/ParameterAssignment.h"

#include <string>
#include <vector>

namespace larkvane::analyze {

// What a curve is, as a setting a user could type: only the parameters whose final value differs
// from `defaults`, in parameter order, each under the name it was typed with and its value;
// empty for the default setting. Later assignments to a parameter replace earlier ones.
std::string settingLabel(const std::vector<text::Assignment>& assignments,
                         const std::vector<float>& defaults);

} // namespace larkvane::analyze
