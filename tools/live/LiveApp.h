#pragma once

#include "LiveOptions.h"

namespace larkvane::live {

// The whole run: settings, the JACK client, the loop that waits for signals and commands, the
// settings saved at the end. Returns the exit status --help lists.
int runLiveApp(const LiveOptions& options);

} // namespace larkvane::live
