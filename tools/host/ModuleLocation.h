#pragma once

#include <string>

namespace larkvane::host {

// Where the tools find the plug-in when no path is given: beside the program (a build folder),
// then where an install puts it (<prefix>/lib/vst beside <prefix>/bin), then the folders hosts
// search ($VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst). When none holds it, the path
// beside the program, so the error names a concrete file.
std::string defaultModulePath();

// A bare file name means the file in the current folder, never a search of the library path.
std::string explicitModulePath(const std::string& path);

} // namespace larkvane::host
