#pragma once

#include "dsp/ParameterIndex.h"

#include <string>

namespace larkvane::live {

// Where the last settings are kept: $XDG_CONFIG_HOME/larkvane/settings, else
// $HOME/.config/larkvane/settings; empty when neither variable is set.
std::string settingsPath();

struct LoadedSettings {
    ParameterValues values{};
    std::string warning; // empty when the file was read, or was not there
};

// The values the file holds, one NAME=VALUE a line ('#' starts a comment), each parameter
// at most once; one missing keeps its default. A file that cannot be read or holds anything
// else gives the defaults and a warning; it is kept beside as settings.damaged, so nothing the
// user wrote is lost when the app saves.
LoadedSettings loadSettings(const std::string& path);

// Why the settings cannot be saved at `path` (its folder made if need be), or empty.
std::string settingsFolderProblem(const std::string& path);

// Writes the values atomically: the old file stays whole until the new one replaces it.
// Throws render::RenderError naming the file and the cause.
void saveSettings(const std::string& path, const ParameterValues& values);

} // namespace larkvane::live
