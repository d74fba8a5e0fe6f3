#pragma once

#include "PresetFile.h"
#include "RenderOptions.h"
#include "tools/host/PluginHost.h"

#include <cstdio>
#include <string>
#include <vector>

namespace larkvane::render {

// What the tool does with preset files for a plug-in instance: read and apply one, list a
// bank's programs, save the instance's settings. Failures throw RenderError (UsageError for
// a command line that cannot apply).

// The file at `path`, read and checked against `plugin`.
Preset readPresetFile(host::PluginHost& plugin, const std::string& path);

// As readPresetFile; a `program` is refused for a preset that is no bank of programs, unless it
// is for the bank --save-preset writes (`programIsForSaving`).
Preset readPreset(host::PluginHost& plugin, const std::string& path, const std::string& program,
                  bool programIsForSaving);

// Sets `plugin` as a host loading the preset does; `program` picks from a bank of programs.
void applyPreset(host::PluginHost& plugin, const Preset& preset, const std::string& path,
                 const std::string& program);

// The values a parameter-list preset sets, by index; none for the chunk forms.
std::vector<float> presetValues(const Preset& preset, const std::string& path,
                                const std::string& program);

// One warning line on `warnings` for each of `values` outside 0 to 1 or NaN, naming the
// parameter and what the plug-in holds after loading it.
void warnOutOfRange(const host::PluginHost& plugin, const std::vector<float>& values,
                    const std::string& path, std::FILE* warnings);

// Whether --save-preset writes a bank, where --program picks the program to save into.
bool savesIntoBank(const std::string& path);

// --save-preset: the settings of `plugin` as a program file, or as one program of a bank that
// keeps its others; "-" writes standard output.
void savePreset(host::PluginHost& plugin, const RenderOptions& o);

// --list-programs: the programs of a parameter bank, numbered as --program takes them.
void listPrograms(host::PluginHost& plugin, const std::string& given, std::FILE* report);

} // namespace larkvane::render
