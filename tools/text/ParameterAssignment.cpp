/*
 * Turns typed parameter settings into an index and a value. parseAssignmentList cuts the text at
 * commas and hands each piece to parseAssignment, which splits it at '=', resolves the name and
 * then has parseParameterValue judge the number. Failures come back as false with a message, and
 * the first one ends the list.
 */
#include "ParameterAssignment.h"

#include "ParameterValueText.h"
#include "TextCase.h"

namespace larkvane::text {

namespace {
constexpr const char* kExample = "expected NAME=VALUE, for example compres=0.7";

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A parameter's index as typed (digits only, below `count`); -1 when the text is none.
int parameterIndex(const std::string& text, std::size_t count) {
    // The length is checked before stol, which would throw on a number too long for it; nine
    // digits fit even a 32-bit long.
    if (!allDigits(text) || text.size() > 9) {
        return -1;
    }
    const long index = std::stol(text);
    return static_cast<std::size_t>(index) < count ? static_cast<int>(index) : -1;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}
} // namespace

// The indexes come out in ascending order, so front() is the lowest one; findParameterName relies
// on this when several parameters share a name.
std::vector<int> parametersNamed(const std::vector<std::string>& parameterNames,
                                 const std::string& name) {
    const std::string wanted = lowercase(name);
    std::vector<int> indexes;
    for (std::size_t i = 0; i < parameterNames.size(); ++i) {
        if (lowercase(parameterNames[i]) == wanted) {
            indexes.push_back(static_cast<int>(i));
        }
    }
    return indexes;
}

std::string indexList(const std::vector<int>& indexes) {
    std::string text;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        // Before the first index goes nothing, before the last " and ", before the others a comma:
        // two indexes give "3 and 7".
        text += (i == 0                    ? ""
                 : i + 1 == indexes.size() ? " and "
                                           : ", ") +
                std::to_string(indexes[i]);
    }
    return text;
}

int findParameterName(const std::vector<std::string>& parameterNames, const std::string& name) {
    const std::vector<int> named = parametersNamed(parameterNames, name);
    return named.empty() ? -1 : named.front();
}

bool parseAssignment(const std::string& text, const std::vector<std::string>& parameterNames,
                     Assignment& assignment, std::string& error) {
    const std::string quoted = "'" + text + "': ";
    // The first '=' splits the text; a further one stays in the value, where it is left to the
    // number check.
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        error = quoted + kExample;
        return false;
    }
    const std::string name = trim(text.substr(0, equals));
    const std::string value = trim(text.substr(equals + 1));
    if (name.empty()) {
        error = quoted + "no parameter name; " + kExample;
        return false;
    }
    // Names are tried before indexes, so a parameter actually called "3" wins over the one at
    // index 3.
    const std::vector<int> named = parametersNamed(parameterNames, name);
    if (named.size() > 1) {
        // When 3 and 7 share the name in "compres=0.7", the message ends with "set one by its
        // index, as 3=0.7".
        error = quoted + std::to_string(named.size()) + " parameters are called '" + name + "' (" +
                indexList(named) + "); set one by its index, as " + std::to_string(named.front()) +
                "=" + value;
        return false;
    }
    const int index = named.empty() ? parameterIndex(name, parameterNames.size()) : named.front();
    // A number that matches no name gets the valid range instead of the list of names. The empty
    // case is kept apart because size() - 1 would wrap there.
    if (index < 0 && allDigits(name)) {
        error = quoted + (parameterNames.empty() ? std::string("the plug-in has no parameters")
                                                 : "index out of range 0\u2013" +
                                                       std::to_string(parameterNames.size() - 1));
        return false;
    }
    if (index < 0) {
        error = quoted + "no parameter is called '" + name + "'; the parameters are " +
                joined(parameterNames);
        return false;
    }
    float number = 0.0f;
    switch (parseParameterValue(value, number)) {
    case ParameterValueText::notANumber:
        error = quoted + "'" + value + "' is not a number";
        return false;
    case ParameterValueText::outOfRange:
        // A host sends 0..1, so the tools set only what a host can.
        error =
            quoted + parameterNames[static_cast<std::size_t>(index)] + " takes a value from 0 to 1";
        return false;
    case ParameterValueText::valid:
        break;
    }
    // Reached only when every check has passed, so a failed call leaves the caller's assignment as
    // it was. The name stays as typed, even when it was an index.
    assignment = {name, index, number};
    return true;
}

bool parseAssignmentList(const std::string& text, const std::vector<std::string>& parameterNames,
                         std::vector<Assignment>& assignments, std::string& error) {
    // Earlier contents are dropped first. After a failure the list still holds the pieces parsed
    // before the bad one, so the result has to be checked before it is used.
    assignments.clear();
    if (trim(text).empty()) {
        return true;
    }
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        Assignment assignment;
        // For the last piece comma is npos, and the huge count that results is cut by substr to
        // the end of the text. A trailing comma leaves an empty last piece, which fails for want
        // of '='.
        if (!parseAssignment(text.substr(start, comma - start), parameterNames, assignment,
                             error)) {
            return false;
        }
        assignments.push_back(assignment);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

} // namespace larkvane::text
