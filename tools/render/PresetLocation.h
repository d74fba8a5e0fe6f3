#pragma once

#include <string>
#include <vector>

namespace larkvane::render {

// Where the installed factory presets are looked for, in order: <prefix>/share/larkvane/presets
// beside the program's <prefix>/bin, $XDG_DATA_HOME (else ~/.local/share)/larkvane/presets,
// /usr/local/share/larkvane/presets, /usr/share/larkvane/presets.
std::vector<std::string> presetFolders();

// The preset file `given` stands for: itself when such a file exists or it names a folder,
// else the first installed .fxp or .fxb whose name matches it in any case, spaces standing for
// hyphens ("Heavy and bright" finds heavy-and-bright.fxp). Throws RenderError listing the
// folders searched when there is none.
std::string findPreset(const std::string& given);

} // namespace larkvane::render
