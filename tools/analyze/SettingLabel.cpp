/*
 * Builds a short label from the assignments that leave a parameter away from its default.
 */
#include "SettingLabel.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace larkvane::analyze {

namespace {
// Compares representations, so 0 and -0 count as different.
bool sameBits(float a, float b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what is compared
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

std::string settingLabel(const std::vector<text::Assignment>& assignments,
                         const std::vector<float>& defaults) {
    // The map keeps the last assignment for each index and sorts by index. With defaults 0.5 and
    // 0.2, setting parameter 1 to 0.3, parameter 0 to 0.7 and parameter 1 to 0.2 leaves only
    // parameter 0 in the label.
    std::map<int, const text::Assignment*> last;
    for (const text::Assignment& a : assignments) {
        last[a.index] = &a;
    }
    std::string label;
    for (const auto& [index, a] : last) {
        const bool known = index >= 0 && static_cast<std::size_t>(index) < defaults.size();
        if (known && sameBits(a->value, defaults[static_cast<std::size_t>(index)])) {
            continue;
        }
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(a->value));
        label += (label.empty() ? "" : ",") + a->name + "=" + value;
    }
    return label;
}

} // namespace larkvane::analyze
