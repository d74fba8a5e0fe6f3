#pragma once

#include "RenderOptions.h"

#include <cstdio>

namespace larkvane::render {

// Carries out the options: plug-in state (preset, settings), listing, saving, rendering.
// Returns the exit status; errors are printed to `errors` as one line naming file and cause.
int runRenderTool(const RenderOptions& options, std::FILE* report = stdout,
                  std::FILE* errors = stderr);

} // namespace larkvane::render
