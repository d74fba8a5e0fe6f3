#pragma once

#include <string>
#include <vector>

namespace larkvane::render {

// Where presets are looked for by name, in order: the user's own $XDG_DATA_HOME (else
// ~/.local/share)/larkvane/presets, then the installed factory presets in
// <prefix>/share/larkvane/presets beside the program's <prefix>/bin,
// /usr/local/share/larkvane/presets and /usr/share/larkvane/presets.
std::vector<std::string> presetFolders();

// The preset file `given` stands for: itself when such a file exists or it names a folder,
// else the first installed .fxp or .fxb whose name matches it in any case, spaces standing for
// hyphens ("Heavy and bright" finds heavy-and-bright.fxp). Throws RenderError listing the
// folders searched when there is none.
std::string findPreset(const std::string& given);

} // namespace larkvane::render
