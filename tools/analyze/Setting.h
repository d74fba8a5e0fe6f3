#pragma once

#include <string>
#include <vector>

namespace larkvane::host {
class PluginHost;
}

namespace larkvane::analyze {

// One NAME=VALUE as a user types it; the name is matched against the plug-in's own names.
struct Assignment {
    std::string name;
    float value;
};

// False with a message naming the text when it is not NAME=VALUE with a value from 0 to 1.
bool parseAssignment(const std::string& text, Assignment& assignment, std::string& error);

// A comma-separated list such as "compres=0.2,output=0.5"; the empty text is the defaults.
bool parseAssignmentList(const std::string& text, std::vector<Assignment>& assignments,
                         std::string& error);

// Sets every value through the plug-in's descriptor, as sent (the plug-in limits what it uses).
bool applyAssignments(host::PluginHost& plugin, const std::vector<Assignment>& assignments,
                      std::string& error);

} // namespace larkvane::analyze
