#pragma once

#include "core/PluginIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::host {

// The folder the running program is in, with a final slash.
std::string programFolder();

// Where the tools look for the plug-in when no path is given, in order: beside the program (a
// build folder), where an install puts it (<prefix>/lib/vst beside <prefix>/bin), then the
// folders hosts search ($VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst).
std::vector<std::string> moduleFolders();

// The module to load: `requested` when given (a bare file name means the file in the current
// folder, never a search of the library path), else the first larkvane.so in moduleFolders().
// Empty, with a message listing every folder searched, when there is none.
std::string chooseModule(const std::string& requested, std::string& error);

// For a module the search found: empty when `uniqueId` is Larkvane's, else the message that
// refuses it; a found module must carry kVst2UniqueId (a larkvane.so that is some other plug-in
// must not render unnoticed).
std::string notLarkvane(const std::string& path, int32_t uniqueId);

// The module's full path, for telling the user which file was loaded.
std::string fullPath(const std::string& path);

} // namespace larkvane::host
