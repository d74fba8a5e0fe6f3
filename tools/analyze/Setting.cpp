/*
 * Turns typed NAME=VALUE text into assignments and sends them to a plug-in. The list parser splits
 * at commas and passes each item to parseAssignment, which checks form and range but not whether
 * the name exists. Only applyAssignments, which has the plug-in at hand, can find an unknown name.
 */
#include "Setting.h"

#include "tools/host/ParameterValueText.h"
#include "tools/host/PluginHost.h"

namespace larkvane::analyze {

namespace {
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

bool parseAssignment(const std::string& text, Assignment& assignment, std::string& error) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        error = "'" + text + "' is not NAME=VALUE";
        return false;
    }
    // The split is at the first equals sign, so "a=b=1" has the value "b=1" and is refused as not
    // a number.
    const std::string name = trim(text.substr(0, equals));
    const std::string value = trim(text.substr(equals + 1));
    if (name.empty()) {
        error = "'" + text + "' has no parameter name";
        return false;
    }
    float number = 0.0f;
    switch (host::parseParameterValue(value, number)) {
    case host::ParameterValueText::notANumber:
        error = "'" + text + "': '" + value + "' is not a number";
        return false;
    case host::ParameterValueText::outOfRange:
        // As for rendering: a host sends 0..1, so the analysis shows what a host can set.
        error = "'" + text + "': " + name + " takes a value from 0 to 1";
        return false;
    case host::ParameterValueText::valid:
        break;
    }
    // Written only after every check has passed, so a refused text leaves the caller's assignment
    // as it was.
    assignment = {name, number};
    return true;
}

bool parseAssignmentList(const std::string& text, std::vector<Assignment>& assignments,
                         std::string& error) {
    assignments.clear();
    if (trim(text).empty()) {
        return true;
    }
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last item comma is npos, and substr cuts the huge count down to the rest of the
        // text. A trailing comma leaves an empty last item, which is refused.
        const std::string item = text.substr(start, comma - start);
        Assignment assignment;
        if (!parseAssignment(item, assignment, error)) {
            return false;
        }
        assignments.push_back(assignment);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

bool applyAssignments(host::PluginHost& plugin, const std::vector<Assignment>& assignments,
                      std::string& error) {
    // Values go out in list order, so a repeated name ends at its last value. An unknown name
    // stops the loop with the earlier values already set.
    for (const Assignment& a : assignments) {
        const int index = plugin.findParameter(a.name);
        if (index < 0) {
            error = "unknown parameter '" + a.name + "' (known: " + plugin.parameterNames() + ")";
            return false;
        }
        plugin.setParameter(index, a.value);
    }
    return true;
}

} // namespace larkvane::analyze
