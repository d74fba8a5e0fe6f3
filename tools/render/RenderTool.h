#pragma once

#include "RenderOptions.h"
#include "tools/text/ParameterAssignment.h"

#include <cstdio>
#include <vector>

namespace larkvane::render {

// Carries out the options: plug-in state (preset, settings), listing, saving, rendering.
// The parameter list goes to `report`; progress, the summary and errors (one line naming file
// and cause) go to `errors`. Returns the exit status: 0 done, 1 failed, 2 a usage error.
int runRenderTool(const RenderOptions& options, std::FILE* report = stdout,
                  std::FILE* errors = stderr);

// The --preset (and --program) of `options` as every parameter's value, named as the plug-in
// names it, for --analyze to apply. Returns the exit status, after a message on `errors`.
int readPresetSettings(const RenderOptions& options, std::vector<text::Assignment>& settings,
                       std::FILE* errors = stderr);

} // namespace larkvane::render
