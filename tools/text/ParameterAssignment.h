#pragma once

#include <string>
#include <vector>

namespace larkvane::text {

// One NAME=VALUE as a user types it, with the name found among the plug-in's own.
struct Assignment {
    std::string name; // as typed, without the spaces around it
    int index = -1;   // into the plug-in's parameters
    float value = 0.0f;
};

// The index of `name` among `parameterNames`, matched in any case; -1 when it is none of them.
int findParameterName(const std::vector<std::string>& parameterNames, const std::string& name);

// The indexes of every parameter called `name`, in any case: a foreign plug-in's names, cut to
// the interface's 8 characters, may collide.
std::vector<int> parametersNamed(const std::vector<std::string>& parameterNames,
                                 const std::string& name);

// "3, 7 and 9".
std::string indexList(const std::vector<int>& indexes);

// "NAME=VALUE": NAME one of `parameterNames` in any case (a name several parameters share is
// refused), or else a parameter's index; VALUE a number from 0 to 1. False with a message
// "'TEXT': cause" when it is not; the caller puts the option's name in front.
bool parseAssignment(const std::string& text, const std::vector<std::string>& parameterNames,
                     Assignment& assignment, std::string& error);

// A comma-separated list such as "compres=0.2,output=0.5"; the empty text sets nothing.
bool parseAssignmentList(const std::string& text, const std::vector<std::string>& parameterNames,
                         std::vector<Assignment>& assignments, std::string& error);

} // namespace larkvane::text
