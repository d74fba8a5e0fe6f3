#pragma once

#include <string>

namespace larkvane::render {

// The hidden temporary file an output is written to first, as a mkstemp pattern in the output's
// folder: ".NAME.larkvane-HOST-PID.XXXXXX", so that a file left by a process that was killed
// outright (SIGKILL, a power cut) can be told from any other. A name that would be too long for
// the file system gets ".NAME.XXXXXX", which is never taken for a stale one.
std::string temporaryPattern(const std::string& folder, const std::string& fileName);

// Removes the temporary files of `fileName` in `folder` that a process of this machine made and
// left when it died: only names of the pattern above, and only when their process is gone.
void removeStaleTemporaries(const std::string& folder, const std::string& fileName);

} // namespace larkvane::render
