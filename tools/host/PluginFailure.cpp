/*
 * Ends a call the plug-in has broken by printing and aborting or by throwing a PluginError;
 * control never returns.
 */
#include "PluginFailure.h"

#include <cstdio>
#include <cstdlib>

namespace larkvane::host {

void fail(FailurePolicy policy, const std::string& message) {
    if (policy == FailurePolicy::abort) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
    throw PluginError(message);
}

} // namespace larkvane::host
