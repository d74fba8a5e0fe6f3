#pragma once

#include "RenderOptions.h"

#include <cstdio>

namespace larkvane::render {

// Carries out the options: plug-in state (preset, settings), listing, saving, rendering or
// measuring (--analyze).
// The parameter list goes to `report`; progress, the summary and errors (one line naming file
// and cause) go to `errors`. Returns the exit status: 0 done, 1 failed, 2 a usage error.
int runRenderTool(const RenderOptions& options, std::FILE* report = stdout,
                  std::FILE* errors = stderr);

} // namespace larkvane::render
